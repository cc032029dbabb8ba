# SPDX-License-Identifier: GPL-3.0-or-later
# tarelog-sim: the virtual scale (tools/ScaleSimulator, tools/sim_main.cpp).
add_executable(tarelog-sim
    ${CMAKE_CURRENT_LIST_DIR}/ScaleSimulator.h ${CMAKE_CURRENT_LIST_DIR}/ScaleSimulator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WeightStream.h ${CMAKE_CURRENT_LIST_DIR}/WeightStream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim_main.cpp
)
target_link_libraries(tarelog-sim PRIVATE tarelog_core)
