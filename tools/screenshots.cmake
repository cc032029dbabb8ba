# SPDX-License-Identifier: GPL-3.0-or-later
add_executable(tarelog-screenshots ${CMAKE_CURRENT_SOURCE_DIR}/Screenshots.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/ScaleSimulator.h ${CMAKE_CURRENT_SOURCE_DIR}/ScaleSimulator.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/WeightStream.h ${CMAKE_CURRENT_SOURCE_DIR}/WeightStream.cpp)
target_link_libraries(tarelog-screenshots PRIVATE tarelog_gui)
