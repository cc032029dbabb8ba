# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the robustness scripts: the build to try (B, default build-rob in the
# project root) and a fresh folder with a settings file that keeps the advert
# probe off the network.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
B=${B:-$root/build-rob}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
# fresh_dir PREFIX [SKIP]: prints a new folder holding cfg/Tarelog/Tarelog.ini and work/
fresh_dir() {
    local t
    t=$(mktemp -d "/tmp/$1.XXXX")
    mkdir -p "$t/cfg/Tarelog" "$t/work"
    printf '[SET]\nSkinLines=%s\nAdvertUrl=\n' "${2:-1}" > "$t/cfg/Tarelog/Tarelog.ini"
    echo "$t"
}
# start_program DIR ARGS...: tarelog offscreen in DIR/work with DIR/cfg; sets APP
start_program() {
    local t=$1
    shift
    ( cd "$t/work" && XDG_CONFIG_HOME=$t/cfg QT_QPA_PLATFORM=offscreen exec "$B/app/tarelog" "$@" ) \
        > "$t/app.out" 2>&1 &
    APP=$!
}
# cpu_ticks PID: user+system clock ticks so far
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# end_program SIGNAL: sends it, waits up to 3 s, reports how the program ended
end_program() {
    kill -"$1" "$APP"
    for _ in $(seq 30); do kill -0 "$APP" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$APP" 2>/dev/null; then
        echo "STILL UP 3 s after SIG$1"
        kill -KILL "$APP"
    fi
    wait "$APP"
    echo "exit status $?"
}
