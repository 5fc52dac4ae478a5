#!/usr/bin/python3
"""Renders the style preview page in WebKitGTK and writes PNG screenshots.

Usage (under a display and a session bus: xvfb-run -a dbus-run-session --):
  render-style-preview.py FONTS_DIR OUT_DIR [NAME:WIDTHxHEIGHT:QUERY[:full] ...]

FONTS_DIR is the font build's output (build/release/src/tallora-app/ui/public/fonts). The
query takes theme, os, font and modal (see the page). Without shot arguments: both palettes
at 1180x860 and 320x520, the Apple looks, the other font themes, and the dialogs with their
backdrops.
"""

import argparse
import pathlib
import sys

from style_page import StylePage

DEFAULT_SHOTS = [
    "light-wide:1180x860:theme=light:full",
    "dark-wide:1180x860:theme=dark:full",
    "light-narrow:320x520:theme=light:full",
    "dark-narrow:320x520:theme=dark:full",
    "macos-light:1180x860:theme=light&os=macos:full",
    "macos-dark-narrow:320x520:theme=dark&os=macos:full",
    "retro-dark:1180x860:theme=dark&font=retro-lcd:full",
    "technical-light:1180x860:theme=light&font=technical-plex:full",
    "confirm-light:1180x860:theme=light&modal=confirm",
    "terms-dark:1180x860:theme=dark&modal=terms",
    "settings-wide-dark:1180x860:theme=dark&modal=settings",
    "settings-narrow-light:320x520:theme=light&modal=settings",
    "units-wide-light:1180x860:theme=light&modal=units",
    "units-narrow-dark:320x520:theme=dark&modal=units",
    "more-narrow-light:320x520:theme=light&modal=more",
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("fonts", type=pathlib.Path)
    parser.add_argument("out", type=pathlib.Path)
    parser.add_argument("shots", nargs="*")
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    page = StylePage(args.fonts)
    for shot in args.shots or DEFAULT_SHOTS:
        name, size, query, *rest = shot.split(":")
        width, height = (int(n) for n in size.split("x"))
        page.open(query, width, height)
        # Dialogs finish their entry animation first.
        page.evaluate("await new Promise((done) => setTimeout(done, 400)); return true")
        path = args.out / f"{name}.png"
        page.snapshot(path, full=rest == ["full"])
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
