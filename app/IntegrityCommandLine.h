// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTextStream>

// tarelog verify [FILE]
// Checks the seals of the readings and of the audit trail of FILE (Tarelog.db
// in the working directory by default), reading only. Prints one line per
// finding, then a summary. Returns 0 when all is intact, 1 when something was
// found (or the file has not been sealed yet), 2 for bad arguments or a file
// that cannot be read.
int RunVerifyCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// tarelog audit [--from YYYY-MM-DD --to YYYY-MM-DD] [--csv FILE]
// Prints the audit trail of Tarelog.db in the working directory (entries whose
// date lies in the range), or writes it to a CSV file (with FILE.sha256 beside
// it). Returns 0 on success, 2 for bad arguments, 1 when the file cannot be read
// or written.
int RunAuditCommand(const QStringList& args, QTextStream& out, QTextStream& err);
