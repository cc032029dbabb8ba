// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Command and control identifiers the windows share; tests find controls by them.
namespace Cmd {
inline constexpr int kConnect = 32771;
inline constexpr int kSettings = 32772;
inline constexpr int kRecords = 32774;
inline constexpr int kLanguageMenu = 32781;
inline constexpr int kLangSimplified = 32782;
inline constexpr int kLangTraditional = 32783;
inline constexpr int kLangEnglish = 32784;
inline constexpr int kAbout = 16;
inline constexpr int kRequest = 32790; // asks the scale for its weight

inline constexpr int kExport = 40005;
inline constexpr int kDelete = 40004;
inline constexpr int kRefresh = 40014;
inline constexpr int kExit = 40019;
// The records browser's integrity menu: check the file, a reading's history.
inline constexpr int kIntegrity = 40020;
inline constexpr int kVerify = 40021;
inline constexpr int kHistory = 40022;
} // namespace Cmd

namespace Ctl {
inline constexpr int kMainList = 1000;
inline constexpr int kParamField0 = 1010; // 1010..1012
inline constexpr int kParamLabel0 = 1015; // 1015..1017
inline constexpr int kAdvert = 101;
} // namespace Ctl

// The message the records browser sends its parent after deleting rows:
// the main window reloads today's list.
inline constexpr int kReloadTodayMessage = 0x0400 + 100;
