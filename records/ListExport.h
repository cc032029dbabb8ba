// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class ExcelHelper;
class ITableSource;

// Rows copied so far and rows in all; returning false stops the export.
using ExportProgress = std::function<bool(int done, int total)>;

// The files an export writes.
enum class EExportFormat
{
    Xls,  // Excel 97-2003 workbook, every value as text
    Xlsx, // Excel workbook, Number-slot values as numbers where they are plain decimals
    Csv,  // UTF-8 comma-separated values, one header row
};

// The format a file name's suffix names (.xls, .xlsx or .csv, any case), or none.
std::optional<EExportFormat> ExportFormatForSuffix(const QString& path);
// The suffix of a format, with its dot: ".xls", ".xlsx", ".csv".
QString ExportSuffix(EExportFormat format);

// Headings are read into a buffer of 40 characters, so at most 39 reach the sheet.
constexpr int kExportHeadingBuffer = 40;
// The heading of a column as every format writes it.
QString ExportHeading(const ITableSource& list, int column);

// A plain decimal number: an optional sign, digits, and optionally a point and
// more digits, such as 12.50, -1.5 or 0.25. A leading zero before other digits
// (00123, 007.5) makes it something else: an identifier, kept as it is.
bool IsPlainDecimal(QStringView text);

// Copies list into the writer's current sheet: the headings in row 2, row r of
// the list in sheet row r + 3, every value as text; then formats the header
// row (20 pt, wrapped, blue fill, white font), borders A2 to the last row and
// column, and fits the columns. Returns the number of data rows written, or -1
// when progress stopped it (the sheet is then incomplete and unformatted).
int FillSheetFromList(const ITableSource& list, ExcelHelper& writer, const ExportProgress& progress = {});

// The most rows a format holds below its header row.
int ExportMaxRows(EExportFormat format);
// Why a list of rowCount rows cannot be exported in format, or empty when it can.
QString ExportRowLimitMessage(int rowCount, EExportFormat format = EExportFormat::Xls);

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
                   const ExportProgress& progress = {});

// Beside every export, FILE.sha256: the file's SHA-256 in the form sha256sum
// writes and checks ("sha256sum -c FILE.sha256").
QString ChecksumPath(const QString& path);
bool WriteChecksumFile(const QString& path, QString* error);

// The whole export in any format, as WriteWorkbook does for .xls: the .xlsx
// holds the same workbook, the .csv the header row and the rows (no title);
// each ends with the list's footer and gets its checksum file.
// Callable from any thread; progress is called on the calling thread.
bool WriteExport(EExportFormat format, const ITableSource& list, const QString& title, const QString& path,
                 QString* error, const ExportProgress& progress = {});
