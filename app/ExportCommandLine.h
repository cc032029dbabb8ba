// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTextStream>

// tarelog export --from YYYY-MM-DD --to YYYY-MM-DD [--keyword K] [--language 1033|2052|3076]
//     OUT.xls|OUT.xlsx|OUT.csv
// Runs the records browser's search on Tarelog.db in the working directory with the
// stored layout and writes what the browser's export writes, in the format OUT's suffix names.
// Returns 0 on success, 2 for bad arguments, 1 when the search or the write fails.
int RunExportCommand(const QStringList& args, QTextStream& out, QTextStream& err);
