#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Try 3: start the program over a damaged database or settings file, in a
# read-only working folder, and end it with SIGTERM after a few seconds.
#   start-damaged.sh CASE      CASE: random | cut1k | cut2pages | folder | othertable | empty
#                                    | ini-garbage | ini-types | ini-intmin | ini-huge
#                                    | readonly | readonly-db
# A message box during start-up shows as "This plugin does not support
# propagateSizeHints()" on the offscreen platform.
source "$(dirname "$0")/common.sh"
case=$1 wait=${WAIT:-4}
t=$(fresh_dir "tarelog-$case")
w=$t/work ini=$t/cfg/Tarelog/Tarelog.ini
realdb() { # a readings file of several pages
    sqlite3 "$1" "CREATE TABLE SaveData(ID INTEGER PRIMARY KEY autoincrement, AddTime DATETIME, Line0Data VARCHAR(30),
        Line1Data VARCHAR(30), Line2Data VARCHAR(30), Line3Data VARCHAR(30), Line4Data VARCHAR(30),
        Line5Data VARCHAR(30), Line6Data VARCHAR(30), Line7Data VARCHAR(30), Line8Data VARCHAR(30),
        Line9Data VARCHAR(30), UserVar1 TEXT, UserVar2 TEXT, UserVar3 TEXT, UserVar4 TEXT, UserVar5 TEXT, remark TEXT);
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)
        INSERT INTO SaveData(AddTime, Line0Data) SELECT datetime('now', 'localtime'), printf('%040d', i) FROM n;"
}
wrap=()
case $case in
random) head -c 65536 /dev/urandom > "$w/Tarelog.db" ;;
cut1k) realdb "$t/whole.db" && head -c 1000 "$t/whole.db" > "$w/Tarelog.db" ;;
cut2pages) realdb "$t/whole.db" && head -c 8192 "$t/whole.db" > "$w/Tarelog.db" ;;
folder) mkdir "$w/Tarelog.db" ;;
othertable) sqlite3 "$w/Tarelog.db" 'create table SaveData(x)' ;;
empty) : > "$w/Tarelog.db" ;;
ini-garbage) { printf '[SET]\nAdvertUrl=\n'; head -c 4096 /dev/urandom; } > "$ini" ;;
ini-types) printf '[SET]\nAdvertUrl=\nSkinLines=abc\nRDataLines=-5\nLine3Type=99\nScaleComBaud=42\nScaleComPort=-7\nLanguage=abc\nScaleCodePage=12345\n' > "$ini" ;;
ini-intmin) printf '[SET]\nAdvertUrl=\nSkinLines=-2147483648\nRDataLines=-2147483648\nScaleComPort=2147483647\n' > "$ini" ;;
ini-huge) { printf '[SET]\nAdvertUrl=\nSkinLines=1\n[Junk]\n'; seq -f 'k%.0f=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' 400000; } > "$ini" ;;
readonly | readonly-db)
    # A read-only bind of the working folder in a mount namespace of its own (root only).
    mkdir -p "$t/src"
    [ "$case" = readonly-db ] && realdb "$t/src/Tarelog.db"
    wrap=(unshare -m bash -c "mount --bind $t/src $w && mount -o remount,bind,ro $w && cd $w && exec \"\$0\" \"\$@\"")
    ;;
*) echo "unknown case $case"; exit 2 ;;
esac
# A scale prints every 400 ms, so that a weighing meets whatever the window made of the files.
"$B/tools/tarelog-sim" --link "$t/x" --interval 400 > /dev/null 2>&1 &
sim=$!
sleep 0.3
( cd "$w" && XDG_CONFIG_HOME=$t/cfg QT_QPA_PLATFORM=offscreen exec "${wrap[@]}" "$B/app/tarelog" --connect "$t/x" ) \
    > "$t/app.out" 2>&1 &
APP=$!
sleep "$wait"
if kill -0 "$APP" 2>/dev/null; then
    echo "up after ${wait}s: $(ps -o stat=,%cpu= -p "$APP")"
    end_program TERM
else
    wait "$APP"
    echo "ENDED BY ITSELF, status $?"
fi
kill $sim
wait $sim 2>/dev/null
grep -v -e XDG_RUNTIME -e 'support raise' "$t/app.out"
for db in "$w/Tarelog.db" "$t/src/Tarelog.db"; do
    [ -f "$db" ] && echo "rows in $db: $(sqlite3 "$db" 'select count(*) from SaveData' 2>&1)"
done
echo "folder: $t"
