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

PREFERENCES = {
    "version": 7, "mode": "basic", "theme": "system", "font_theme": "veloma", "constants_view": "list",
    "tools_collapsed": False, "history_collapsed": False, "density": "comfortable", "large_display": False,
    "complex_mode": False, "precision": 0, "angle_unit": "radians", "rounding_mode": "half-even",
    "output_format": "automatic", "locale": "system", "grouping": True, "grouping_separator": "locale",
    "grouping_style": "standard", "grouping_min_digits": 4, "decimal_separator": "period", "decimal_places": -1,
    "copy_decimal_places": -1, "trailing_zeros": False, "copy_policy": "decimal", "parsing_mode": "auto",
    "automatic_ans": True, "cursor_aware_keypad": True, "selection_replacement": True, "swipe_gestures": True,
    "autosave": True, "history_limit": 100, "document_recovery": True, "persisted_result_context": True,
    "motion": "system", "close_to_tray": False, "constants_carry_units": False, "hide_dock_icon": False,
    "haptics": True, "key_sound": True, "key_sound_style": "pocket", "key_sound_volume": "medium",
    "swipe_preview": True, "instant_calculation": False, "widget_enabled": True,
    "widget_shortcut": "CmdOrCtrl+Shift+Space", "autostart": False, "accepted_terms_version": TERMS_VERSION,
    "main_window_width": None, "main_window_height": None,
}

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


def write_stored_state(home):
    """Writes (or puts back) the two files into HOME's data folder."""
    folder = os.path.join(home, DATA_FOLDER)
    os.makedirs(folder, exist_ok=True)
    for name, record in (("preferences.json", PREFERENCES), ("workspace.json", workspace())):
        with open(os.path.join(folder, name), "w") as f:
            json.dump(record, f, indent=2)
