// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "outbox/Outbox.h"

#include <QDateTime>
#include <QStringList>

// A way out's state as the status line shows it, in the same forms as the
// server's: "MQTT: offline since 10:42, 4 waiting" down to "MQTT: offline".
QString OutboxStatusText(const COutbox::SWayState& state,
                         const QDateTime& now = QDateTime::currentDateTime());
QStringList OutboxStatusShortTexts(const COutbox::SWayState& state,
                                   const QDateTime& now = QDateTime::currentDateTime());
QString OutboxStatusTip(const COutbox::SWayState& state, const QDateTime& now = QDateTime::currentDateTime());
bool OutboxStatusIsWarning(const COutbox::SWayState& state);
