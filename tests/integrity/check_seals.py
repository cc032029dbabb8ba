#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Recomputes every seal of a Tarelog.db from docs/integrity.md alone.

usage: check_seals.py FILE
Prints one line per link that does not match and "ok R A" (readings, audit
entries checked) when all do; exit 0 when all match, 1 otherwise.
Written without the program's code: it checks the program, not itself.
"""
import hashlib
import sqlite3
import sys
import uuid

READING_COLUMNS = ["AddTime"] + [f"Line{i}Data" for i in range(10)] + \
    [f"UserVar{i}" for i in range(1, 6)] + ["remark"]
# Appended later; left out when NULL or empty.
ADDED_COLUMNS = ["Product", "Net", "Zone"]
AUDIT_COLUMNS = ["ID", "At", "Action", "ReadingID", "Field", "OldValue", "NewValue",
                 "Reason", "Login", "FullName", "Content", "ReadingSeal"]


def form(fields):
    """fields: (name, bytes or None) pairs; None is left out."""
    return b"".join(name.encode() + b"=" + str(len(v)).encode() + b":" + v + b"\n"
                    for name, v in fields if v is not None)


def reading_form(fields):
    """A reading's (name, bytes or None) pairs: an added column's empty value is left out too."""
    return form((n, None if n in ADDED_COLUMNS and v == b"" else v) for n, v in fields)


def parse(data):
    fields, at = [], 0
    while at < len(data):
        eq = data.index(b"=", at)
        colon = data.index(b":", eq)
        n = int(data[eq + 1:colon])
        fields.append((data[at:eq].decode(), data[colon + 1:colon + 1 + n]))
        at = colon + 1 + n + 1
    return fields


def raw(con, sql):
    # Every value as the bytes the file holds (numbers in SQLite's text form).
    cols = sql.split(" from ")[0][len("select "):].split(",")
    blob_sql = "select " + ",".join(f"cast({c} as blob)" for c in cols) + " from " + sql.split(" from ", 1)[1]
    return con.execute(blob_sql).fetchall()


def main(path):
    con = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    identity = str(uuid.UUID(con.execute("select ID from FileIdentity").fetchone()[0]))
    bad = []

    prev = hashlib.sha256(b"Tarelog audit\n" + identity.encode()).digest()
    corrections, removed = {}, {}
    audit = raw(con, "select " + ",".join(AUDIT_COLUMNS + ["Seal"]) + " from Audit order by ID")
    for row in audit:
        seal = hashlib.sha256(prev + form(zip(AUDIT_COLUMNS, row[:-1]))).digest()
        if row[-1] is None or seal.hex() != row[-1].decode():
            bad.append(f"audit entry {int(row[0])}")
        prev = bytes.fromhex(row[-1].decode()) if row[-1] else seal
        action, reading = row[2], int(row[3]) if row[3] is not None else None
        if action == b"correct":
            corrections.setdefault(reading, []).append((row[4].decode(), row[5], row[6]))
        elif action == b"delete":
            removed[reading] = (row[10], row[11].decode())

    prev = hashlib.sha256(b"Tarelog readings\n" + identity.encode()).digest()
    columns = READING_COLUMNS + ADDED_COLUMNS
    rows = {int(r[0]): (reading_form(zip(["ID"] + columns, r[:-1])), r[-1].decode() if r[-1] else "")
            for r in raw(con, "select ID," + ",".join(columns) + ",Seal from SaveData")}
    rows.update({i: (content, seal) for i, (content, seal) in removed.items()})
    for i in sorted(rows):
        content, stored = rows[i]
        fields = dict(parse(content))
        for name, old, new in reversed(corrections.get(i, [])):
            fields[name] = old  # undone, latest first
        order = ["ID"] + columns
        first = reading_form((n, fields.get(n)) for n in order)
        seal = hashlib.sha256(prev + first).digest()
        if seal.hex() != stored:
            bad.append(f"reading {i}")
        prev = bytes.fromhex(stored) if stored else seal
    for line in bad:
        print(line)
    if not bad:
        print(f"ok {len(rows)} {len(audit)}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
