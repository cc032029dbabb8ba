#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks in a Release tree (build-bench/), runs every one of them
# and prints one table: benchmark | figure | aim | verdict.
#
#   bash bench/run_all.sh [--no-build]
#
# Each benchmark's full output goes to build-bench/bench-logs/<name>.txt; the
# table is also written to build-bench/bench-logs/table.md. Figures are read from
# the "BENCH key value" lines the benchmarks print. Takes four to five minutes.
# A verdict is "met" when the wall time meets the aim, "met on CPU" when only the
# CPU time does (a loaded machine), "missed" otherwise; nothing here fails a build.

set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
logs="$build/bench-logs"
jobs=${BENCH_JOBS:-2}

if [[ "${1:-}" != "--no-build" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null || exit 1
    ninja -C "$build" -j"$jobs" bench_decoder bench_serial bench_reopen bench_journal bench_list bench_export \
        bench_latency bench_idle bench_browser bench_forward bench_resume bench_server_browser bench_stream bench_integrity \
        bench_outbox bench_filling tarelog || exit 1
fi
mkdir -p "$logs"
export QT_QPA_PLATFORM=offscreen

declare -A F=()   # figure key -> value
declare -A RC=()  # benchmark -> exit status

loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
load_start=$(loadavg)
started=$(date -u '+%Y-%m-%d %H:%M UTC')
t0=$SECONDS

# run NAME ARGS...: runs build-bench/bench/NAME, keeps its output, collects its figures
# (RUN_TAG names the log of a second run, KEY_PREFIX goes before its figures' keys).
run() {
    local name=$1
    shift
    local log="$logs/$name${RUN_TAG:-}.txt"
    echo ">> $name $* (load $(loadavg))" >&2
    "$build/bench/$name" "$@" >"$log" 2>&1
    local rc=$?
    RC[$name${RUN_TAG:-}]=$rc
    ((rc == 0)) || echo "   $name exited with $rc, see $log" >&2
    while read -r tag key value; do
        [[ "$tag" == BENCH ]] && F[${KEY_PREFIX:-}$key]=$value
    done <"$log"
}

# run_script NAME SCRIPT ARGS...: the same for a script of bench/ (Debian's python3).
run_script() {
    local name=$1 script=$2
    shift 2
    local log="$logs/$name.txt"
    echo ">> $name $* (load $(loadavg))" >&2
    /usr/bin/python3 "$root/bench/$script" "$@" >"$log" 2>&1
    local rc=$?
    RC[$name]=$rc
    ((rc == 0)) || echo "   $name exited with $rc, see $log" >&2
    while read -r tag key value; do
        [[ "$tag" == BENCH ]] && F[$key]=$value
    done <"$log"
}

# The decoder prints its rate per CPU second in words only.
decoder_cpu_rate() {
    sed -n 's/.* \([0-9.][0-9.]*\) MB\/s per CPU second.*/\1/p' "$logs/bench_decoder.txt" | head -1
}

run bench_decoder 200
[[ -z "${F[decoder_mb_per_cpu_s]:-}" ]] && F[decoder_mb_per_cpu_s]=$(decoder_cpu_rate)
run bench_serial 10 50
run bench_latency 50 300
# The same with the window's thread blocked 1.5 s out of every 2, and with another
# program writing and syncing on the same disk.
RUN_TAG=_busy KEY_PREFIX=busy_ run bench_latency 50 300 busy-window
RUN_TAG=_disk KEY_PREFIX=disk_ run bench_latency 50 300 disk-load
# A printer that paces its lines: 2,400 baud, a 60 ms pause inside each ticket.
RUN_TAG=_paced KEY_PREFIX=paced_ run bench_latency 50 300 paced
# The journal of readings not yet stored, and a device that comes back.
run bench_journal 200 2000 20
run bench_reopen 20
# A scale that streams its weight, 50 samples a second for a minute, in stable-load mode.
run bench_stream 50 60
# The same with the database and settings on tmpfs: what the disk's syncs add.
TMPDIR=/dev/shm RUN_TAG=_tmpfs KEY_PREFIX=tmpfs_ run bench_latency 50 300
run bench_idle 10
RUN_TAG=_probe run bench_idle 10 probe
RUN_TAG=_waiting run bench_idle 30 waiting
run bench_browser 1000000 10000
run bench_export
KEY_PREFIX=xlsx_ RUN_TAG=_xlsx run bench_export 65534 xlsx
KEY_PREFIX=csv_ RUN_TAG=_csv run bench_export 65534 csv
KEY_PREFIX=xlsx1m_ RUN_TAG=_xlsx_1m run bench_export 1000000 xlsx
KEY_PREFIX=csv1m_ RUN_TAG=_csv_1m run bench_export 1000000 csv
run bench_list 1000000
run bench_forward 8 10 60
run bench_resume 86400
run bench_server_browser 1000000
run bench_integrity 1000000 500
# Readings for other systems: the real program with --mqtt and --http; a day's catch-up.
run_script outbox_latency outbox_latency.py "$build/app/tarelog" 50 300
run bench_outbox 86400
run bench_filling 100000

load_end=$(loadavg)
elapsed=$((SECONDS - t0))

# f KEY [DECIMALS]: a figure, or "n/a" when the benchmark did not print it.
f() {
    local v=${F[$1]:-}
    [[ -z "$v" ]] && { echo "n/a"; return; }
    printf "%.${2:-2}f" "$v"
}
# lt A B: A < B (both numbers).
lt() { [[ -n "$1" && -n "$2" ]] && awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
# verdict WALL CPU LIMIT: time-like figures, below LIMIT.
verdict() {
    if lt "$1" "$3"; then echo "met"
    elif lt "$2" "$3"; then echo "met on CPU"
    elif [[ -z "$1" ]]; then echo "not measured"
    else echo "missed"; fi
}
below() {
    if [[ -z "$1" ]]; then echo "not measured"
    elif lt "$1" "$2"; then echo "met"
    else echo "missed"; fi
}
above() {
    if [[ -z "$1" ]]; then echo "not measured"
    elif lt "$2" "$1"; then echo "met"
    else echo "missed"; fi
}
decoder_verdict() {
    if lt 100 "${F[decoder_mb_per_s]:-}"; then echo "met"
    elif lt 100 "${F[decoder_mb_per_cpu_s]:-}"; then echo "met on CPU"
    elif [[ -z "${F[decoder_mb_per_s]:-}" ]]; then echo "not measured"
    else echo "missed"; fi
}
wallcpu() { echo "$(f "$1_wall_s") s wall, $(f "$1_cpu_s") s CPU"; }

browser_rows=${F[browser_rows]:-0}
table=$(
    echo "| Benchmark | Figure | Aim | Verdict |"
    echo "|---|---|---|---|"
    echo "| Decoder throughput, one core (\`bench_decoder\`) | $(f decoder_mb_per_s 0) MB/s wall, $(f decoder_mb_per_cpu_s 0) MB per CPU second | ≥ 100 MB/s | $(decoder_verdict) |"
    echo "| Serial port: last byte → chunk delivered, pty, 50 bursts (\`bench_serial\`) | p50 $(f serial_chunk_p50_ms 1) ms, p99 $(f serial_chunk_p99_ms 1) ms | 50 ms silence gap by design | — |"
    echo "| Serial port open, silent line: CPU (\`bench_serial\`) | $(f serial_idle_cpu_ms_per_s 3) ms CPU per s | no busy polling (< 1 ms/s) | $(below "${F[serial_idle_cpu_ms_per_s]:-}" 1) |"
    echo "| Main window: last byte → row in the database, pty, $(f latency_rows 0)/$(f latency_bursts 0) bursts (\`bench_latency\`) | p50 $(f latency_p50_ms 1) ms, p99 $(f latency_p99_ms 1) ms, max $(f latency_max_ms 1) ms | p99 < 120 ms (100 ms of silence by design) | $(below "${F[latency_p99_ms]:-}" 120) |"
    echo "| … of which: chunk → burst ended; burst ended → row in the database; last byte → row in the list | p50 $(f latency_timer_p50_ms 1) / p99 $(f latency_timer_p99_ms 1) ms; p50 $(f latency_commit_p50_ms 1) / p99 $(f latency_commit_p99_ms 1) ms; p50 $(f latency_list_p50_ms 1) / p99 $(f latency_list_p99_ms 1) ms | 100 ms; —; — | — |"
    echo "| Main window: the same with the window's thread blocked 1.5 s of every 2 (\`bench_latency 50 300 busy-window\`) | p50 $(f busy_latency_p50_ms 1) ms, p99 $(f busy_latency_p99_ms 1) ms, rows $(f busy_latency_rows 0)/$(f busy_latency_bursts 0) | p99 < 120 ms | $(below "${F[busy_latency_p99_ms]:-}" 120) |"
    echo "| Main window: the same while another program writes and syncs on the disk (\`… disk-load\`) | p50 $(f disk_latency_p50_ms 1) ms, p99 $(f disk_latency_p99_ms 1) ms, rows $(f disk_latency_rows 0)/$(f disk_latency_bursts 0) | p99 < 120 ms | $(below "${F[disk_latency_p99_ms]:-}" 120) |"
    echo "| Main window: the same from a printer that paces its lines, 2,400 baud, 60 ms pause inside each ticket (\`… paced\`) | p50 $(f paced_latency_p50_ms 1) ms, p99 $(f paced_latency_p99_ms 1) ms, rows $(f paced_latency_rows 0)/$(f paced_latency_bursts 0) | p99 < 120 ms, one row per ticket | $(below "${F[paced_latency_p99_ms]:-}" 120) |"
    echo "| Journal of readings not yet stored: one reading appended and synced (\`bench_journal\`) | p50 $(f journal_append_p50_ms 2) ms, p99 $(f journal_append_p99_ms 2) ms | paid only when the database refuses | — |"
    echo "| … a start that stores 2,000 kept readings | $(f journal_replay_ms_per_reading 2) ms per reading | — | — |"
    echo "| … last line → row when the file is held at the reading's end and let go at once | p50 $(f journal_through_p50_ms 1) ms, p99 $(f journal_through_p99_ms 1) ms | 100 ms + sync + first retry (250 ms) | — |"
    echo "| A reading stored sealed, own synced transaction (\`bench_integrity\`) | p50 $(f insert_sealed_p50_us 0) µs, p99 $(f insert_sealed_p99_us 0) µs (unsealed p50 $(f insert_unsealed_p50_us 0), p99 $(f insert_unsealed_p99_us 0) µs); the seal's own work $(f insert_sealed_bulk_us 1) − $(f insert_unsealed_bulk_us 1) µs | within the latency aim above | — |"
    echo "| Sealing 1,000,000 older readings on first open | $(f seal_older_s 2) s wall, $(f seal_older_cpu_s 2) s CPU | < 10 s, with progress | $(verdict "${F[seal_older_s]:-}" "${F[seal_older_cpu_s]:-}" 10) |"
    echo "| \`tarelog verify\` over 1,000,000 readings | $(f verify_s 2) s wall, $(f verify_cpu_s 2) s CPU | < 5 s | $(verdict "${F[verify_s]:-}" "${F[verify_cpu_s]:-}" 5) |"
    echo "| A device node comes back → the port open again (\`bench_reopen\`) | p50 $(f reopen_p50_ms 1) ms, p99 $(f reopen_p99_ms 1) ms | < 200 ms | $(below "${F[reopen_p99_ms]:-}" 200) |"
    echo "| A scale streaming 50 samples a second for 60 s, stable-load mode (\`bench_stream 50 60\`) | $(f stream_cpu_ms_per_s 1) ms CPU per s; VmRSS $(f stream_rss_start_mb 1) → $(f stream_rss_end_mb 1) MB; $(f stream_rows 0) rows for $(f stream_loads 0) loads | near idle, flat memory | $(below "${F[stream_cpu_ms_per_s]:-}" 20) |"
    echo "| … the sample that completes the stable rule → its row | p50 $(f stream_p50_ms 1) ms, p99 $(f stream_p99_ms 1) ms | — | — |"
    echo "| Main window: the same with the working directory on tmpfs (no disk syncs) | p50 $(f tmpfs_latency_p50_ms 1) ms, p99 $(f tmpfs_latency_p99_ms 1) ms; burst ended → row p99 $(f tmpfs_latency_commit_p99_ms 1) ms | diagnostic | — |"
    echo "| Main window connected, silent, advert probe off, 10 s (\`bench_idle\`) | $(f idle_cpu_ms_per_s 3) ms CPU per s, $(f idle_switches_per_s 1) context switches/s | no busy polling (< 1 ms/s) | $(below "${F[idle_cpu_ms_per_s]:-}" 1) |"
    echo "| Same with the advert probe on, 127.0.0.1:9 refused (\`bench_idle … probe\`) | $(f idle_probe_cpu_ms_per_s 3) ms CPU per s, $(f idle_probe_switches_per_s 1) context switches/s | nothing noticeable (< 1 ms/s) | $(below "${F[idle_probe_cpu_ms_per_s]:-}" 1) |"
    echo "| Main window waiting for a device that went away, 30 s (\`bench_idle … waiting\`) | $(f idle_waiting_cpu_ms_per_s 3) ms CPU per s, $(f idle_waiting_switches_per_s 1) context switches/s | woken by the device's folder, a look twice a second besides (< 1 ms/s) | $(below "${F[idle_waiting_cpu_ms_per_s]:-}" 1) |"
    echo "| Store alone: the browser's search, rows read and dropped (\`bench_browser\`) | $(wallcpu store_search) | reference | — |"
    echo "| sqlite3 shell: the statement the store ran, output to /dev/null | $(wallcpu sqlite3) | reference | — |"
    echo "| Store alone, diagnostic: the same rows through the AddTime index, then sorted by ID | $(wallcpu store_index_plan) | reference | — |"
    echo "| Store alone, diagnostic: the same rows in table order (index kept out) | $(wallcpu store_table_order) | reference | — |"
    echo "| Records browser: open over $(f browser_rows 0) rows, 13 columns, until all rows are in the list (\`bench_browser\`) | $(wallcpu browser_construct) | — | — |"
    echo "| Records browser: first rows on screen | $(f browser_first_rows_ms 1) ms | < 150 ms | $(below "${F[browser_first_rows_ms]:-}" 150) |"
    echo "| Records browser: all rows ÷ sqlite3 shell, side by side | $(f browser_vs_sqlite3_wall 2)× wall, $(f browser_vs_sqlite3_cpu 2)× CPU | ≤ 1.1× | $(verdict "${F[browser_vs_sqlite3_wall]:-}" "${F[browser_vs_sqlite3_cpu]:-}" 1.1) |"
    echo "| Window thread's longest stall: browser opening over $(f browser_rows 0) rows | $(f browser_open_stall_ms 1) ms | < 50 ms | $(below "${F[browser_open_stall_ms]:-}" 50) |"
    echo "| … deleting 10,000 readings (and the search after it) | $(f browser_delete_stall_ms 1) ms | < 50 ms | $(below "${F[browser_delete_stall_ms]:-}" 50) |"
    echo "| … exporting 65,534 rows to .xls | $(f browser_export_stall_ms 1) ms | < 50 ms | $(below "${F[browser_export_stall_ms]:-}" 50) |"
    echo "| Records browser: resident memory after opening (VmRSS) | $(f browser_rss_mb 0) MB | < 300 MB | $(below "${F[browser_rss_mb]:-}" 300) |"
    echo "| Records browser: first paint after opening | $(wallcpu browser_show) | — | — |"
    echo "| Records browser: sort by a text column (Goods) | $(wallcpu browser_sort_text) | < 2 s | $(verdict "${F[browser_sort_text_wall_s]:-}" "${F[browser_sort_text_cpu_s]:-}" 2) |"
    echo "| Records browser: sort by the number column | $(wallcpu browser_sort_int) | < 2 s | $(verdict "${F[browser_sort_int_wall_s]:-}" "${F[browser_sort_int_cpu_s]:-}" 2) |"
    echo "| Main window: FillTodayList, $(f main_rows 0) rows of today, 13 columns (\`bench_browser\`) | $(wallcpu main_fill) | none set | — |"
    echo "| Export 65,534 rows × 12 columns to .xls (\`bench_export\`) | $(f export_total_s 3) s wall, $(f export_cpu_s 3) s CPU | < 2 s | $(verdict "${F[export_total_s]:-}" "${F[export_cpu_s]:-}" 2) |"
    echo "| Export 65,534 rows × 12 columns to .xlsx (\`bench_export 65534 xlsx\`) | $(f xlsx_export_total_s 3) s wall, $(f xlsx_export_cpu_s 3) s CPU | none set | — |"
    echo "| Export 65,534 rows × 12 columns to .csv (\`bench_export 65534 csv\`) | $(f csv_export_total_s 3) s wall, $(f csv_export_cpu_s 3) s CPU | none set | — |"
    echo "| Export 1,000,000 rows × 12 columns to .xlsx (\`bench_export 1000000 xlsx\`) | $(f xlsx1m_export_total_s 3) s wall, $(f xlsx1m_export_cpu_s 3) s CPU | < 6 s | $(verdict "${F[xlsx1m_export_total_s]:-}" "${F[xlsx1m_export_cpu_s]:-}" 6) |"
    echo "| … its peak resident memory over the list's (list $(f xlsx1m_export_list_rss_mb 0) MB) | $(f xlsx1m_export_growth_mb 1) MB | < 100 MB | $(below "${F[xlsx1m_export_growth_mb]:-}" 100) |"
    echo "| Export 1,000,000 rows × 12 columns to .csv (\`bench_export 1000000 csv\`) | $(f csv1m_export_total_s 3) s wall, $(f csv1m_export_cpu_s 3) s CPU | < 1 s | $(verdict "${F[csv1m_export_total_s]:-}" "${F[csv1m_export_cpu_s]:-}" 1) |"
    echo "| … its peak resident memory over the list's (list $(f csv1m_export_list_rss_mb 0) MB) | $(f csv1m_export_growth_mb 1) MB | < 100 MB | $(below "${F[csv1m_export_growth_mb]:-}" 100) |"
    echo "| List control: bulk fill 1,000,000 rows × 13 (\`bench_list\`) | $(wallcpu list_fill), VmRSS $(f list_fill_rss_mb 0) MB | — | — |"
    echo "| List control: show and paint 1,000,000 rows | $(wallcpu list_show) | — | — |"
    echo "| List control: sort 1,000,000 rows by a text column | $(wallcpu list_sort_text) | < 2 s | $(verdict "${F[list_sort_text_wall_s]:-}" "${F[list_sort_text_cpu_s]:-}" 2) |"
    echo "| List control: sort 1,000,000 rows by an integer column | $(wallcpu list_sort_int) | < 2 s | $(verdict "${F[list_sort_int_wall_s]:-}" "${F[list_sort_int_cpu_s]:-}" 2) |"
    echo "| Several stations: $(f forward_stations 0) stations × 10 readings/s for 60 s, server syncs on (\`bench_forward\`) | $(f forward_rows_on_server 0) of $(f forward_readings 0) readings on the server, each once; forward delay p50 $(f forward_p50_ms 1) ms, p99 $(f forward_p99_ms 1) ms, max $(f forward_max_ms 1) ms; $(f forward_cpu_s 2) s CPU | p99 < 1 s | $(below "${F[forward_p99_ms]:-}" 1000) |"
    echo "| A station back after a day offline: $(f resume_readings 0) readings waiting, server syncs on (\`bench_resume\`) | $(f resume_rows_on_server 0) on the server, each once, in $(f resume_s 1) s ($(f resume_per_s 0) readings/s); $(f resume_cpu_s 2) s CPU | — | — |"
    echo "| Store alone: the server search over $(f server_browser_rows 0) rows, rows read and dropped (\`bench_server_browser\`) | $(wallcpu server_store_search) | reference | — |"
    echo "| psql: the same statement, output to /dev/null | $(wallcpu psql) (psql's own CPU) | reference | — |"
    echo "| Records browser, All stations over $(f server_browser_rows 0) server rows, 14 columns: first rows on screen | $(f server_browser_first_ms 0) ms | — | — |"
    echo "| … all rows in the list | $(wallcpu server_browser_all), VmRSS $(f server_browser_rss_mb 0) MB, window stalled at most $(f server_browser_stall_ms 0) ms | — | — |"
    echo "| Readings for other systems: last byte → message at an MQTT subscriber, the real program, $(f outbox_mqtt_received 0)/50 readings (\`bench/outbox_latency.py\`) | p50 $(f outbox_mqtt_p50_ms 1) ms, p99 $(f outbox_mqtt_p99_ms 1) ms | p99 < 250 ms (100 ms of silence by design) | $(below "${F[outbox_mqtt_p99_ms]:-}" 250) |"
    echo "| … last byte → \`reading\` event at a Server-Sent Events client of the local API, $(f outbox_sse_received 0)/50 | p50 $(f outbox_sse_p50_ms 1) ms, p99 $(f outbox_sse_p99_ms 1) ms | p99 < 250 ms | $(below "${F[outbox_sse_p99_ms]:-}" 250) |"
    echo "| A day's readings (86,400) held back by a broker outage, the broker back → all at the subscriber (\`bench_outbox\`) | $(f outbox_catchup_received 0) readings in $(f outbox_catchup_s 1) s wall, $(f outbox_catchup_cpu_s 1) s CPU | — | — |"
    echo "| … all rows ÷ psql | $(f server_browser_vs_psql_wall 2)× wall | ≤ 1.2× | $(below "${F[server_browser_vs_psql_wall]:-}" 1.2) |"
    echo "| Filling control: a lot of $(f filling_readings 0) readings read and its statistics worked out (\`bench_filling\`) | $(wallcpu filling_load) | — | — |"
    echo "| … the Statistics window opened over it, figures and run chart painted | $(wallcpu filling_open) | — | — |"
    echo "| … its charts drawn again: run chart; histogram; X̄/s | $(f filling_draw0_cpu_s 3) s; $(f filling_draw1_cpu_s 3) s; $(f filling_draw2_cpu_s 3) s CPU | — | — |"
    echo "| … the Statistics window opened over 10,000 readings | $(wallcpu filling_open_small) | well under 1 s | $(verdict "${F[filling_open_small_wall_s]:-}" "${F[filling_open_small_cpu_s]:-}" 1) |"
    echo "| … the live check per reading: main window; Statistics window over the big lot | $(f filling_live_us 0) µs; $(f filling_window_us 0) µs CPU | — | — |"
)

failed=""
for name in "${!RC[@]}"; do
    ((RC[$name] == 0)) || failed+=" $name(${RC[$name]})"
done

{
    echo "Machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1)," \
        "$(free -g | awk '/^Mem:/ { print $2 " GB" }') memory"
    echo "Run: $started, ${elapsed} s; load average (1/5/15 min) $load_start at the start, $load_end at the end"
    echo
    echo "$table"
    [[ -n "$failed" ]] && echo && echo "Exited with an error:$failed (logs in $logs)"
    if [[ "$browser_rows" != 1000000 ]]; then echo && echo "Note: the browser showed $browser_rows rows."; fi
} | tee "$logs/table.md"
