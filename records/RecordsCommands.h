// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The records browser's toolbar commands; tests find its buttons by them.
namespace Cmd {
inline constexpr int kExport = 40005;
inline constexpr int kDelete = 40004;
inline constexpr int kRefresh = 40014;
inline constexpr int kExit = 40019;
// The integrity menu: check the file, a reading's history.
inline constexpr int kIntegrity = 40020;
inline constexpr int kVerify = 40021;
inline constexpr int kHistory = 40022;
} // namespace Cmd
