# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks of the whole program, offscreen: the main window and the records browser.
# bench_latency: last byte of a printout on a pty to its row in the main list (p50/p99).
add_executable(bench_latency ${CMAKE_CURRENT_LIST_DIR}/latency_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchUtil.h
    ${CMAKE_SOURCE_DIR}/tools/ScaleSimulator.h ${CMAKE_SOURCE_DIR}/tools/ScaleSimulator.cpp)
target_link_libraries(bench_latency PRIVATE tarelog_gui)
# bench_idle: CPU of the connected, silent main window, with or without the advert probe.
add_executable(bench_idle ${CMAKE_CURRENT_LIST_DIR}/idle_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchUtil.h)
target_link_libraries(bench_idle PRIVATE tarelog_gui)
# bench_browser: the records browser over 1,000,000 readings beside the sqlite3 shell,
# and the main window's list of today.
add_executable(bench_browser ${CMAKE_CURRENT_LIST_DIR}/browser_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchUtil.h)
target_link_libraries(bench_browser PRIVATE tarelog_gui)
# bench_stream: a scale streaming 50 samples a second in stable-load mode: CPU, memory, rule -> row.
add_executable(bench_stream ${CMAKE_CURRENT_LIST_DIR}/stream_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchUtil.h
    ${CMAKE_SOURCE_DIR}/tools/WeightStream.h ${CMAKE_SOURCE_DIR}/tools/WeightStream.cpp)
target_link_libraries(bench_stream PRIVATE tarelog_gui)
# bench_filling: a lot of 100,000 readings: its statistics, the Statistics window and its charts, the live check.
add_executable(bench_filling ${CMAKE_CURRENT_LIST_DIR}/filling_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchUtil.h)
target_link_libraries(bench_filling PRIVATE tarelog_gui)
