// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QString;
class QWidget;

// Seals the readings of a file that has never been sealed (SealOlderReadings)
// on a thread of its own with a connection of its own, while a progress dialog
// shows how far it is: a million readings take seconds. Returns the engine's
// result code; *sealed gets how many were sealed.
int SealOlderReadingsShown(QWidget* parent, const QString& fileName, int legacyCodePage,
                           qint64* sealed = nullptr);
