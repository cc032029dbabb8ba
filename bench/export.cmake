# SPDX-License-Identifier: GPL-3.0-or-later
# bench_export: ROWS x 12 columns exported to .xls, .xlsx or .csv; prints seconds and memory.
add_executable(bench_export ${CMAKE_CURRENT_LIST_DIR}/export_bench.cpp)
target_link_libraries(bench_export PRIVATE tarelog_core)
