// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/ExportRules.h"

#include "records/TableSource.h"
#include "records/XlsWorkbook.h"

#include <QCoreApplication>
#include <QLocale>

#include <limits>

namespace {

bool isDigit(QChar c)
{
    // Only ASCII digits count here, unlike QChar::isDigit, which also accepts digits of other
    // scripts.
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<EExportFormat> ExportFormatForSuffix(const QString& path)
{
    for (EExportFormat format : {EExportFormat::Xls, EExportFormat::Xlsx, EExportFormat::Csv}) {
        if (path.endsWith(ExportSuffix(format), Qt::CaseInsensitive))
            return format;
    }
    return std::nullopt;
}

QString ExportSuffix(EExportFormat format)
{
    switch (format) {
    case EExportFormat::Xls:
        return QStringLiteral(".xls");
    case EExportFormat::Xlsx:
        return QStringLiteral(".xlsx");
    case EExportFormat::Csv:
        return QStringLiteral(".csv");
    }
    return {};
}

QString ExportHeading(const ITableSource& list, int column)
{
    const QString text = list.headerText(column);
    // At most 39 characters: a 50-character heading gives its first 39, or 38 when the 39th is the
    // high half of a surrogate pair.
    qsizetype length = kExportHeadingBuffer - 1;
    if (text.size() <= length)
        return text;
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.first(length);
}

bool IsPlainDecimal(QStringView text)
{
    qsizetype i = 0;
    // Traces: "-1.5" passes the sign, one digit, the point and one digit; "0.25" passes because a
    // single zero is allowed; "007.5", "", "+", ".5" and "1." all fail.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype intFrom = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const qsizetype intDigits = i - intFrom;
    if (intDigits == 0 || (intDigits > 1 && text[intFrom] == u'0'))
        return false;
    if (i == text.size())
        return true;
    if (text[i] != u'.')
        return false;
    const qsizetype fractionFrom = ++i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i > fractionFrom && i == text.size();
}

int ExportMaxRows(EExportFormat format)
{
    switch (format) {
    case EExportFormat::Xls:
        // This must agree with ExcelHelper::kMaxDataRows, which subtracts the same two rows.
        return CXlsWorkbook::kMaxRows - 2; // the title and the header take two
    case EExportFormat::Xlsx:
        return kXlsxMaxDataRows;
    case EExportFormat::Csv:
        break;
    }
    // CSV has no row limit, so the largest int makes every rowCount pass in ExportRowLimitMessage.
    return std::numeric_limits<int>::max();
}

QString ExportRowLimitMessage(int rowCount, EExportFormat format)
{
    const int limit = ExportMaxRows(format);
    if (rowCount <= limit)
        return {};
    // A list too long for .xls but within the .xlsx limit is pointed to .xlsx. Longer lists, and
    // any too long for .xlsx, are pointed to CSV or a narrower search.
    if (format == EExportFormat::Xls && rowCount <= ExportMaxRows(EExportFormat::Xlsx))
        return QCoreApplication::translate(
                   "ListExport", "The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 "
                                 "rows below its header.\nAn Excel workbook (*.xlsx) holds up to %3 "
                                 "rows: export the list to that format or to CSV.")
            .arg(QLocale().toString(rowCount))
            .arg(QLocale().toString(limit))
            .arg(QLocale().toString(ExportMaxRows(EExportFormat::Xlsx)));
    if (format == EExportFormat::Xls)
        return QCoreApplication::translate(
                   "ListExport", "The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 "
                                 "rows below its header.\nExport it as CSV, or narrow the date range "
                                 "or search with a keyword, then export again.")
            .arg(QLocale().toString(rowCount))
            .arg(QLocale().toString(limit));
    return QCoreApplication::translate(
               "ListExport", "The list has %1 rows, but an Excel workbook sheet holds at most %2 rows "
                             "below its header.\nExport it as CSV, or narrow the date range or search "
                             "with a keyword, then export again.")
        .arg(QLocale().toString(rowCount))
        .arg(QLocale().toString(limit));
}

bool IsSignedZero(QStringView text)
{
    // IsPlainDecimal rejects the empty text, so front() always has a character. "-0.00" gives
    // true; "-0.01" and "0" give false.
    if (!IsPlainDecimal(text) || text.front() != u'-')
        return false;
    for (QChar c : text.sliced(1))
        if (c != u'0' && c != u'.')
            return false;
    return true;
}

QString ExportReportText(const SExportReport& report)
{
    // A report with no cut cells gives no text, so the caller puts no paragraph before its
    // question.
    if (report.cutCells <= 0)
        return {};
    // %Ln picks the singular or plural form for cutCells and writes the number with the locale's
    // grouping.
    return QCoreApplication::translate(
               "ListExport", "%Ln cell(s) were longer than a cell holds and were cut to %1 characters.",
               nullptr, report.cutCells)
        .arg(QLocale().toString(kMaxCellText));
}
