#!/usr/bin/python3
"""Tests of the asset build scripts' own rules: build record, licence texts, file table."""

import datetime
import importlib.machinery
import pathlib
import tempfile
import types
import unittest

SCRIPTS = pathlib.Path(__file__).resolve().parents[2] / "scripts"


def load(name):
    loader = importlib.machinery.SourceFileLoader(name.replace("-", "_"), str(SCRIPTS / f"{name}.py"))
    module = types.ModuleType(loader.name)
    module.__file__ = loader.path
    loader.exec_module(module)
    return module


build_info = load("build-info")
build_fonts = load("build-fonts")
embed_assets = load("embed-assets")


class BuildRecord(unittest.TestCase):
    def test_id_joins_version_revision_fingerprint_and_compact_time(self):
        moment = datetime.datetime(2026, 11, 30, 0, 5, 54, 539999, tzinfo=datetime.timezone.utc)
        self.assertEqual(build_info.record("2.3.0", "0123abcd", "fedcba9876", moment), {
            "version": "2.3.0",
            "revision": "0123abcd",
            "fingerprint": "fedcba9876",
            "builtAt": "2026-11-30T00:05:54.539Z",
            "id": "2.3.0+0123abcd.fedcba9876.20261130T000554539Z",
        })

    def test_fingerprint_follows_sources_but_not_installed_or_built_files(self):
        with tempfile.TemporaryDirectory() as name:
            ui = pathlib.Path(name)
            (ui / "src").mkdir()
            (ui / "src/main.ts").write_text("a")
            first = build_info.fingerprint(ui)
            self.assertRegex(first, "^[0-9a-f]{10}$")
            for skipped in ("node_modules", "dist"):
                (ui / skipped).mkdir()
                (ui / skipped / "x.js").write_text("b")
            self.assertEqual(build_info.fingerprint(ui), first)
            (ui / "src/main.ts").write_text("b")
            self.assertNotEqual(build_info.fingerprint(ui), first)
            # Moving text between files is a change too.
            (ui / "src/main.ts").write_text("")
            (ui / "src/other.ts").write_text("b")
            self.assertNotEqual(build_info.fingerprint(ui), first)


class Licences(unittest.TestCase):
    def test_debian_copyright_becomes_plain_ofl_text(self):
        copyright_text = (
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
            "Upstream-Name: fonts-x\n\n"
            "Files: *\n"
            "Copyright: 2020 A Maker\n"
            "License: OFL-1.1\n"
            " PREAMBLE\n"
            " First line.\n"
            " .\n"
            " Second paragraph.\n\n"
            "Files: debian/*\n"
            "Copyright: 2021 Packager\n"
            "License: GPL-2+\n"
            " Not this one.\n")
        with tempfile.TemporaryDirectory() as name:
            path = pathlib.Path(name) / "copyright"
            path.write_text(copyright_text)
            text = build_fonts.debian_ofl_licence(path)
        self.assertTrue(text.startswith("Copyright 2020 A Maker\n\n"))
        self.assertTrue(text.endswith("PREAMBLE\nFirst line.\n\nSecond paragraph.\n"))
        self.assertNotIn("Packager", text)
        self.assertNotIn("Not this one", text)


class FileTable(unittest.TestCase):
    def make_dist(self, root, files):
        for name, data in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)

    def test_rows_are_sorted_and_typed(self):
        with tempfile.TemporaryDirectory() as name:
            dist = pathlib.Path(name)
            self.make_dist(dist, {"widget.html": b"w", "index.html": b"i", "settings.html": b"s",
                                  "assets/a-1.js": b"j", "Z.png": b"p"})
            rows = embed_assets.collect(dist)
        self.assertEqual([(r[0], r[1]) for r in rows], [
            (b"/Z.png", "image/png"), (b"/assets/a-1.js", "text/javascript"), (b"/index.html", "text/html"),
            (b"/settings.html", "text/html"), (b"/widget.html", "text/html")])

    def test_unknown_type_or_missing_page_fails(self):
        cases = [{"index.html": b"", "settings.html": b"", "widget.html": b"", "notes.md": b""},
                 {"index.html": b"", "settings.html": b""}]
        for files in cases:
            with self.subTest(sorted(files)), tempfile.TemporaryDirectory() as name:
                self.make_dist(pathlib.Path(name), files)
                with self.assertRaises(embed_assets.BuildError):
                    embed_assets.collect(pathlib.Path(name))

    def test_paths_become_cpp_literals_that_keep_every_byte(self):
        self.assertEqual(embed_assets.cpp_string(b'/a"b\\c?d'), r'"/a\042b\134c\077d"')
        self.assertEqual(embed_assets.cpp_string("/é".encode()), r'"/\303\251"')

    def test_script_source_is_base64_sha256(self):
        # SHA-256 of the empty string, in Base64.
        self.assertEqual(embed_assets.script_source(b""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='")


if __name__ == "__main__":
    unittest.main()
