# bench_export: 65,534 rows x 12 columns written to an .xls file; prints seconds and size.
add_executable(bench_export ${CMAKE_CURRENT_LIST_DIR}/export_bench.cpp)
target_link_libraries(bench_export PRIVATE tarelog_core)
