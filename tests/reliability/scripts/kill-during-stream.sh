#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Try 2: the program is killed (SIGKILL) while weighings stream in. The database
# must pass its integrity check and hold every committed weighing, whole and in
# order (the last one may be missing if its commit had not run yet).
#   kill-during-stream.sh [KILL_AFTER_S] [FORMAT] [INTERVAL_MS]   (default 5 ticket 300)
source "$(dirname "$0")/common.sh"
killAfter=${1:-5} format=${2:-ticket} interval=${3:-300}
skip=1
[ "$format" = ticket ] || skip=0
t=$(fresh_dir tarelog-kill "$skip")
"$B/tools/tarelog-sim" --link "$t/x" --format "$format" --interval "$interval" --log "$t/sim.log" \
    > /dev/null 2>&1 &
sim=$!
sleep 0.2
start_program "$t" --connect "$t/x"
sleep "$killAfter"
kill -KILL "$APP"
cp "$t/sim.log" "$t/sim-at-kill.log"
wait "$APP" 2>/dev/null
kill -TERM $sim
wait $sim
python3 "$here/compare_readings.py" "$format" "$t/sim-at-kill.log" "$t/work/Tarelog.db"
echo "compare: $? (0: every committed weighing is there)   folder: $t"
