# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks of the server behind the local file, each against a throw-away
# PostgreSQL cluster of its own (tests/store/PgTestCluster.h).
# bench_forward: stations storing readings at a steady rate, forward delay p50/p99.
add_executable(bench_forward ${CMAKE_CURRENT_LIST_DIR}/forward_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchUtil.h)
target_link_libraries(bench_forward PRIVATE tarelog_core)
# bench_server_browser: the records browser over the server's readings beside psql.
add_executable(bench_server_browser ${CMAKE_CURRENT_LIST_DIR}/server_browser_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchUtil.h)
target_link_libraries(bench_server_browser PRIVATE tarelog_gui)
# bench_resume: a station offline for a day (86,400 readings) comes back; time until the server holds them all.
add_executable(bench_resume ${CMAKE_CURRENT_LIST_DIR}/resume_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchUtil.h)
target_link_libraries(bench_resume PRIVATE tarelog_core)
