// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/RecordsCommands.h" // the records browser's commands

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
} // namespace Cmd

namespace Ctl {
inline constexpr int kMainList = 1000;
inline constexpr int kParamField0 = 1010; // 1010..1012
inline constexpr int kParamLabel0 = 1015; // 1015..1017
inline constexpr int kAdvert = 101;
} // namespace Ctl
