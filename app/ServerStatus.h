// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/ServerForwarder.h"

#include <QDateTime>
#include <QString>

// The server's state as the main window's status line shows it:
// "Server: connected", "Server: offline since 10:42, 12 readings waiting", …
// The time is the clock time when it is today, else date and time.
QString ServerStatusText(const SServerState& state, const QDateTime& now = QDateTime::currentDateTime());
// The state asks for the operator's attention: readings are not reaching the server.
bool ServerStatusIsWarning(const SServerState& state);
