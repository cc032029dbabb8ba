#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every way the program ends, in every state capture can be in: each weighing
that reached the port is stored exactly once, at once or from the journal at
the next start, sealed, and the port's lock file is gone.

Ways out: SIGTERM, SIGINT, SIGHUP, the display connection lost (the X server
goes), SIGKILL. States: idle (a ticket stored before), a ticket arriving as the
program ends, two readings waiting on a database another program holds locked.
usage: test_exit_paths.py TARELOG [WAY[:STATE]]"""
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import tty

tarelog = os.path.abspath(sys.argv[1])
LOCK_DIR = "/var/lock"
failures = []


def wait_for(predicate, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


class Xserver:
    """A throw-away X server for the display case."""

    def __init__(self):
        for n in range(91, 140):
            if not os.path.exists("/tmp/.X%d-lock" % n) and not os.path.exists("/tmp/.X11-unix/X%d" % n):
                self.display = ":%d" % n
                break
        self.process = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = "/tmp/.X11-unix/X" + self.display[1:]
        if not wait_for(lambda: os.path.exists(socket), 10):
            raise RuntimeError("Xvfb did not start")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)


class Case:
    def __init__(self, way, state):
        self.way, self.state = way, state
        self.work = tempfile.mkdtemp(prefix="tarelog-exit-")
        os.makedirs(os.path.join(self.work, "config", "Tarelog"))
        with open(os.path.join(self.work, "config", "Tarelog", "Tarelog.ini"), "w") as ini:
            ini.write("[SET]\nSkinLines=0\nAdvertUrl=\n")
        self.db = os.path.join(self.work, "Tarelog.db")
        self.journal = os.path.join(self.work, "Tarelog.pending")
        self.master, slave = os.openpty()
        tty.setraw(self.master)
        self.device = os.ttyname(slave)
        os.close(slave)  # the program must be the only one that holds the device
        self.lock_file = os.path.join(LOCK_DIR, "LCK.." + self.device[len("/dev/"):].replace("/", "_"))
        self.x = None
        self.program = None

    def env(self):
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.work, "config"), HOME=self.work,
                   XDG_STATE_HOME=os.path.join(self.work, "state"))
        if self.way == "display":
            env.update(QT_QPA_PLATFORM="xcb", DISPLAY=self.x.display)
        else:
            env.update(QT_QPA_PLATFORM="offscreen")
        return env

    def start(self, connect=True):
        args = [tarelog] + (["--connect", self.device, "--baud", "9600"] if connect else [])
        self.program = subprocess.Popen(args, cwd=self.work, env=self.env(), stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)

    def port_open(self):
        # The program holds the device once one of its descriptors leads there; the
        # line is set up and its old input flushed a moment after the open, so the
        # scale waits a little more before it prints (what comes before the first
        # open is no weighing, and is flushed).
        def holds():
            fds = "/proc/%d/fd" % self.program.pid
            try:
                return any(os.readlink(os.path.join(fds, fd)) == self.device for fd in os.listdir(fds))
            except OSError:
                return False
        if not wait_for(holds, 15):
            return False
        time.sleep(0.5)
        return True

    def print_ticket(self, number):
        os.write(self.master, b"No:%d\r\nA:1.0\r\n" % number)

    def rows(self):
        if not os.path.exists(self.db):
            return []
        try:
            with sqlite3.connect(self.db, timeout=10) as db:
                return [r[0] for r in db.execute("select Line0Data from SaveData order by ID")]
        except sqlite3.OperationalError:  # the program is still making the table
            return []

    def kept(self):
        if not os.path.exists(self.journal):
            return 0
        with open(self.journal, "rb") as f:
            return sum(1 for line in f.read().split(b"\n") if b'"key"' in line)

    def end(self):
        if self.way == "display":
            self.x.stop()
        else:
            self.program.send_signal({"SIGTERM": signal.SIGTERM, "SIGINT": signal.SIGINT,
                                      "SIGHUP": signal.SIGHUP, "SIGKILL": signal.SIGKILL}[self.way])
        try:
            _, err = self.program.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            self.program.kill()
            _, err = self.program.communicate()
            return "still running 20 s after the way out; stderr: " + err.decode(errors="replace")
        self.stderr = err.decode(errors="replace")
        return None

    def run(self):
        if self.way == "display":
            self.x = Xserver()
        try:
            return self.check()
        finally:
            if self.program and self.program.poll() is None:
                self.program.kill()
                self.program.wait()
            if self.x:
                self.x.stop()
            if os.path.exists(self.lock_file):  # a SIGKILL's, stale: the next open would remove it
                os.unlink(self.lock_file)
            os.close(self.master)
            shutil.rmtree(self.work, ignore_errors=True)

    def check(self):
        self.start()
        if not self.port_open():
            return "the port never opened"
        expected = []
        holder = None
        if self.state == "idle":
            self.print_ticket(1)
            expected = ["1"]
            if not wait_for(lambda: self.rows() == expected, 10):
                self.program.kill()
                out, err = self.program.communicate()
                return "the ticket was not stored: %r; stderr: %s" % (self.rows(), err.decode(errors="replace"))
        elif self.state == "arriving":
            self.print_ticket(1)
            expected = ["1"]
            time.sleep(0.025)  # received, not yet a chunk, not yet a reading
        else:
            holder = sqlite3.connect(self.db, timeout=10, isolation_level=None)
            holder.execute("BEGIN EXCLUSIVE")
            self.print_ticket(1)
            time.sleep(0.3)
            self.print_ticket(2)
            expected = ["1", "2"]
            if not wait_for(lambda: self.kept() == 2, 15):
                with open(self.journal, "rb") as f:
                    content = f.read()
                return "the waiting readings never reached the journal (%d kept): %r" % (self.kept(), content)
        problem = self.end()
        if problem:
            return problem
        if holder:
            holder.execute("ROLLBACK")
            holder.close()
        if os.path.exists(self.lock_file) and self.way != "SIGKILL":  # nothing can clean up after SIGKILL
            return "the lock file %s was left behind" % self.lock_file
        if self.rows() != expected:
            # Not stored at once: the journal must have kept them for the next start.
            if self.kept() != len(expected) - len(self.rows()):
                return "stored %r, journal keeps %d, expected %r" % (self.rows(), self.kept(), expected)
            if self.way == "display":
                self.way = "SIGTERM"  # the next start needs no display
            self.start(connect=False)
            if not wait_for(lambda: self.rows() == expected, 15):
                self.end()
                return "the next start stored %r, expected %r" % (self.rows(), expected)
            time.sleep(0.3)
            problem = self.end()
            if problem:
                return problem
        if self.rows() != expected:
            return "stored %r, expected %r" % (self.rows(), expected)
        if self.kept() != 0:
            return "the journal still keeps %d readings" % self.kept()
        # Stored at the way out or at the next start, each reading carries its seal.
        env = dict(self.env(), QT_QPA_PLATFORM="offscreen")
        verify = subprocess.run([tarelog, "verify", self.db], cwd=self.work, env=env, capture_output=True,
                                timeout=60)
        if verify.returncode != 0:
            return "verify: " + verify.stdout.decode(errors="replace") + verify.stderr.decode(errors="replace")
        return None


cases = [(way, state) for way in ("SIGTERM", "SIGINT", "SIGHUP", "display")
         for state in ("idle", "arriving", "waiting")]
cases.append(("SIGKILL", "waiting"))
if len(sys.argv) > 2:  # a selection, "WAY:STATE" or "WAY"
    cases = [c for c in cases if ":".join(c).startswith(sys.argv[2])]
for way, state in cases:
    started = time.time()
    problem = Case(way, state).run()
    print("%-5s %-8s %-9s %.1f s%s" % ("FAIL" if problem else "ok", way, state, time.time() - started,
                                       ": " + problem if problem else ""))
    sys.stdout.flush()
    if problem:
        failures.append((way, state, problem))
sys.exit(1 if failures else 0)
