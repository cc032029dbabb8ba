// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The command that asks a scale for its weight, as the operator writes it in
// the settings: printable text with C-style escapes for the control bytes a
// scale expects, such as "SI\r\n" or "\x1BP". The port writes the bytes.
struct SRequestCommand
{
    QByteArray bytes; // empty: the scale is not asked, it prints by itself
    QString error;    // why the text does not give bytes; empty when it does
    bool ok() const { return error.isEmpty(); }
};

// The longest interval between requests, in seconds.
inline constexpr int kMaxRequestIntervalSeconds = 3600;

// Escapes: \r \n \t \e (ESC) \0 \\ and \xHH (one or two hex digits). Text
// beyond ASCII is sent as UTF-8. A backslash before anything else, or \x
// without a hex digit, is an error, so a mistyped command is never sent.
SRequestCommand DecodeRequestCommand(const QString& text);
// The same bytes written back with the escapes DecodeRequestCommand reads.
QString EncodeRequestCommand(const QByteArray& bytes);

// Commands scales commonly answer: the standard command set's SI (weight now)
// and S (stable weight), and P, W and ESC P of many indicators.
struct SRequestPreset
{
    const char* text;  // as stored
    const char* label; // as listed: QCoreApplication::translate("RequestCommand", label)
};
const QList<SRequestPreset>& RequestPresets();
