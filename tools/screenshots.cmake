add_executable(tarelog-screenshots ${CMAKE_CURRENT_SOURCE_DIR}/Screenshots.cpp)
target_link_libraries(tarelog-screenshots PRIVATE tarelog_gui)
