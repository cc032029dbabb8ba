// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class ITableSource;

// What every export format shares, below the writers of each: the formats and
// the rows each holds, the heading as written, the number rule, how far an
// export has got, and what it had to change.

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

// A sheet of an Excel workbook has 1,048,576 rows; the title and the header take two.
constexpr int kXlsxMaxDataRows = 1048576 - 2;
// The most rows a format holds below its header row.
int ExportMaxRows(EExportFormat format);
// Why a list of rowCount rows cannot be exported in format, or empty when it can.
QString ExportRowLimitMessage(int rowCount, EExportFormat format = EExportFormat::Xls);

// The most characters a spreadsheet cell holds (.xls and .xlsx alike).
constexpr int kMaxCellText = 32767;

// Headings are read into a buffer of 40 characters, so at most 39 reach the sheet.
constexpr int kExportHeadingBuffer = 40;
// The heading of a column as every format writes it.
QString ExportHeading(const ITableSource& list, int column);

// A plain decimal number: an optional sign, digits, and optionally a point and
// more digits, such as 12.50, -1.5 or 0.25. A leading zero before other digits
// (00123, 007.5) makes it something else: an identifier, kept as it is.
bool IsPlainDecimal(QStringView text);
// A plain decimal that a number cell cannot hold as printed: a zero with a
// minus sign (-0, -0.00), whose sign a number loses. It stays text.
bool IsSignedZero(QStringView text);

// How far an export has got: the rows written of all of them, then the
// writing of the file itself (a workbook's closing, its compression), whose
// progress is counted in thousandths, an estimate where the writer cannot know.
struct SExportProgress
{
    enum EPhase
    {
        Rows,
        Closing
    };
    EPhase phase = Rows;
    int done = 0;
    int total = 0;
    static constexpr int kClosingSteps = 1000;
};
// Returning false stops the export.
using ExportProgress = std::function<bool(const SExportProgress& progress)>;

// What an export had to change in the file to write it.
struct SExportReport
{
    // Cells longer than a cell holds, cut to kMaxCellText characters.
    int cutCells = 0;
};
// The sentence that tells the operator about it; empty when nothing was changed.
QString ExportReportText(const SExportReport& report);
