# SPDX-License-Identifier: GPL-3.0-or-later
# The settings dialog is a window: it lives in the GUI library.
target_sources(tarelog_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TarelogSetDlg.h ${CMAKE_CURRENT_LIST_DIR}/TarelogSetDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PrintoutPane.h ${CMAKE_CURRENT_LIST_DIR}/PrintoutPane.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColumnWidthMemory.h ${CMAKE_CURRENT_LIST_DIR}/ColumnWidthMemory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServerSetDlg.h ${CMAKE_CURRENT_LIST_DIR}/ServerSetDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IntegrationSetDlg.h ${CMAKE_CURRENT_LIST_DIR}/IntegrationSetDlg.cpp
)
