// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTextStream>

// tarelog decode [--skip N] [--types DIGITS] [--codepage CP] [--chunk N] FILE...
// Feeds each FILE as one burst to the decoder, commits after each, and prints the
// learned names and values of the nine slots as one JSON line per file.
// Returns the process exit code: 0, or 2 for bad arguments and unreadable files.
int RunDecodeCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// A JSON string literal of text (UTF-8 output, control characters escaped).
QString JsonQuote(const QString& text);
