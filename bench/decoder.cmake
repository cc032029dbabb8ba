# SPDX-License-Identifier: GPL-3.0-or-later
add_executable(bench_decoder ${CMAKE_CURRENT_SOURCE_DIR}/decoder_bench.cpp)
target_link_libraries(bench_decoder PRIVATE tarelog_core)
