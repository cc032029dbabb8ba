#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""End to end: the virtual scale prints weighings on a pseudo-terminal, the program
(offscreen) records them, the export writes a workbook, and SIGTERM ends the program
with nothing lost.  usage: test_e2e.py TARELOG TARELOG_SIM"""
import os
import re
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

import xlrd

tarelog, simulator = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="tarelog-e2e-")
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=os.path.join(work, "config"),
           HOME=work)
os.makedirs(os.path.join(work, "config", "Tarelog"))
with open(os.path.join(work, "config", "Tarelog", "Tarelog.ini"), "w") as ini:
    # The ticket starts with a shop line; no network in tests.
    ini.write("[SET]\nSkinLines=1\nUserName0=Batch\nAdvertUrl=\n")

BURSTS = 5
link = os.path.join(work, "scale")
log = os.path.join(work, "printed.bin")


def fail(message):
    print("FAIL:", message)
    # Nothing of the test outlives it.
    for process in (globals().get("program"), globals().get("scale")):
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()
    sys.exit(1)


def wait_for(predicate, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return
        time.sleep(0.1)
    fail("timed out waiting for " + what)


# The first ticket 1.5 s after the program has the line open, however long its start takes.
scale = subprocess.Popen([simulator, "--format", "ticket", "--interval", "1500", "--count", str(BURSTS),
                          "--seed", "7", "--log", log, "--link", link, "--wait-listener"],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=work)
wait_for(lambda: os.path.exists(link), 10, "the virtual scale's link")
program = subprocess.Popen([tarelog, "--connect", link, "--baud", "9600"], cwd=work, env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
try:
    scale.wait(timeout=60)
except subprocess.TimeoutExpired:
    scale.kill()
    fail("the virtual scale did not finish")
if scale.returncode != 0:
    fail("tarelog-sim exited with %d: %s" % (scale.returncode, scale.stderr.read().decode()))

# What the scale printed, read independently of the decoder: one ticket per STX.
printed = open(log, "rb").read().decode("ascii")
tickets = [t for t in printed.split("\x02") if t]
if len(tickets) != BURSTS:
    fail("expected %d tickets in the log, found %d" % (BURSTS, len(tickets)))
expected = []
for ticket in tickets:
    lines = ticket.split("\r\n")[1:6]  # the shop line is skipped
    fields = dict(re.match(r"^(\w+):(.*)$", line).groups() for line in lines)
    number = lambda text: re.match(r"^\s*[-+]?[\d.]+", text).group(0)
    expected.append([fields["Date"], fields["Time"], number(fields["G"]), number(fields["T"]), number(fields["N"])])

db_path = os.path.join(work, "Tarelog.db")


def stored_rows():
    if not os.path.exists(db_path):
        return []
    with sqlite3.connect(db_path, timeout=5) as db:
        return [list(r) for r in db.execute(
            "select Line0Data, Line1Data, Line2Data, Line3Data, Line4Data from SaveData order by ID")]


wait_for(lambda: len(stored_rows()) >= BURSTS, 10, "the readings in Tarelog.db")
if stored_rows() != expected:
    fail("stored rows differ from the printout:\n%s\n%s" % (stored_rows(), expected))

# The export writes the browser's workbook for the same rows.
today = time.strftime("%Y-%m-%d")
out = os.path.join(work, "report.xls")
export = subprocess.run([tarelog, "export", "--from", today, "--to", today, "--language", "1033", out],
                        cwd=work, env=env, capture_output=True, text=True, timeout=60)
if export.returncode != 0:
    fail("export failed: " + export.stderr)
book = xlrd.open_workbook(out, formatting_info=True)
sheet = book.sheet_by_index(0)
if sheet.name != ("Save date(%s-%s)" % (today, today))[:31]:
    fail("sheet name " + sheet.name)
if sheet.cell_value(0, 1) != "Save date(%s-%s)" % (today, today):
    fail("title " + repr(sheet.cell_value(0, 1)))
header = [sheet.cell_value(1, c) for c in range(sheet.ncols)]
if header != ["Id", "Date", "Time", "G", "T", "N", "Batch", "Remark"]:
    fail("header " + repr(header))
for r, row in enumerate(expected):
    cells = [sheet.cell_value(2 + r, c) for c in range(sheet.ncols)]
    if cells != [str(r + 1)] + row + ["", ""]:
        fail("workbook row %d: %r" % (r, cells))
if sheet.nrows != 2 + BURSTS + 1:
    fail("workbook has %d rows" % sheet.nrows)
# Its last line names the seal of the last reading, as the file holds it.
with sqlite3.connect(db_path) as db:
    last_id, last_seal = db.execute("SELECT ID, Seal FROM SaveData ORDER BY ID DESC LIMIT 1").fetchone()
footer = [sheet.cell_value(sheet.nrows - 1, c) for c in range(2)]
if footer != ["Last seal: reading %d" % last_id, last_seal]:
    fail("last line " + repr(footer))
# And nothing was changed outside the program.
verify = subprocess.run([tarelog, "verify"], cwd=work, env=env, capture_output=True, text=True, timeout=60)
if verify.returncode != 0 or not verify.stdout.endswith("all intact\n"):
    fail("verify: %d %r %r" % (verify.returncode, verify.stdout, verify.stderr))

# SIGTERM runs the close sequence: the process ends cleanly and nothing is lost.
program.send_signal(signal.SIGTERM)
try:
    program.wait(timeout=10)
except subprocess.TimeoutExpired:
    program.kill()
    fail("the program did not end on SIGTERM")
if program.returncode != 0:
    fail("the program exited with %d: %s" % (program.returncode, program.stderr.read().decode()))
with sqlite3.connect(db_path) as db:
    if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
        fail("integrity check")
if stored_rows() != expected:
    fail("rows changed after the close")
print("1 passed, 0 failed")
