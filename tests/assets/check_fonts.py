#!/usr/bin/python3
"""Checks the built web fonts: character coverage, weight axes and names.

Usage: check_fonts.py FONTS_DIR
"""

import pathlib
import sys
import unittest

from fontTools.ttLib import TTFont

FONTS = pathlib.Path(sys.argv.pop(1)) if len(sys.argv) > 1 else None


def chars(text):
    return {ord(c) for c in text}


ASCII = set(range(0x20, 0x7F))
# Written out by hand: no-break space, degree to superscript three, times, divide, dashes,
# quotation marks, ellipsis, minus sign.
SANS = ASCII | chars("\u00a0°±²³×÷–—‘’‚“”…−")
SERIF = SANS | chars("·ΔΣπ√∞≈≠≤≥")
DSEG7 = chars(" !-.:_°") | set(range(0x30, 0x3A)) | set(range(0x41, 0x5B)) | set(range(0x61, 0x7B))


def font(name):
    return TTFont(FONTS / name)


def weight_axes(face):
    return [(a.axisTag, a.minValue, a.maxValue) for a in face["fvar"].axes] if "fvar" in face else []


class Fonts(unittest.TestCase):
    def test_cut_down_faces_hold_exactly_their_characters(self):
        cases = [("tallora-sans.woff2", SANS, 111), ("tallora-serif.woff2", SERIF, 121),
                 ("DSEG7Classic-Regular.woff2", DSEG7, 69)]
        for name, expected, count in cases:
            with self.subTest(name):
                self.assertEqual(len(expected), count)
                self.assertEqual(set(font(name).getBestCmap()), expected)

    def test_interface_faces_vary_in_weight_only(self):
        self.assertEqual(weight_axes(font("tallora-sans.woff2")), [("wght", 100, 900)])
        self.assertEqual(weight_axes(font("tallora-serif.woff2")), [("wght", 200, 900)])

    def test_cut_down_faces_carry_their_own_names(self):
        for name, family in [("tallora-sans.woff2", "Tallora Sans"), ("tallora-serif.woff2", "Tallora Serif")]:
            with self.subTest(name):
                names = font(name)["name"]
                self.assertEqual(names.getDebugName(1), family)
                self.assertNotIn("Source", names.getDebugName(4))

    def test_plex_faces_cover_latin_greek_and_cyrillic(self):
        for name, greek in [("IBMPlexSans-Regular.woff2", True), ("IBMPlexMono-Regular.woff2", False)]:
            with self.subTest(name):
                cmap = set(font(name).getBestCmap())
                self.assertTrue(ASCII | chars("éßøł—…") <= cmap)
                self.assertTrue(chars("ЖЯжя") <= cmap)
                if greek:
                    self.assertTrue(chars("ΔΣπω") <= cmap)
                self.assertEqual(weight_axes(font(name)), [])


if __name__ == "__main__":
    unittest.main()
