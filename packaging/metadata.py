#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the installed documents from the one list of releases in CHANGELOG.md.

  metadata.py changelog CHANGELOG.md VERSION MAINTAINER OUT.gz
      the Debian changelog of the package (gzipped)
  metadata.py metainfo CHANGELOG.md VERSION APP_ID TEMPLATE OUT
      the AppStream metadata, its <releases> filled in
  metadata.py manpage CHANGELOG.md VERSION IN OUT.gz
      a manual page whose header carries the release's version and month (gzipped)

Each command first checks that the newest release in CHANGELOG.md is VERSION, the
version the build was configured with, so that a new version cannot ship without its
entry. A release is a heading "## X.Y.Z (YYYY-MM-DD)" followed by "- " items; an item
may go on over lines indented by two spaces.
"""
import datetime
import email.utils
import gzip
import re
import sys
import textwrap
from xml.sax.saxutils import escape, quoteattr

HEADING = re.compile(r"^## (\d+\.\d+\.\d+) \((\d{4})-(\d{2})-(\d{2})\)\s*$")
MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December"]


class Release:
    def __init__(self, version, date):
        self.version = version
        self.date = date
        self.items = []


def fail(message):
    sys.exit(f"metadata.py: {message}")


def read_releases(path, version):
    releases = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            where = f"{path}:{number}"
            if line.startswith("## "):
                m = HEADING.match(line)
                if not m:
                    fail(f"{where}: a release heading is \"## X.Y.Z (YYYY-MM-DD)\", not \"{line}\"")
                try:
                    date = datetime.date(int(m[2]), int(m[3]), int(m[4]))
                except ValueError:
                    fail(f"{where}: no such date in \"{line}\"")
                releases.append(Release(m[1], date))
            elif not releases or not line.strip():
                continue
            elif line.startswith("- "):
                releases[-1].items.append(line[2:].strip())
            elif line.startswith("  ") and releases[-1].items:
                releases[-1].items[-1] += " " + line.strip()
            else:
                fail(f"{where}: inside a release, a line is an item (\"- \") or its continuation")
    if not releases:
        fail(f"{path} lists no release")
    if releases[0].version != version:
        fail(f"the newest release in {path} is {releases[0].version}, "
             f"but CMakeLists.txt says {version}: add its entry")
    for r in releases:
        if not r.items:
            fail(f"release {r.version} in {path} has no items")
    return releases


def plain(text):
    """An item as plain text: the Markdown code marks go."""
    return text.replace("`", "")


def write_gzip(path, data):
    # No name and no time in the header, highest compression: the same input
    # gives the same bytes, as Debian wants of documents.
    with open(path, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as z:
            z.write(data.encode("utf-8"))


def debian_changelog(releases, maintainer):
    entries = []
    for r in releases:
        when = datetime.datetime(r.date.year, r.date.month, r.date.day, tzinfo=datetime.timezone.utc)
        items = "\n".join(textwrap.fill(plain(item), width=79, initial_indent="  * ",
                                        subsequent_indent="    ", break_long_words=False,
                                        break_on_hyphens=False)
                          for item in r.items)
        entries.append(f"tarelog ({r.version}) unstable; urgency=medium\n\n{items}\n\n"
                       f" -- {maintainer}  {email.utils.format_datetime(when)}\n")
    return "\n".join(entries)


def appstream_releases(releases):
    lines = ["  <releases>"]
    for r in releases:
        lines.append(f"    <release version={quoteattr(r.version)} date={quoteattr(r.date.isoformat())}>")
        lines.append("      <description>")
        lines.append("        <ul>")
        lines += [f"          <li>{escape(plain(item))}</li>" for item in r.items]
        lines.append("        </ul>")
        lines.append("      </description>")
        lines.append("    </release>")
    lines.append("  </releases>")
    return "\n".join(lines)


def main(argv):
    if len(argv) < 4:
        fail(__doc__)
    command, changelog, version = argv[1:4]
    releases = read_releases(changelog, version)
    newest = releases[0]
    if command == "changelog" and len(argv) == 6:
        maintainer, out = argv[4:6]
        if not re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+>", maintainer):
            fail(f"the maintainer is \"Name <address>\", not \"{maintainer}\"")
        write_gzip(out, debian_changelog(releases, maintainer))
    elif command == "metainfo" and len(argv) == 7:
        app_id, template, out = argv[4:7]
        with open(template, encoding="utf-8") as f:
            text = f.read()
        if "@RELEASES@" not in text or "@APP_ID@" not in text:
            fail(f"{template} lacks @APP_ID@ or @RELEASES@")
        text = text.replace("@APP_ID@", escape(app_id)).replace("@RELEASES@", appstream_releases(releases))
        with open(out, "w", encoding="utf-8") as f:
            f.write(text)
    elif command == "manpage" and len(argv) == 6:
        source, out = argv[4:6]
        with open(source, encoding="utf-8") as f:
            text = f.read()
        month = f"{MONTHS[newest.date.month - 1]} {newest.date.year}"
        text, found = re.subn(r'^\.TH (\S+) (\S+) "[^"]*" "[^"]*"', f'.TH \\1 \\2 "{month}" "Tarelog {version}"',
                              text, count=1, flags=re.MULTILINE)
        if not found:
            fail(f"{source} has no header line .TH NAME SECTION \"DATE\" \"SOURCE\"")
        write_gzip(out, text)
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv)
