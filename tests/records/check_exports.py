#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads back the exports records_export_fixtures writes, with readers of their
own: openpyxl for .xlsx, Python's csv module for .csv, xlrd for the .xls of the
same tables. Then runs the command line's export of one search in all three
formats and compares them with each other and with the database.

The fixtures are written under a locale with a decimal comma (compiled into a
temporary folder with localedef), so a number printed the locale's way shows.

usage: check_exports.py PATH/TO/records_export_fixtures PATH/TO/tarelog
       check_exports.py --full-sheet PATH/TO/records_export_fixtures
"""
import csv
import io
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import zipfile

try:
    import openpyxl
    import xlrd
except ImportError as missing:
    sys.exit("FAIL: %s for %s; install python3-openpyxl and python3-xlrd" % (missing, sys.executable))

# The .xls reader's own rules: the sheet name and the failure list are the same here.
from check_xls import Checker, sheet_name

HEADER_BLUE = "FF538DDD"
WHITE = "FFFFFFFF"
PLAIN_DECIMAL = re.compile(r"^[+-]?(0|[1-9][0-9]*)(\.[0-9]+)?$")
MAX_CELL_UNITS = 32767
XLSX_MAX_DATA_ROWS = 1048576 - 2


# ---- the rules, written out independently ------------------------------------------

def heading(text):
    return cut_units(text, 39)


def cut_units(text, units):
    """The first `units` UTF-16 code units of text, never half a surrogate pair."""
    data = text.encode("utf-16-le")
    if len(data) <= 2 * units:
        return text
    data = data[:2 * units]
    if 0xD800 <= int.from_bytes(data[-2:], "little") <= 0xDBFF:
        data = data[:-2]
    return data.decode("utf-16-le")


def xlsx_number(text):
    """(value, number format) when a Number-column text is stored as a number.
    A zero with a minus sign stays text: a number cell would show it without the sign."""
    t = text.strip()
    m = PLAIN_DECIMAL.match(t)
    if not m or (t.startswith("-") and float(t) == 0):
        return None
    integer, fraction = m.group(1), (m.group(2) or "")[1:]
    if (0 if integer == "0" else len(integer)) + len(fraction) > 15:
        return None
    return float(t), ("0." + "0" * len(fraction)) if fraction else "0"


def csv_field(text, number_column):
    value = text.strip() if number_column else text
    if value[:1] in ("=", "+", "-", "@", "\t", "\r") and not PLAIN_DECIMAL.match(value):
        value = "'" + value
    return value


def unescape_ooxml(text):
    """ECMA-376 writes a character a cell's text cannot hold as _xHHHH_."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


# ---- .xlsx --------------------------------------------------------------------------

def thin_box(cell):
    b = cell.border
    return all(side.style == "thin" for side in (b.left, b.right, b.top, b.bottom))


def check_xlsx(ck, path, fixture, xls_sheet):
    title, headers, rows, numbers = fixture["title"], fixture["headers"], fixture["rows"], fixture["numbers"]
    n = len(headers)
    book = openpyxl.load_workbook(path)
    ck.expect(book.sheetnames == [sheet_name(title)], "sheet names %r for title %r" % (book.sheetnames, title))
    s = book.worksheets[0]
    ck.expect([str(r) for r in s.merged_cells.ranges] == ["B1:E1"], "merged %r" % s.merged_cells.ranges)
    b1 = s["B1"]
    ck.expect(unescape_ooxml(b1.value or "") == title, "title %r" % b1.value)
    ck.expect(b1.fill.fill_type is None and b1.border.left.style is None and not b1.alignment.wrap_text,
              "the title has a format of its own")
    ck.expect(s.max_row == len(rows) + 2, "%d rows for %d readings" % (s.max_row, len(rows)))
    beyond = [c.coordinate for row in s.iter_rows(min_row=2, min_col=n + 1) for c in row
              if c.value is not None or c.border.left.style is not None]
    ck.expect(not beyond, "cells right of the table: %r" % beyond[:5])

    dim = s.row_dimensions[2]
    ck.expect(dim.height == 20 and dim.customHeight, "header row height %r" % dim.height)
    for c, text in enumerate(headers):
        cell = s.cell(2, c + 1)
        ck.expect(cell.data_type == "s" and unescape_ooxml(cell.value) == heading(text),
                  "heading %d is %r" % (c, cell.value))
        ck.expect(cell.fill.fill_type == "solid" and cell.fill.fgColor.rgb == HEADER_BLUE, "heading %d fill" % c)
        ck.expect(cell.font.color is not None and cell.font.color.rgb == WHITE and not cell.font.b,
                  "heading %d font" % c)
        ck.expect(cell.alignment.wrap_text, "heading %d not wrapped" % c)
        ck.expect(thin_box(cell), "heading %d borders" % c)

    for r, row in enumerate(rows):
        for c in range(n):
            text = row[c] if c < len(row) else ""
            cell = s.cell(r + 3, c + 1)
            number = xlsx_number(text) if numbers[c] else None
            where = "cell %s%d (%r)" % (cell.column_letter, r + 3, text[:30])
            if number:
                ok = (cell.data_type == "n" and float("%.15g" % cell.value) == number[0]
                      and cell.number_format == number[1])
                ck.expect(ok, "%s is %r as %s, expected the number %r as %s"
                          % (where, cell.value, cell.number_format, number[0], number[1]))
            elif text:
                ck.expect(cell.data_type == "s" and unescape_ooxml(cell.value) == cut_units(text, MAX_CELL_UNITS),
                          "%s is %r, expected text" % (where, (cell.value or "")[:30]))
            else:
                ck.expect(cell.value is None, "%s is %r, expected empty" % (where, cell.value))
            if not ck.expect(thin_box(cell) and cell.fill.fill_type is None, "%s format" % where):
                return

    # The widths are the .xls writer's, in the unit .xlsx counts them in:
    # Excel shows both at trunc((coldx + 18) * 7 / 256) pixels.
    for c in range(max(n, xls_sheet.ncols)):
        letter = openpyxl.utils.get_column_letter(c + 1)
        info = xls_sheet.colinfo_map.get(c)
        if info is None:
            ck.expect(letter not in s.column_dimensions or s.column_dimensions[letter].width is None
                      or not s.column_dimensions[letter].customWidth, "column %s has a width" % letter)
            continue
        pixels = (info.width + 18) * 7 // 256
        expected = int(pixels / 7 * 256) / 256
        got = s.column_dimensions[letter].width if letter in s.column_dimensions else None
        ck.expect(got == expected, "column %s width %r, the .xls's %d gives %r" % (letter, got, info.width, expected))


# ---- .csv ---------------------------------------------------------------------------

def check_csv(ck, path, headers, rows, numbers):
    with open(path, "rb") as f:
        raw = f.read()
    ck.expect(raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark")
    expected = [[csv_field(heading(h), False) for h in headers]]
    expected += [[csv_field(row[c] if c < len(row) else "", numbers[c]) for c in range(len(headers))]
                 for row in rows]
    # Python's own writer quotes exactly as RFC 4180 asks: byte for byte the same.
    out = io.StringIO(newline="")
    csv.writer(out, lineterminator="\r\n").writerows(expected)
    ck.expect(raw == b"\xef\xbb\xbf" + out.getvalue().encode("utf-8"),
              "the file is not the RFC 4180 form of the rows (first difference at byte %d)"
              % next((i for i, (a, b) in enumerate(zip(raw[3:], out.getvalue().encode())) if a != b), -1))
    # And the reader gets every value back.
    parsed = list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline="")))
    ck.expect(parsed == expected, "read back %d records, %r..." % (len(parsed), parsed[:2]))
    return parsed


# ---- the fixtures -------------------------------------------------------------------

def comma_locale(folder):
    """Compiles de_DE.UTF-8 (decimal comma) into folder; returns the environment for it."""
    target = os.path.join(folder, "de_DE.UTF-8")
    os.makedirs(folder, exist_ok=True)
    run = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", target], capture_output=True, text=True)
    if not os.path.isdir(target):
        sys.exit("FAIL: localedef could not compile de_DE.UTF-8 (install the locales package): %s" % run.stderr)
    return dict(os.environ, LOCPATH=folder, LC_ALL="de_DE.UTF-8")


def check_fixtures(fixtures_program, out, env):
    subprocess.run([fixtures_program, out], check=True, env=env)
    with open(os.path.join(out, "manifest.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    failures = []
    for fixture in manifest:
        ck = Checker(fixture["name"])
        base = os.path.join(out, fixture["name"])
        xls = xlrd.open_workbook(base + ".xls", formatting_info=True).sheet_by_index(0)
        check_xlsx(ck, base + ".xlsx", fixture, xls)
        check_csv(ck, base + ".csv", fixture["headers"], fixture["rows"], fixture["numbers"])
        if fixture["name"] == "values":
            # The rule's examples, spelled out: these and only these become numbers.
            s = openpyxl.load_workbook(base + ".xlsx").worksheets[0]
            numeric = [fixture["rows"][r - 3][1] for r in range(3, s.max_row + 1)
                       if s.cell(r, 2).data_type == "n" and s.cell(r, 2).value is not None]
            ck.expect(numeric == ["12.50", "-1.5", "0.25", "  12.50 ", "+3", "0", "100",
                                  "1234567890.12345", "0.000000000000001", "9.2"], "numbers: %r" % numeric)
            # Signed zeros read back as printed, in every format.
            signed = [r for r, row in enumerate(fixture["rows"]) if row[1] in ("-0", "-0.0", "-0.00")]
            ck.expect(len(signed) == 3, "signed zeros in the fixture: %r" % signed)
            with open(base + ".csv", encoding="utf-8-sig", newline="") as f:
                parsed = list(csv.reader(f))
            for r in signed:
                printed = fixture["rows"][r][1]
                ck.expect(s.cell(r + 3, 2).value == printed, ".xlsx: %r reads %r" % (printed, s.cell(r + 3, 2).value))
                ck.expect(xls.cell_value(r + 2, 1) == printed, ".xls: %r reads %r" % (printed, xls.cell_value(r + 2, 1)))
                ck.expect(parsed[r + 1][1] == printed, ".csv: %r reads %r" % (printed, parsed[r + 1][1]))
            ck.expect(s.cell(3, 3).value == "12.50", "a text column's 12.50 is not kept as text")
        # Cells longer than a cell holds are cut in the workbooks and counted; a CSV keeps them whole.
        def units(text):
            return len(text.encode("utf-16-le")) // 2
        long_cells = sum(1 for row in fixture["rows"] for text in row if units(text) > MAX_CELL_UNITS)
        escaped = sum(1 for row in fixture["rows"] for text in row
                      if units(re.sub(r"_(x[0-9A-Fa-f]{4}_)", r"_x005F_\1", text)) > MAX_CELL_UNITS)
        ck.expect(fixture["cut"] == {"xls": long_cells, "xlsx": escaped, "csv": 0},
                  "cut cells reported %r, expected %r" % (fixture["cut"], {"xls": long_cells, "xlsx": escaped, "csv": 0}))
        print("%-10s %s" % (fixture["name"], "ok" if not ck.failures else "FAILED"))
        failures += ck.failures
    return failures


# ---- the command line's export of one search -------------------------------------

def xls_rows(path):
    s = xlrd.open_workbook(path).sheet_by_index(0)
    return [s.cell_value(1, c) for c in range(s.ncols)], [
        [s.cell_value(r, c) for c in range(s.ncols)] for r in range(2, s.nrows)]


def check_search(tarelog, out, locale_env):
    ck = Checker("search")
    work = os.path.join(out, "search")
    config = os.path.join(work, "config", "Tarelog")
    os.makedirs(config)
    # Slots: date (text), gross (number), tare (number), goods (text), code (number); one parameter.
    with open(os.path.join(config, "Tarelog.ini"), "w") as ini:
        ini.write("[SET]\nRDataLines=5\nLine0Type=0\nLine1Type=1\nLine2Type=1\nLine3Type=0\nLine4Type=1\n"
                  "Line0Name=Date\nLine1Name=Gross\nLine2Name=Tare\nLine3Name=Goods\nLine4Name=Code\n"
                  "UserName0=Truck\nAdvertUrl=\n")
    env = dict(locale_env, XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work, QT_QPA_PLATFORM="offscreen")
    numbers = [False, False, True, True, False, True, False, False]

    def export(name):
        return subprocess.run([tarelog, "export", "--from", "2024-03-01", "--to", "2024-03-02", "--keyword", "truck",
                               "--language", "1033", name], cwd=work, env=env, capture_output=True, text=True,
                              timeout=120)

    for name in ("out.xls", "out.xlsx", "out.csv"):
        run = export(name)
        ck.expect(run.returncode == 0, "export to %s exited with %d: %s" % (name, run.returncode, run.stderr))
    run = export("out.txt")
    ck.expect(run.returncode == 2 and ".xlsx" in run.stderr and not os.path.exists(os.path.join(work, "out.txt")),
              "an unknown suffix: exit %d, %r" % (run.returncode, run.stderr))
    # A range that ends before it starts: an error, no file.
    run = subprocess.run([tarelog, "export", "--from", "2024-03-02", "--to", "2024-03-01", "backwards.csv"],
                         cwd=work, env=env, capture_output=True, text=True, timeout=120)
    ck.expect(run.returncode == 2 and "after" in run.stderr and
              not os.path.exists(os.path.join(work, "backwards.csv")),
              "--from after --to: exit %d, %r" % (run.returncode, run.stderr))
    if ck.failures:
        return ck.failures

    # What the search should find, asked of the database directly, in ID order.
    with sqlite3.connect(os.path.join(work, "Tarelog.db")) as db:
        found = [list(r) for r in db.execute(
            "SELECT ID, Seal, Line0Data, Line1Data, Line2Data, Line3Data, Line4Data, UserVar1, remark FROM SaveData "
            "WHERE substr(AddTime, 1, 10) BETWEEN '2024-03-01' AND '2024-03-02' "
            "AND (AddTime LIKE '%truck%' OR UserVar1 LIKE '%truck%' OR UserVar2 LIKE '%truck%' "
            "OR UserVar3 LIKE '%truck%' OR UserVar4 LIKE '%truck%' OR UserVar5 LIKE '%truck%') ORDER BY ID")]
    expected = [[str(i + 1)] + [v or "" for v in row[2:]] for i, row in enumerate(found)]
    ck.expect(20 <= len(expected) < 60, "the search finds %d readings" % len(expected))
    # Every export ends with the seal of the last reading it holds, and has its checksum beside it.
    last_id, last_seal = found[-1][0], found[-1][1]
    ck.expect(last_seal is not None and len(last_seal) == 64, "the last reading's seal is %r" % last_seal)
    footer = ["Last seal: reading %d" % last_id, last_seal or ""]
    for name in ("out.xls", "out.xlsx", "out.csv"):
        run = subprocess.run(["sha256sum", "-c", name + ".sha256"], cwd=work, capture_output=True, text=True)
        ck.expect(run.returncode == 0, "sha256sum -c %s.sha256: %s%s" % (name, run.stdout, run.stderr))

    header, rows = xls_rows(os.path.join(work, "out.xls"))
    ck.expect(header == ["Id", "Date", "Gross", "Tare", "Goods", "Code", "Truck", "Remark"], "header %r" % header)
    ck.expect(rows[-1][:2] == footer and not any(rows[-1][2:]), ".xls last line %r" % rows[-1:])
    rows = rows[:-1]
    ck.expect(rows == expected, ".xls rows differ from the database's: %r" % rows[:3])

    s = openpyxl.load_workbook(os.path.join(work, "out.xlsx")).worksheets[0]
    ck.expect([s.cell(2, c + 1).value for c in range(len(header))] == header, ".xlsx header")
    ck.expect(s.max_row == len(rows) + 3, ".xlsx has %d rows below its header" % (s.max_row - 2))
    ck.expect([s.cell(len(rows) + 3, c + 1).value for c in range(2)] == footer, ".xlsx last line")
    numeric = 0
    for r, row in enumerate(rows):
        for c, text in enumerate(row):
            cell = s.cell(r + 3, c + 1)
            number = xlsx_number(text) if numbers[c] else None
            if number:
                numeric += 1
                ok = cell.data_type == "n" and float("%.15g" % cell.value) == number[0]
            else:
                ok = unescape_ooxml(cell.value or "") == text
            if not ck.expect(ok, ".xlsx row %d column %d is %r, the .xls has %r" % (r, c, cell.value, text)):
                break
    ck.expect(numeric > len(rows), "only %d numbers in the .xlsx" % numeric)

    parsed = check_csv(ck, os.path.join(work, "out.csv"), header, rows + [footer], numbers)
    ck.expect(len(parsed) == len(rows) + 2, ".csv has %d records" % len(parsed))
    print("%-10s %s (%d readings)" % ("search", "ok" if not ck.failures else "FAILED", len(rows)))
    return ck.failures


def check_full_sheet(fixtures_program, out):
    """The .xlsx as long as a sheet holds: its last row is the sheet's last."""
    ck = Checker("full sheet")
    subprocess.run([fixtures_program, out, "--full-sheet"], check=True)
    with zipfile.ZipFile(os.path.join(out, "full.xlsx")) as z, z.open("xl/worksheets/sheet1.xml") as f:
        head = f.read(4096)
        tail = head
        while True:
            chunk = f.read(1 << 20)
            if not chunk:
                break
            tail = (tail + chunk)[-4096:]
    ck.expect(b'<dimension ref="A1:E1048576"/>' in head, "dimension %r" % re.findall(rb"<dimension[^>]*>", head))
    last = re.findall(rb'<row r="(\d+)"[^>]*>(.*?)</row>', tail)[-1]
    ck.expect(int(last[0]) == 1048576, "last row %r" % (last[0],))
    ck.expect(re.fullmatch(rb'<c r="A1048576" s="\d+"><v>%d</v></c>' % XLSX_MAX_DATA_ROWS, last[1]) is not None,
              "last cell %r" % last[1])
    print("full sheet %s" % ("ok" if not ck.failures else "FAILED"))
    return ck.failures


def main():
    args = [os.path.abspath(a) if os.path.exists(a) else a for a in sys.argv[1:]]
    with tempfile.TemporaryDirectory() as out:
        if len(args) == 2 and args[0] == "--full-sheet":
            failures = check_full_sheet(args[1], out)
        elif len(args) == 2:
            env = comma_locale(os.path.join(out, "locale"))
            failures = check_fixtures(args[0], out, env)
            failures += check_search(args[1], out, env)
        else:
            sys.exit(__doc__)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
