# SPDX-License-Identifier: GPL-3.0-or-later
# bench_serial: idle CPU of an open port and burst-to-delivery latency, on a pty.
add_executable(bench_serial ${CMAKE_CURRENT_LIST_DIR}/serial_bench.cpp)
target_link_libraries(bench_serial PRIVATE tarelog_core)
