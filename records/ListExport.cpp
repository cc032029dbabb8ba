#include "records/ListExport.h"

#include "records/ExcelHelper.h"
#include "records/TableSource.h"

#include <QCoreApplication>

namespace {

constexpr int kProgressStep = 512;
constexpr float kHeaderRowPoints = 20.0f;

QString headingFromBuffer(const QString& text)
{
    qsizetype length = kExportHeadingBuffer - 1;
    if (text.size() <= length)
        return text;
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.first(length);
}

} // namespace

int FillSheetFromList(const ITableSource& list, ExcelHelper& writer, const ExportProgress& progress)
{
    const int columns = list.columnCount();
    for (int c = 0; c < columns; ++c)
        writer.SetCell(headingFromBuffer(list.headerText(c)), 2, c + 1);

    int rows = 0;
    for (int r = 0; r < list.rowCount(); ++r) {
        if (progress && r % kProgressStep == 0 && !progress(r, list.rowCount()))
            return -1;
        for (int c = 0; c < columns; ++c)
            writer.SetCell(list.cellText(r, c), r + 3, c + 1);
        rows = r + 1;
    }
    if (progress && !progress(rows, rows))
        return -1;

    writer.SetHeaderRowHeight(kHeaderRowPoints);
    writer.WrapHeaderRow(columns);
    writer.FillHeaderRow(columns);
    writer.ColorHeaderFont(columns);
    writer.DrawGridBorders(rows + 2, columns);
    writer.AutoFitColumns();
    return rows;
}

QString ExportRowLimitMessage(int rowCount)
{
    if (rowCount <= ExcelHelper::kMaxDataRows)
        return {};
    return QCoreApplication::translate("ListExport",
                                       "The list has %1 rows, but an Excel 97-2003 sheet holds at most %2 "
                                       "rows below its header.\nNarrow the date range or search with a "
                                       "keyword, then export again.")
        .arg(rowCount)
        .arg(ExcelHelper::kMaxDataRows);
}

bool WriteWorkbook(const ITableSource& list, const QString& title, const QString& path, QString* error,
                   const ExportProgress& progress)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString tooLong = ExportRowLimitMessage(list.rowCount());
    if (!tooLong.isEmpty())
        return fail(tooLong);

    ExcelHelper writer;
    writer.NewSingleSheetWorkbook(title);
    writer.SetCell(title, 1, 2);
    writer.MergeTitleRange();
    if (FillSheetFromList(list, writer, progress) < 0)
        return fail(QString());
    if (!writer.SaveWorkbookAs(path))
        return fail(writer.lastError());
    writer.CloseWorkbook();
    return true;
}
