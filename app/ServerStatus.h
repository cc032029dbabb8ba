// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/ServerForwarder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The server's state as the main window's status line shows it. The time is
// the clock time when it is today, else date and time.

// The whole of it in one line: "Server: offline since 10:42, 12 readings waiting, 1 reading set aside".
QString ServerStatusText(const SServerState& state, const QDateTime& now = QDateTime::currentDateTime());
// Shorter forms for a narrow status line, the longest first; every one begins
// with the connection's state, which the shortest ("Server: offline") is no more than:
// "Server: offline since 10:42, 12 waiting, 1 set aside", "Server: offline since 10:42, 12 waiting", ...,
// "Server: offline, 12 waiting", ..., "Server: offline since 10:42", "Server: offline".
QStringList ServerStatusShortTexts(const SServerState& state,
                                   const QDateTime& now = QDateTime::currentDateTime());
// The field's tip: the whole text, then why the server is away or refuses, why
// readings were set aside, and under which name the server knows this station.
QString ServerStatusTip(const SServerState& state, const QDateTime& now = QDateTime::currentDateTime());
// The state asks for the operator's attention: readings are not reaching the server.
bool ServerStatusIsWarning(const SServerState& state);
