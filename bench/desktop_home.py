"""The stored state the desktop benchmark starts Tallora with: preferences with the terms agreed to
and a workspace of 100 History entries and a 500-line Line-mode document, as a user who has worked
with it for a while leaves them."""
import json
import os

TAPE_ENTRIES = 100
DOCUMENT_LINES = 500
# The terms version the main page asks for (src/tallora-app/ui/src/shared/terms.ts).
TERMS_VERSION = "2026-11-29"
DATA_FOLDER = os.path.join(".local", "share", "com.tallora.app")


def preferences(schema):
    """Every key at its default in the preferences' schema the native build exports
    (preferences-schema.json), with the terms agreed to."""
    with open(schema) as f:
        record = {field["key"]: field["default"] for field in json.load(f)["fields"]}
    record["accepted_terms_version"] = TERMS_VERSION
    return record


# Line-mode sections: notes, assignments that later lines use, units, functions and plain sums.
SECTION = [
    "# Workshop budget, part {k}",
    "rate{k} = {r} + {k} / 4",
    "hours{k} = 7.5 * {d}",
    "cost{k} = rate{k} * hours{k}",
    "cost{k} * 1.0825",
    "sqrt(cost{k}) + 2^10",
    "{k} km to mi",
    "{d} kg * 9.81 m/s^2",
    "sin(pi / {d}) + cos({k})",
    "",
]


def tape_entry(n):
    expression = f"{n} * 12 + {n % 7} / 4"
    exact = n * 12 + (n % 7) / 4
    text = f"{exact:g}"
    return {"expression": expression, "canonical": text, "displayed": text, "exact": True, "rounded": False}


def document():
    lines = []
    k = 0
    while len(lines) < DOCUMENT_LINES:
        k += 1
        lines.extend(line.format(k=k, r=20 + k % 9, d=1 + k % 5) for line in SECTION)
    return "\n".join(lines[:DOCUMENT_LINES])


def workspace():
    return {
        "version": 2,
        "tape": [tape_entry(n) for n in range(TAPE_ENTRIES, 0, -1)],
        "memory": "42",
        "document": document(),
        "parsing_mode": "auto",
        "last_result_context": "1200",
        "recovery_document": None,
        "recovery_updated_at": None,
    }


def write_stored_state(home, preferences):
    """Writes (or puts back) the two files into HOME's data folder."""
    folder = os.path.join(home, DATA_FOLDER)
    os.makedirs(folder, exist_ok=True)
    for name, record in (("preferences.json", preferences), ("workspace.json", workspace())):
        with open(os.path.join(folder, name), "w") as f:
            json.dump(record, f, indent=2)
