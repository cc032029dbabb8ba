# SPDX-License-Identifier: GPL-3.0-or-later
# bench_outbox: a day's readings (86,400) held back by a broker outage, delivered
# once the broker is back (Debian's mosquitto on a free port).
add_executable(bench_outbox ${CMAKE_CURRENT_LIST_DIR}/outbox_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchUtil.h)
target_link_libraries(bench_outbox PRIVATE tarelog_outbox PkgConfig::MOSQUITTO)
# bench/outbox_latency.py (run by run_all.sh with the program): last byte -> MQTT
# subscriber and -> Server-Sent Events client, through the real program.
