// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Writes a compound (OLE2) file at path holding one stream, named streamName.
// The file appears only when everything was written: the container is built
// beside it and renamed into place, so a failure leaves an existing file as it
// was. On failure returns false and, when error is given, the reason.
bool WriteCompoundFile(const QString& path, const QString& streamName, const QByteArray& stream,
                       QString* error);
