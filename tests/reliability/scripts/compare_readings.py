#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""compare_readings.py FORMAT SIMLOG DB

Every stored row must be one whole weighing of the scale's log, in the log's
order, none skipped; only the last logged weighing may be missing (its commit
had not run when the program was killed). A first row cut at its start is a
weighing the port opened in the middle of, and is left out."""
import re
import sqlite3
import sys

fmt, log_path, db_path = sys.argv[1:4]
log = open(log_path, 'rb').read()
number = re.compile(rb'[0-9.]+')


def values(line):
    m = number.search(line)
    return m.group().decode() if m else ''


weighings = []
if fmt == 'ticket':
    for burst in log.split(b'\x02')[1:]:
        lines = burst.split(b'\r\n')
        if len(lines) < 6:
            continue
        date = lines[1].split(b':', 1)[-1].strip().decode()
        time = lines[2].split(b': ', 1)[-1].strip().decode()
        weighings.append((date, time) + tuple(values(lines[i]) for i in (3, 4, 5)))
    columns = 'Line0Data,Line1Data,Line2Data,Line3Data,Line4Data'
else:
    weighings = [(values(line),) for line in log.splitlines() if line.strip()]
    columns = 'Line0Data'

db = sqlite3.connect(db_path)
print('integrity_check:', db.execute('PRAGMA integrity_check').fetchone()[0])


def normal(row):
    if fmt == 'ticket':
        return (row[0].strip(), row[1].strip()) + tuple(values(v.encode()) for v in row[2:])
    return (values(row[0].encode()),)


rows = [normal(r) for r in db.execute(f'select {columns} from SaveData order by ID')]
print('weighings logged before the kill:', len(weighings), ' rows stored:', len(rows))
if rows and rows[0] not in weighings:
    print('first row joined mid-way:', rows[0])
    rows = rows[1:]
if not rows:
    sys.exit(1)
first = weighings.index(rows[0]) if rows[0] in weighings else -1
in_order = first >= 0 and weighings[first:first + len(rows)] == rows
missing = len(weighings) - first - len(rows)
print('whole, in order, none skipped:', in_order, ' logged but not stored at the end:', missing)
sys.exit(0 if in_order and missing <= 1 else 1)
