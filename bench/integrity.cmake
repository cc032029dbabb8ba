# SPDX-License-Identifier: GPL-3.0-or-later
# bench_integrity: a reading stored sealed against unsealed, sealing 1,000,000 older
# readings on first open, and verify over them.
add_executable(bench_integrity ${CMAKE_CURRENT_LIST_DIR}/integrity_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchUtil.h)
target_link_libraries(bench_integrity PRIVATE tarelog_core)
