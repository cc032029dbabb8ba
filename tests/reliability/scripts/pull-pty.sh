#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Try 1: the virtual scale is killed (SIGKILL) in the middle of a weighing. The
# program must stay up, use no CPU, and end cleanly on SIGTERM.
#   pull-pty.sh [BAUD] [INTERVAL_MS] [KILL_AFTER_S]   (default 1200 1500 5.9: mid-way
#   through the fourth ticket)
source "$(dirname "$0")/common.sh"
baud=${1:-1200} interval=${2:-1500} killAfter=${3:-5.9}
t=$(fresh_dir tarelog-pull)
"$B/tools/tarelog-sim" --link "$t/x" --baud "$baud" --interval "$interval" --log "$t/sim.log" > /dev/null 2>&1 &
sim=$!
sleep 0.5
start_program "$t" --connect "$t/x"
sleep "$killAfter"
kill -KILL $sim
wait $sim 2>/dev/null
echo "scale killed after $(wc -c < "$t/sim.log") bytes of whole weighings"
sleep 3
echo "program: $(ps -o stat=,nlwp= -p "$APP") (state, threads)"
t0=$(cpu_ticks "$APP"); sleep 5; t1=$(cpu_ticks "$APP")
echo "CPU ticks in the 5 s after: $((t1 - t0))"
end_program TERM
grep -v -e XDG_RUNTIME -e 'support raise' "$t/app.out"
sqlite3 "$t/work/Tarelog.db" 'select ID, AddTime, Line0Data, Line1Data, Line2Data, Line3Data, Line4Data from SaveData'
echo "folder: $t"
