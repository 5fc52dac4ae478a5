#!/usr/bin/python3
"""Writes the build record of the pages.

Usage:
  build-info.py stamp REPO UI_DIR STAMP      rewrite STAMP only when revision or fingerprint changed
  build-info.py record VERSION STAMP OUT     write the build record, built now (or at SOURCE_DATE_EPOCH)

The revision is the source revision's first 8 hexadecimal digits ("00000000" outside a git
checkout); the fingerprint is the first 10 hexadecimal digits of a SHA-256 over the
front end's sources (paths and contents), so uncommitted changes give a new one.
"""

import datetime
import hashlib
import json
import os
import pathlib
import subprocess
import sys

SKIPPED_DIRS = {"node_modules", "dist", "public"}


def revision(repo):
    try:
        head = subprocess.run(["git", "-C", str(repo), "rev-parse", "HEAD"], check=True,
                              capture_output=True, text=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "0" * 8
    return head[:8].lower()


def fingerprint(ui_dir):
    digest = hashlib.sha256()
    files = []
    for directory, subdirs, names in os.walk(ui_dir):
        subdirs[:] = sorted(d for d in subdirs if d not in SKIPPED_DIRS and not d.startswith("."))
        files.extend(pathlib.Path(directory, name) for name in names)
    for path in sorted(files, key=lambda p: p.relative_to(ui_dir).as_posix()):
        name = path.relative_to(ui_dir).as_posix().encode()
        content = path.read_bytes()
        digest.update(len(name).to_bytes(8, "big") + name + len(content).to_bytes(8, "big") + content)
    return digest.hexdigest()[:10]


def write_if_changed(path, text):
    if path.exists() and path.read_text(encoding="utf-8") == text:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def build_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        return datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc)
    return datetime.datetime.now(datetime.timezone.utc)


def record(version, rev, print_, moment):
    built_at = moment.strftime("%Y-%m-%dT%H:%M:%S.") + f"{moment.microsecond // 1000:03d}Z"
    compact = built_at.replace("-", "").replace(":", "").replace(".", "")
    return {
        "version": version,
        "revision": rev,
        "fingerprint": print_,
        "builtAt": built_at,
        "id": f"{version}+{rev}.{print_}.{compact}",
    }


def main(argv):
    if len(argv) == 5 and argv[1] == "stamp":
        repo, ui_dir, stamp = pathlib.Path(argv[2]), pathlib.Path(argv[3]), pathlib.Path(argv[4])
        write_if_changed(stamp, f"{revision(repo)} {fingerprint(ui_dir)}\n")
        return 0
    if len(argv) == 5 and argv[1] == "record":
        version, stamp, out = argv[2], pathlib.Path(argv[3]), pathlib.Path(argv[4])
        rev, print_ = stamp.read_text(encoding="utf-8").split()
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_text(json.dumps(record(version, rev, print_, build_time()), indent=2), encoding="utf-8")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
