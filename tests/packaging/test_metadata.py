#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The changelog, AppStream releases and manual pages made from CHANGELOG.md.

usage: test_metadata.py PATH/TO/metadata.py
"""
import gzip
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

METADATA = sys.argv.pop(1) if len(sys.argv) > 1 else None

TWO_RELEASES = """# Changelog

Some words before the first release.

## 1.1.0 (2027-03-01)

- Exports name their columns & keep `<tags>` as typed, a long item that goes on and on and on past
  the width of one line of a Debian changelog, over a second line of the file.
- A short one.

## 1.0.0 (2026-12-17)

- The first release.
"""

TEMPLATE = """<?xml version="1.0" encoding="UTF-8"?>
<component type="desktop-application">
  <id>@APP_ID@</id>
@RELEASES@
</component>
"""

MANPAGE = """.\\" a comment
.TH TARELOG 1 "May 2001" "Tarelog 0.0.1" "User Commands"
.SH NAME
tarelog \\- x
"""


class Metadata(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, text):
        with open(self.path(name), "w", encoding="utf-8") as f:
            f.write(text)
        return self.path(name)

    def run_metadata(self, *args):
        return subprocess.run([sys.executable, METADATA, *args], capture_output=True, text=True)

    def test_refused(self):
        # (changelog text, version, words the message must hold)
        cases = {
            "newest release is not the version": (TWO_RELEASES, "1.2.0", ["1.1.0", "1.2.0"]),
            "heading without its date in brackets": (
                "## 1.0.0 - 2026-12-17\n- x\n", "1.0.0", ["## X.Y.Z (YYYY-MM-DD)", ":1:"]),
            "no such date": ("## 1.0.0 (2026-02-30)\n- x\n", "1.0.0", ["no such date"]),
            "release without items": ("## 1.0.0 (2026-12-17)\n\n", "1.0.0", ["no items"]),
            "a line that is no item": ("## 1.0.0 (2026-12-17)\n- x\nloose text\n", "1.0.0", [":3:"]),
            "no release at all": ("# Changelog\n", "1.0.0", ["no release"]),
        }
        for n, (name, (text, version, words)) in enumerate(cases.items()):
            with self.subTest(name):
                changelog = self.write(f"CHANGELOG{n}.md", text)
                out = self.path(str(n))
                for args in (["changelog", changelog, version, "A B <a@b.example>", out + ".gz"],
                             ["metainfo", changelog, version, "x.y.z", self.write("t.in", TEMPLATE), out + ".xml"],
                             ["manpage", changelog, version, self.write("p.1", MANPAGE), out + ".1.gz"]):
                    r = self.run_metadata(*args)
                    self.assertNotEqual(r.returncode, 0, args[0])
                    for word in words:
                        self.assertIn(word, r.stderr, args[0])
                    self.assertFalse(os.path.exists(args[-1]), f"{args[0]} wrote {args[-1]}")

    def test_maintainer_and_manpage_header_are_checked(self):
        changelog = self.write("CHANGELOG.md", TWO_RELEASES)
        r = self.run_metadata("changelog", changelog, "1.1.0", "nobody", self.path("c.gz"))
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("Name <address>", r.stderr)
        r = self.run_metadata("manpage", changelog, "1.1.0", self.write("p.1", ".SH NAME\n"), self.path("p.gz"))
        self.assertNotEqual(r.returncode, 0)
        self.assertIn(".TH", r.stderr)

    def test_debian_changelog(self):
        changelog = self.write("CHANGELOG.md", TWO_RELEASES)
        out = self.path("changelog.gz")
        r = self.run_metadata("changelog", changelog, "1.1.0", "Ann Example <ann@tarelog.example>", out)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(out, "rb") as f:
            raw = f.read()
        # Reproducible: no time and no file name in the gzip header, highest compression.
        self.assertEqual(raw[4:8], b"\0\0\0\0")
        self.assertEqual(raw[3] & 0x08, 0)
        self.assertEqual(raw[8], 2)
        lines = gzip.decompress(raw).decode("utf-8").split("\n")
        self.assertEqual(lines[0], "tarelog (1.1.0) unstable; urgency=medium")
        self.assertTrue(all(len(line) <= 80 for line in lines), max(lines, key=len))
        items = [line for line in lines if line.startswith("  * ")]
        self.assertEqual(len(items), 3)
        first = " ".join(line.strip() for line in lines[2:lines.index("  * A short one.")])
        self.assertEqual(first, "* Exports name their columns & keep <tags> as typed, a long item that goes on "
                                "and on and on past the width of one line of a Debian changelog, over a "
                                "second line of the file.")
        trailers = [line for line in lines if line.startswith(" -- ")]
        self.assertEqual(trailers, [" -- Ann Example <ann@tarelog.example>  Mon, 01 Mar 2027 00:00:00 +0000",
                                    " -- Ann Example <ann@tarelog.example>  Thu, 17 Dec 2026 00:00:00 +0000"])
        self.assertIn("tarelog (1.0.0) unstable; urgency=medium", lines)

    def test_appstream_releases(self):
        changelog = self.write("CHANGELOG.md", TWO_RELEASES)
        out = self.path("m.xml")
        r = self.run_metadata("metainfo", changelog, "1.1.0", "example.tarelog.tarelog",
                              self.write("t.in", TEMPLATE), out)
        self.assertEqual(r.returncode, 0, r.stderr)
        root = ET.parse(out).getroot()
        self.assertEqual(root.findtext("id"), "example.tarelog.tarelog")
        releases = root.findall("releases/release")
        self.assertEqual([(e.get("version"), e.get("date")) for e in releases],
                         [("1.1.0", "2027-03-01"), ("1.0.0", "2026-12-17")])
        items = [li.text for li in releases[0].findall("description/ul/li")]
        self.assertEqual(len(items), 2)
        self.assertTrue(items[0].startswith("Exports name their columns & keep <tags> as typed"))
        self.assertTrue(items[0].endswith("over a second line of the file."))

    def test_manpage_header(self):
        changelog = self.write("CHANGELOG.md", TWO_RELEASES)
        out = self.path("p.1.gz")
        r = self.run_metadata("manpage", changelog, "1.1.0", self.write("p.1", MANPAGE), out)
        self.assertEqual(r.returncode, 0, r.stderr)
        with gzip.open(out, "rt", encoding="utf-8") as f:
            page = f.read().split("\n")
        self.assertEqual(page[1], '.TH TARELOG 1 "March 2027" "Tarelog 1.1.0" "User Commands"')
        self.assertEqual(page[0], '.\\" a comment')
        self.assertEqual(page[2:], MANPAGE.split("\n")[2:])


if __name__ == "__main__":
    if not METADATA:
        sys.exit(__doc__)
    unittest.main()
