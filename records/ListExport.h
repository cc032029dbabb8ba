#pragma once

#include <QString>

#include <functional>

class ExcelHelper;
class ITableSource;

// Rows copied so far and rows in all; returning false stops the export.
using ExportProgress = std::function<bool(int done, int total)>;

// Headings are read into a buffer of 40 characters, so at most 39 reach the sheet.
constexpr int kExportHeadingBuffer = 40;

// Copies list into the writer's current sheet: the headings in row 2, row r of
// the list in sheet row r + 3, every value as text; then formats the header
// row (20 pt, wrapped, blue fill, white font), borders A2 to the last row and
// column, and fits the columns. Returns the number of data rows written, or -1
// when progress stopped it (the sheet is then incomplete and unformatted).
int FillSheetFromList(const ITableSource& list, ExcelHelper& writer, const ExportProgress& progress = {});

// Why a list of rowCount rows cannot be exported to one sheet, or empty when it can.
QString ExportRowLimitMessage(int rowCount);

// Writes a file through write(tempPath, error) to a temporary file beside path
// and renames it to path once write() has succeeded, so a failed or stopped
// export never leaves a half-written file under the chosen name, and a file
// already there is replaced only by a complete one (keeping its permissions).
// On failure returns false; error, if write() set it, tells why, with path in
// place of the temporary name.
bool WriteFileAtomically(const QString& path,
                         const std::function<bool(const QString& tempPath, QString* error)>& write,
                         QString* error);

// The whole export without asking anything: a one-sheet workbook named after
// title, the title in B1 merged over B1:E1, the list below it, saved at path
// (replacing a file there, see WriteFileAtomically). A list longer than a sheet
// holds is refused before anything is written. On failure returns false with
// the reason in error; when progress stopped it, returns false with error empty.
// Reads nothing but list, so it may run on any thread while list stands still.
bool WriteWorkbook(const ITableSource& list, const QString& title, const QString& path, QString* error,
                   const ExportProgress& progress = {});
