# SPDX-License-Identifier: GPL-3.0-or-later
# bench_serial: idle CPU of an open port and burst-to-delivery latency, on a pty.
add_executable(bench_serial ${CMAKE_CURRENT_LIST_DIR}/serial_bench.cpp)
target_link_libraries(bench_serial PRIVATE tarelog_core)
# bench_reopen: a device node that comes back -> the port open again.
add_executable(bench_reopen ${CMAKE_CURRENT_LIST_DIR}/reopen_bench.cpp)
target_link_libraries(bench_reopen PRIVATE tarelog_core)
# bench_journal: the journal of readings not yet stored: append, replay, and a reading through it.
add_executable(bench_journal ${CMAKE_CURRENT_LIST_DIR}/journal_bench.cpp)
target_link_libraries(bench_journal PRIVATE tarelog_core)
