#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The local web page in a real browser, and the MQTT last will, against the real
program: tarelog runs offscreen on a pseudo-terminal scale with --http and --mqtt
(Debian's mosquitto on a free port). A ticket printed on the line appears on the
page in headless Chromium (driven by Selenium) without a reload; the page says it
in the interface language; killing the program (SIGKILL) makes the broker
publish the last will: the status turns "offline".
usage: test_live_page.py TARELOG"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import tty

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

tarelog = os.path.abspath(sys.argv[1])
work = tempfile.mkdtemp(prefix="tarelog-page-")


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def wait_for(predicate, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return predicate()


broker_port, http_port = free_port(), free_port()
with open(os.path.join(work, "mosquitto.conf"), "w") as conf:
    conf.write("listener %d 127.0.0.1\nallow_anonymous true\n" % broker_port)
broker = subprocess.Popen(["mosquitto", "-c", os.path.join(work, "mosquitto.conf")],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def listening(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
        return True
    except OSError:
        return False


if not wait_for(lambda: listening(broker_port), 20):
    fail("the broker never listened")
status = subprocess.Popen(["mosquitto_sub", "-p", str(broker_port), "-t", "plant/status", "-v"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
# What the subscriber prints, read on a thread of its own (a pipe's buffered lines
# and select() do not mix).
lines = []
threading.Thread(target=lambda: [lines.append(line.strip()) for line in status.stdout], daemon=True).start()
os.makedirs(os.path.join(work, "config", "Tarelog"))
with open(os.path.join(work, "config", "Tarelog", "Tarelog.ini"), "w") as ini:
    # Simplified Chinese: the page speaks the interface language.
    ini.write("[SET]\nLanguage=2052\nSkinLines=0\nAdvertUrl=\nLine0Name=Net\nLine0Type=1\nMqttTopic=plant\n")
master, slave = os.openpty()
tty.setraw(master)
device = os.ttyname(slave)
os.close(slave)
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work)
program = subprocess.Popen([tarelog, "--connect", device, "--http", str(http_port),
                            "--mqtt", "mqtt://127.0.0.1:%d" % broker_port],
                           cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
driver = None
try:
    if not wait_for(lambda: listening(http_port), 20):
        fail("the web page never listened")
    options = Options()
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + os.path.join(work, "chromium")):
        options.add_argument(flag)
    options.binary_location = "/usr/bin/chromium"
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.get("http://127.0.0.1:%d/" % http_port)
    if driver.find_element(By.ID, "lastTitle").text != "最近读数":
        fail("the page is not in the interface language: %r" % driver.find_element(By.ID, "lastTitle").text)
    time.sleep(1.0)  # the page has asked for today's readings and listens for new ones
    os.write(master, b"N: 12.75\r\n")
    printed = time.time()
    # The reading ends 100 ms after its last byte and is pushed to the page; how soon is
    # measured by the benchmark, here only that it arrives without a reload.
    if not wait_for(lambda: driver.find_element(By.ID, "lastValue").text == "12.75", 15):
        fail("the reading never appeared on the page: %r" % driver.find_element(By.ID, "lastValue").text)
    print("on the page %.0f ms after the last byte" % ((time.time() - printed) * 1000))
    rows = driver.find_elements(By.CSS_SELECTOR, "#rows tr")
    if len(rows) != 1 or "12.75" not in rows[0].text:
        fail("today's list on the page: %r" % [r.text for r in rows])

    # The last will: the program goes without a word, the broker says it.
    program.send_signal(signal.SIGKILL)
    program.wait()
    if not wait_for(lambda: "plant/status offline" in lines, 10):
        fail("no last will: %r" % lines)
    if "plant/status online" not in lines:
        fail("the status was never online: %r" % lines)
    print("ok")
finally:
    if driver:
        driver.quit()
    for p in (program, status, broker):
        if p.poll() is None:
            p.kill()
            p.wait()
    os.close(master)
    shutil.rmtree(work, ignore_errors=True)
