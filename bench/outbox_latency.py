#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""From the scale's last byte to the reading at an MQTT subscriber and at a
Server-Sent Events client of the local API, through the real program: tarelog
runs offscreen on a pseudo-terminal scale with --mqtt (Debian's mosquitto on a
free port, mosquitto_sub as the subscriber) and --http. Each ticket's last byte
is timed on the scale's side, its arrival where each receiver reads it. The
burst's 100 ms of silence is part of the figure. Prints figures; asserts nothing.
usage: outbox_latency.py TARELOG [READINGS] [GAP_MS]"""
import http.client
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import tty

tarelog = os.path.abspath(sys.argv[1])
count = int(sys.argv[2]) if len(sys.argv) > 2 else 50
gap = (int(sys.argv[3]) if len(sys.argv) > 3 else 300) / 1000.0
work = tempfile.mkdtemp(prefix="tarelog-outbox-bench-")


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wait_for(predicate, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.02)
    return predicate()


def listening(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
        return True
    except OSError:
        return False


def percentile(values, p):
    v = sorted(values)
    if not v:
        return float("nan")
    return v[min(len(v) - 1, int(round(p / 100.0 * (len(v) - 1))))]


arrived_mqtt = {}  # reading's first value -> monotonic time it arrived
arrived_sse = {}


def read_mqtt(pipe):
    for line in pipe:
        now = time.monotonic()
        topic, _, payload = line.partition(" ")
        if topic.endswith("/reading"):
            value = json.loads(payload)["values"].get("Net", "").strip()
            arrived_mqtt.setdefault(value, now)


def read_sse(port):
    connection = http.client.HTTPConnection("127.0.0.1", port)
    connection.request("GET", "/api/events")
    response = connection.getresponse()
    event = None
    while True:
        line = response.fp.readline()
        if not line:
            return
        now = time.monotonic()
        line = line.decode().rstrip("\n")
        if line.startswith("event:"):
            event = line[6:].strip()
        elif line.startswith("data:") and event == "reading":
            value = json.loads(line[5:])["values"].get("Net", "").strip()
            arrived_sse.setdefault(value, now)


broker_port, http_port = free_port(), free_port()
with open(os.path.join(work, "mosquitto.conf"), "w") as conf:
    conf.write("listener %d 127.0.0.1\nallow_anonymous true\n" % broker_port)
broker = subprocess.Popen(["mosquitto", "-c", os.path.join(work, "mosquitto.conf")],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
processes = [broker]
master = None
try:
    if not wait_for(lambda: listening(broker_port), 20):
        sys.exit("the broker never listened")
    subscriber = subprocess.Popen(["mosquitto_sub", "-p", str(broker_port), "-t", "bench/reading", "-v"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
    processes.append(subscriber)
    threading.Thread(target=read_mqtt, args=(subscriber.stdout,), daemon=True).start()
    os.makedirs(os.path.join(work, "config", "Tarelog"))
    with open(os.path.join(work, "config", "Tarelog", "Tarelog.ini"), "w") as ini:
        ini.write("[SET]\nLanguage=1033\nSkinLines=0\nAdvertUrl=\nLine0Name=Net\nLine0Type=1\nMqttTopic=bench\n")
    master, slave = os.openpty()
    tty.setraw(master)
    device = os.ttyname(slave)
    os.close(slave)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work)
    program = subprocess.Popen([tarelog, "--connect", device, "--http", str(http_port),
                                "--mqtt", "mqtt://127.0.0.1:%d" % broker_port],
                               cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(program)
    if not wait_for(lambda: listening(http_port), 30):
        sys.exit("the local API never listened")
    threading.Thread(target=read_sse, args=(http_port,), daemon=True).start()
    time.sleep(2.0)  # the way out connected, the event stream open

    written = {}
    for i in range(count):
        value = "%d.%02d" % (100 + i, i % 100)
        os.write(master, ("N: %s\r\n" % value).encode())
        written[value] = time.monotonic()
        time.sleep(gap)
    wait_for(lambda: len(arrived_mqtt) >= count and len(arrived_sse) >= count, 30)

    for name, arrived in (("mqtt", arrived_mqtt), ("sse", arrived_sse)):
        ms = [(arrived[v] - t) * 1000.0 for v, t in written.items() if v in arrived]
        print("%s: %d of %d readings, last byte -> %s: p50 %.1f ms, p99 %.1f ms, max %.1f ms"
              % (name, len(ms), count, "subscriber" if name == "mqtt" else "event", percentile(ms, 50),
                 percentile(ms, 99), max(ms) if ms else float("nan")))
        print("BENCH outbox_%s_received %d" % (name, len(ms)))
        print("BENCH outbox_%s_p50_ms %.1f" % (name, percentile(ms, 50)))
        print("BENCH outbox_%s_p99_ms %.1f" % (name, percentile(ms, 99)))
finally:
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
    if master is not None:
        os.close(master)
    shutil.rmtree(work, ignore_errors=True)
