#!/usr/bin/python3
"""Builds the embedded web fonts and their licence texts.

Usage: build-fonts.py OUT_DIR NODE_MODULES_DIR

The two interface faces are cut down to the characters the calculator shows and keep
only their weight axis; the seven-segment face and the two Plex faces keep all their
characters. A source face that lacks a required character fails the build.
"""

import argparse
import io
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

INTER = pathlib.Path("/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf")
DSEG7 = pathlib.Path("/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf")
INTER_COPYRIGHT = pathlib.Path("/usr/share/doc/fonts-inter-variable/copyright")
DSEG_COPYRIGHT = pathlib.Path("/usr/share/doc/fonts-dseg/copyright")


def code_points(*ranges):
    points = set()
    for item in ranges:
        if isinstance(item, tuple):
            points.update(range(item[0], item[1] + 1))
        else:
            points.add(item)
    return frozenset(points)


SANS_COVERAGE = code_points(
    (0x20, 0x7E), 0xA0, (0xB0, 0xB3), 0xD7, 0xF7, 0x2013, 0x2014,
    (0x2018, 0x201A), 0x201C, 0x201D, 0x2026, 0x2212)
SERIF_COVERAGE = SANS_COVERAGE | code_points(
    0xB7, 0x394, 0x3A3, 0x3C0, 0x221A, 0x221E, 0x2248, 0x2260, 0x2264, 0x2265)
DSEG7_COVERAGE = code_points(
    0x20, 0x21, 0x2D, 0x2E, (0x30, 0x39), 0x3A, (0x41, 0x5A), 0x5F, (0x61, 0x7A), 0xB0)


class BuildError(Exception):
    pass


def require_coverage(font, coverage, label):
    missing = sorted(coverage - set(font.getBestCmap()))
    if missing:
        listed = ", ".join(f"U+{cp:04X}" for cp in missing)
        raise BuildError(f"{label} lacks {listed}")


def rename(font, family, postscript):
    """Gives a cut-down face its own names: a modified face may not carry a reserved name."""
    names = {1: family, 3: f"{postscript};subset", 4: family, 6: postscript, 16: family, 25: postscript.split("-")[0]}
    table = font["name"]
    for record in list(table.names):
        if record.nameID in names or record.nameID in (17, 18, 21, 22):
            table.removeNames(nameID=record.nameID)
    for name_id, text in names.items():
        table.setName(text, name_id, 3, 1, 0x409)
    table.setName("Regular", 2, 3, 1, 0x409)


def cut_down(source, coverage, pinned_axes, family, postscript):
    font = TTFont(source, recalcTimestamp=False)
    require_coverage(font, coverage, source.name)
    options = subset.Options()
    options.hinting = False
    options.name_IDs = ["*"]
    options.name_legacy = True
    options.name_languages = ["*"]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(coverage))
    subsetter.subset(font)
    if pinned_axes:
        font = instancer.instantiateVariableFont(font, pinned_axes)
    rename(font, family, postscript)
    return font


def woff2_bytes(font):
    font.flavor = "woff2"
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def unwrap_deb822(lines):
    """A deb822 continuation block as plain text: lead blank dropped, '.' lines become blank."""
    text = []
    for line in lines:
        body = line[1:] if line.startswith(" ") else line
        text.append("" if body.strip() == "." else body)
    return "\n".join(text).strip("\n")


def debian_ofl_licence(copyright_file):
    """The OFL text of a Debian copyright file, with the copyright line of its fonts."""
    paragraphs = [p.splitlines() for p in copyright_file.read_text(encoding="utf-8").split("\n\n")]
    holder = None
    body = None
    for lines in paragraphs:
        fields = {}
        current = None
        for line in lines:
            if line.startswith((" ", "\t")) and current:
                fields[current].append(line)
            elif ":" in line:
                current, value = line.split(":", 1)
                fields[current] = [value.strip()]
        if fields.get("Files", [""])[0] == "*":
            holder = fields["Copyright"][0]
        licence = fields.get("License", [""])
        if licence[0].startswith("OFL-1.1") and len(licence) > 1 and body is None:
            body = unwrap_deb822(licence[1:])
    if holder is None or body is None:
        raise BuildError(f"{copyright_file} has no font copyright or OFL text")
    return (f"Copyright {holder}\n\n"
            "This Font Software is licensed under the SIL Open Font License, Version 1.1.\n"
            "This license is copied below.\n\n"
            "-----------------------------------------------------------\n"
            "SIL OPEN FONT LICENSE Version 1.1 - 26 February 2007\n"
            "-----------------------------------------------------------\n\n"
            f"{body}\n")


def build(out_dir, node_modules):
    serif_source = node_modules / "source-serif/VAR/SourceSerif4Variable-Roman.ttf"
    plex_sans = node_modules / "@ibm/plex-sans/fonts/complete/woff2/IBMPlexSans-Regular.woff2"
    plex_mono = node_modules / "@ibm/plex-mono/fonts/complete/woff2/IBMPlexMono-Regular.woff2"

    files = {
        "tallora-serif.woff2": lambda: woff2_bytes(
            cut_down(serif_source, SERIF_COVERAGE, {"opsz": 20}, "Tallora Serif", "TalloraSerif-Regular")),
        "tallora-sans.woff2": lambda: woff2_bytes(
            cut_down(INTER, SANS_COVERAGE, None, "Tallora Sans", "TalloraSans-Regular")),
        "DSEG7Classic-Regular.woff2": lambda: dseg7_woff2(),
        "IBMPlexSans-Regular.woff2": lambda: plex_sans.read_bytes(),
        "IBMPlexMono-Regular.woff2": lambda: plex_mono.read_bytes(),
        "LICENSE-Inter.txt": lambda: debian_ofl_licence(INTER_COPYRIGHT).encode(),
        "LICENSE-DSEG.txt": lambda: debian_ofl_licence(DSEG_COPYRIGHT).encode(),
        "LICENSE-SourceSerif4.txt": lambda: (node_modules / "source-serif/LICENSE.md").read_bytes(),
        "LICENSE-IBMPlex.txt": lambda: (node_modules / "@ibm/plex-sans/LICENSE.txt").read_bytes(),
    }
    out_dir.mkdir(parents=True, exist_ok=True)
    for name, make in files.items():
        (out_dir / name).write_bytes(make())
    # A face dropped from the list must not stay behind and be embedded.
    for stale in out_dir.iterdir():
        if stale.name not in files:
            stale.unlink()


def dseg7_woff2():
    # The face holds exactly the seven-segment set: checked, then only repacked.
    font = TTFont(DSEG7, recalcTimestamp=False)
    require_coverage(font, DSEG7_COVERAGE, DSEG7.name)
    return woff2_bytes(font)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out_dir", type=pathlib.Path)
    parser.add_argument("node_modules", type=pathlib.Path)
    args = parser.parse_args()
    try:
        build(args.out_dir, args.node_modules)
    except (BuildError, OSError) as error:
        print(f"build-fonts: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
