// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/ExportRules.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

class ITableSource;

// One field of a CSV record, UTF-8, as RFC 4180 writes it: in double quotes,
// with quotes doubled, when it holds a comma, a quote or a line break. A value
// a spreadsheet would take for a formula (one that starts with = + - @, a tab
// or a carriage return and is not a plain decimal such as -1.5) gets an
// apostrophe in front, which spreadsheet programs show and keep as text.
// A Number-slot value loses its surrounding spaces.
void AppendCsvField(QByteArray& out, QStringView value, bool numberColumn);

// Writes list as CSV: UTF-8 with a byte-order mark (so spreadsheet programs
// read it as UTF-8 on a double-click), comma separators, CRLF after every
// record, the headings as the first record, then the rows; no title.
//
// The file is replaced only once it is complete. On failure returns false
// with the reason in error; when progress stopped it, returns false with
// error empty. Either way nothing at path has changed.
bool WriteCsvFile(const ITableSource& list, const QString& path, QString* error,
                  const ExportProgress& progress = {});
