#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads back the workbooks records_xls_fixtures writes and checks them with an
independent reader (xlrd) plus a walk over the raw BIFF records.

usage: check_xls.py PATH/TO/records_xls_fixtures
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

try:
    import xlrd
    from xlrd import compdoc
except ImportError:
    sys.exit("FAIL: python3-xlrd is missing for %s; install it: apt-get install python3-xlrd" % sys.executable)

HEADER_BLUE = (83, 141, 221)
WHITE = (255, 255, 255)
MAX_BODY = 8224
DEFAULT_WIDTH = 2340
MAX_WIDTH = 255 * 256
FORBIDDEN = "[]:*?/\\"


class Checker:
    def __init__(self, name):
        self.name = name
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append("%s: %s" % (self.name, message))
        return condition


def sheet_name(title):
    name = "".join("_" if ch in FORBIDDEN else ch for ch in title)[:31]
    if not name:
        return "Sheet1"
    if name[0] == "'":
        name = "_" + name[1:]
    if name[-1] == "'":
        name = name[:-1] + "_"
    return name


def borders(xf):
    b = xf.border
    return (b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style)


# ---- formatting and contents through xlrd -----------------------------------

def check_contents(ck, book, fixture):
    title, headers, rows = fixture["title"], fixture["headers"], fixture["rows"]
    n, count = len(headers), len(rows)
    ck.expect(book.biff_version == 80, "BIFF version %r" % book.biff_version)
    ck.expect(book.codepage == 1200, "code page %r" % book.codepage)
    ck.expect(book.nsheets == 1, "%d sheets" % book.nsheets)
    s = book.sheet_by_index(0)
    ck.expect(s.name == sheet_name(title), "sheet name %r for title %r" % (s.name, title))
    ck.expect(s.nrows == count + 2, "%d rows, expected %d" % (s.nrows, count + 2))
    ck.expect((0, 1, 1, 5) in s.merged_cells, "B1:E1 not merged: %r" % s.merged_cells)

    if title:
        cell = s.cell(0, 1)
        ck.expect(cell.ctype == xlrd.XL_CELL_TEXT and cell.value == title, "title cell %r" % cell)
        xf = book.xf_list[s.cell_xf_index(0, 1)]
        ck.expect(borders(xf) == (0, 0, 0, 0) and xf.background.fill_pattern == 0
                  and xf.alignment.text_wrapped == 0 and xf.font_index == 0,
                  "the title has a format of its own")
    else:
        ck.expect(s.cell(0, 1).ctype == xlrd.XL_CELL_EMPTY, "B1 not empty for an empty title")

    info = s.rowinfo_map.get(1)
    ck.expect(info is not None and info.height == 400 and info.height_mismatch == 1,
              "header row height %r" % ((info and (info.height, info.height_mismatch)),))
    for c, heading in enumerate(headers):
        cell = s.cell(1, c)
        ck.expect(cell.ctype == xlrd.XL_CELL_TEXT and cell.value == heading[:39],
                  "heading %d is %r" % (c, cell.value))
        xf = book.xf_list[s.cell_xf_index(1, c)]
        font = book.font_list[xf.font_index]
        ck.expect(xf.background.fill_pattern == 1
                  and book.colour_map.get(xf.background.pattern_colour_index) == HEADER_BLUE,
                  "heading %d fill" % c)
        ck.expect(book.colour_map.get(font.colour_index) == WHITE and not font.bold,
                  "heading %d font" % c)
        ck.expect(xf.alignment.text_wrapped == 1, "heading %d not wrapped" % c)
        ck.expect(borders(xf) == (1, 1, 1, 1), "heading %d borders %r" % (c, borders(xf)))

    for r, row in enumerate(rows):
        for c in range(n):
            value = row[c] if c < len(row) else ""
            cell = s.cell(r + 2, c)
            if value:
                ok = cell.ctype == xlrd.XL_CELL_TEXT and cell.value == value
            else:
                ok = cell.ctype == xlrd.XL_CELL_BLANK
            if not ck.expect(ok, "cell (%d,%d) is %r, expected %r" % (r + 2, c, cell, value[:40])):
                return s
            xf = book.xf_list[s.cell_xf_index(r + 2, c)]
            if not ck.expect(borders(xf) == (1, 1, 1, 1) and xf.background.fill_pattern == 0,
                             "cell (%d,%d) format" % (r + 2, c)):
                return s

    # Nothing formatted right of the table.
    for r in range(1, s.nrows):
        for c in range(n, s.ncols):
            if not ck.expect(s.cell(r, c).ctype == xlrd.XL_CELL_EMPTY, "cell (%d,%d) exists" % (r, c)):
                return s

    for c in range(n):
        info = s.colinfo_map.get(c)
        ck.expect(info is not None and 256 <= info.width <= MAX_WIDTH,
                  "column %d width %r" % (c, info and info.width))
    return s


# ---- the raw records ------------------------------------------------------------

def read_records(stream):
    records, pos = [], 0
    while pos + 4 <= len(stream):
        rtype, size = struct.unpack_from("<HH", stream, pos)
        if rtype == 0 and size == 0:  # padding after the last EOF
            break
        records.append((pos, rtype, stream[pos + 4:pos + 4 + size]))
        pos += 4 + size
    return records


def check_sst(ck, records, texts):
    """Decodes SST + CONTINUE by hand, checking how strings are split, and
    checks EXTSST against the string headers found. Returns (continued runs,
    splits held back before a surrogate pair)."""
    first = next(i for i, r in enumerate(records) if r[1] == 0x00FC)
    pieces = [records[first]]
    i = first + 1
    while records[i][1] == 0x003C:
        pieces.append(records[i])
        i += 1
    ext = records[i]
    ck.expect(ext[1] == 0x00FF, "EXTSST does not follow the SST")

    total, unique = struct.unpack_from("<II", pieces[0][2], 0)
    rec, off = 0, 8
    headers, strings = [], []
    continued = held_back = 0
    for k in range(unique):
        if off == len(pieces[rec][2]):
            rec, off = rec + 1, 0
        body = pieces[rec][2]
        if not ck.expect(off + 3 <= len(body), "string %d header split" % k):
            return 0, 0
        headers.append((pieces[rec][0] + 4 + off, 4 + off))
        cch, flags = struct.unpack_from("<HB", body, off)
        off += 3
        ck.expect(flags in (0, 1), "string %d flags %#x" % (k, flags))
        if cch:
            ck.expect(off < len(body), "string %d first character detached from its header" % k)
        wide, data, remaining = flags & 1, b"", cch
        while remaining:
            if off == len(pieces[rec][2]):
                rec, off = rec + 1, 1
                body = pieces[rec][2]
                ck.expect(body[0] in (0, 1), "continued run flag %#x" % body[0])
                wide = body[0] & 1
                continued += 1
            unit = 2 if wide else 1
            take = min((len(body) - off) // unit, remaining)
            if not ck.expect(take > 0, "string %d: no room in a record" % k):
                return 0, 0
            chunk = body[off:off + take * unit]
            data += chunk if wide else chunk.decode("latin-1").encode("utf-16-le")
            off += take * unit
            remaining -= take
            if remaining:
                # A run is continued only where its record is full, give or
                # take a unit held back before a surrogate pair.
                ck.expect(off == len(body) and len(body) >= MAX_BODY - 3, "string %d split early" % k)
                if wide:
                    last = struct.unpack_from("<H", chunk, len(chunk) - 2)[0]
                    ck.expect(not 0xD800 <= last <= 0xDBFF, "string %d split inside a surrogate pair" % k)
                    held_back += len(body) <= MAX_BODY - 2
        strings.append(data.decode("utf-16-le"))
    ck.expect(rec == len(pieces) - 1 and off == len(pieces[rec][2]), "bytes left over after the SST")
    ck.expect(len(set(strings)) == len(strings), "a string is stored twice")
    ck.expect(set(strings) == set(texts), "the strings decoded by hand differ from the table's texts")
    ck.expect(total == len(texts), "SST total %d for %d texts" % (total, len(texts)))

    dsst = struct.unpack_from("<H", ext[2], 0)[0]
    ck.expect(dsst == max(unique // 128 + 1, 8), "EXTSST dsst %d for %d strings" % (dsst, unique))
    entries = [struct.unpack_from("<IH", ext[2], 2 + 8 * j) for j in range((len(ext[2]) - 2) // 8)]
    ck.expect(entries == headers[::dsst], "EXTSST entries do not point at the string headers")
    return continued, held_back


def check_sheet_index(ck, records, first_row, nrows):
    at = {pos: (rtype, body) for pos, rtype, body in records}
    bound = next(body for pos, rtype, body in records if rtype == 0x0085)
    sheet_bof = struct.unpack_from("<I", bound, 0)[0]
    ck.expect(at.get(sheet_bof, (0, b""))[0] == 0x0809
              and struct.unpack_from("<H", at[sheet_bof][1], 2)[0] == 0x0010,
              "BOUNDSHEET does not point at the sheet's BOF")
    index_pos = next(pos for pos, rtype, body in records if pos > sheet_bof)
    rtype, body = at[index_pos]
    if not ck.expect(rtype == 0x020B, "INDEX does not follow the sheet's BOF"):
        return
    _, rw_mic, rw_mac, ib_xf = struct.unpack_from("<IIII", body, 0)
    cells_at = [struct.unpack_from("<I", body, 16 + 4 * j)[0] for j in range((len(body) - 16) // 4)]
    ck.expect((rw_mic, rw_mac) == (first_row, nrows), "INDEX rows %d..%d" % (rw_mic, rw_mac))
    ck.expect(at.get(ib_xf, (0,))[0] == 0x0055, "INDEX does not point at DEFCOLWIDTH")
    blocks = (nrows - 1) // 32 - first_row // 32 + 1
    ck.expect(len(cells_at) == blocks, "%d DBCELL offsets for %d rows" % (len(cells_at), nrows))
    for db in cells_at:
        rtype, body = at.get(db, (0, b""))
        if not ck.expect(rtype == 0x00D7, "INDEX entry %d is not a DBCELL" % db):
            return
        block_start = db - struct.unpack_from("<I", body, 0)[0]
        offsets = [struct.unpack_from("<H", body, 4 + 2 * j)[0] for j in range((len(body) - 4) // 2)]
        row_pos, pos = block_start, block_start + 20
        for off in offsets:
            rtype, row_body = at.get(row_pos, (0, b""))
            if not ck.expect(rtype == 0x0208, "DBCELL %d: no ROW record at %d" % (db, row_pos)):
                return
            row = struct.unpack_from("<H", row_body, 0)[0]
            pos += off
            ctype, cell = at.get(pos, (0, b""))
            if not ck.expect(ctype in (0x00FD, 0x0201) and struct.unpack_from("<H", cell, 0)[0] == row,
                             "DBCELL %d: offset does not lead to row %d's first cell" % (db, row)):
                return
            row_pos += 20


def check_raw(ck, path, fixture, nrows):
    with open(path, "rb") as f:
        stream = compdoc.CompDoc(f.read()).get_named_stream("Workbook")
    records = read_records(stream)
    too_long = [(pos, hex(t)) for pos, t, body in records if len(body) > MAX_BODY]
    ck.expect(not too_long, "records longer than %d bytes: %r" % (MAX_BODY, too_long[:3]))
    ck.expect(records[0][1] == 0x0809 and records[0][2][:4] == b"\x00\x06\x05\x00", "globals BOF")
    check_sheet_index(ck, records, 0 if fixture["title"] else 1, nrows)
    texts = [fixture["title"]] + [h[:39] for h in fixture["headers"]] + [v for row in fixture["rows"] for v in row]
    return check_sst(ck, records, [t for t in texts if t])


# ---- the fixtures -----------------------------------------------------------

def width(sheet, column):
    return sheet.colinfo_map[column].width


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    failures = []
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.argv[1], out], check=True)
        with open(os.path.join(out, "manifest.json"), encoding="utf-8") as f:
            manifest = json.load(f)
        for fixture in manifest:
            ck = Checker(fixture["file"])
            path = os.path.join(out, fixture["file"])
            book = xlrd.open_workbook(path, formatting_info=True)
            s = check_contents(ck, book, fixture)
            continued, held_back = check_raw(ck, path, fixture, s.nrows)

            if fixture["file"] == "basic.xls":
                ck.expect(s.cell(2, 1).value == "0012" and s.cell(3, 1).value == "00123", "digits kept as text")
                ck.expect(len(s.cell(1, 3).value) == 39, "a 45-character heading is cut to 39")
                ck.expect(width(s, 4) - width(s, 5) >= 15 * 256, "20 CJK characters not about twice as "
                          "wide as 20 digits: %d vs %d" % (width(s, 4), width(s, 5)))
                ck.expect(width(s, 3) > width(s, 2) + 20 * 256, "long text column not wider")
            elif fixture["file"] == "wide13.xls":
                ck.expect(s.ncols == 13 and s.cell(1, 12).value == "列13", "13 columns do not reach M")
            elif fixture["file"] == "sst.xls":
                ck.expect(continued >= 10, "only %d continued runs" % continued)
                ck.expect(held_back >= 1, "no split was moved before a surrogate pair")
            elif fixture["file"] == "maxrows.xls":
                ck.expect(s.nrows == 65536 and s.cell(65535, 1).value == "65534-2", "last row of a full sheet")
                # The row numbers, at most five digits, fit a column narrower than the default.
                ck.expect(width(s, 0) < DEFAULT_WIDTH, "the number column is %d wide" % width(s, 0))
            print("%-14s %s (%d rows, %d continued string runs)"
                  % (fixture["file"], "ok" if not ck.failures else "FAILED", s.nrows, continued))
            failures += ck.failures
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
