// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/ExportRules.h"

#include <QString>

#include <functional>

class ExcelHelper;
class ITableSource;

// The whole export of a list to a file: the .xls workbook built here, the .xlsx
// and .csv writers called for theirs, each written to a temporary file and
// renamed. What the formats share is in ExportRules.h.

// Copies list into the writer's current sheet: the headings in row 2, row r of
// the list in sheet row r + 3, every value as text; then formats the header
// row (20 pt, wrapped, blue fill, white font), borders A2 to the last row and
// column, and fits the columns. Returns the number of data rows written, or -1
// when progress stopped it (the sheet is then incomplete and unformatted).
// report, when given, counts the cells cut to what a cell holds.
int FillSheetFromList(const ITableSource& list, ExcelHelper& writer, const ExportProgress& progress = {},
                      SExportReport* report = nullptr);

// Writes a file through write(tempPath, error) to a temporary file beside path
// and renames it to path once write() has succeeded, so a failed or stopped
// export never leaves a half-written file under the chosen name, and a file
// already there is replaced only by a complete one (keeping its permissions).
// On failure returns false; error, if write() set it, tells why, with path in
// place of the temporary name.
bool WriteFileAtomically(const QString& path,
                         const std::function<bool(const QString& tempPath, QString* error)>& write,
                         QString* error);

// The whole .xls export without asking anything: a one-sheet workbook named after
// title, the title in B1 merged over B1:E1, the list below it, saved at path
// (replacing a file there, see WriteFileAtomically). A list longer than a sheet
// holds is refused before anything is written. On failure returns false with
// the reason in error; when progress stopped it, returns false with error empty.
// Reads nothing but list, so it may run on any thread while list stands still.
bool WriteWorkbook(const ITableSource& list, const QString& title, const QString& path, QString* error,
                   const ExportProgress& progress = {}, SExportReport* report = nullptr);

// Beside every export, FILE.sha256: the file's SHA-256 in the form sha256sum
// writes and checks ("sha256sum -c FILE.sha256").
QString ChecksumPath(const QString& path);
bool WriteChecksumFile(const QString& path, QString* error);

// The whole export in any format, as WriteWorkbook does for .xls: the .xlsx
// holds the same workbook, the .csv the header row and the rows (no title);
// each ends with the list's footer and gets its checksum file.
// Callable from any thread; progress is called on the calling thread. report,
// when given, tells what the format made the export change (cells cut).
bool WriteExport(EExportFormat format, const ITableSource& list, const QString& title, const QString& path,
                 QString* error, const ExportProgress& progress = {}, SExportReport* report = nullptr);
