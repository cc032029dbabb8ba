# SPDX-License-Identifier: GPL-3.0-or-later
# The connect panel is a window: it lives in the GUI library.
target_sources(tarelog_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ConnectDlg.h ${CMAKE_CURRENT_LIST_DIR}/ConnectDlg.cpp
)
