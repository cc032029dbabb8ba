#include "records/RecordColumns.h"

#include "store/Readings.h"

#include <QCoreApplication>

#include <charconv>

SRecordColumns RecordColumns(const SLineLayout& layout)
{
    SRecordColumns c;
    c.headings << QCoreApplication::translate("CShowAllDataDlg", "Id");
    c.numberColumns << false;
    for (int k = 0; k < layout.shownSlots(); ++k) {
        c.headings << layout.caption(k);
        c.resultColumns.push_back(ColLine0 + k);
        c.numberColumns << (layout.lineType[k] == Number);
    }
    for (int p = 0; p < kUserParamCount; ++p) {
        if (!layout.userName[p].isEmpty()) {
            c.headings << layout.userName[p];
            c.resultColumns.push_back(ColUserVar1 + p);
            c.numberColumns << false;
        }
    }
    if (layout.showSavedAt) {
        c.headings << SavedAtHeading();
        c.resultColumns.push_back(ColAddTime);
        c.numberColumns << false;
    }
    return c;
}

QString SavedAtHeading()
{
    return QCoreApplication::translate("CShowAllDataDlg", "Saved at");
}

QString ExportTitle(const QString& from, const QString& to)
{
    QString title = QCoreApplication::translate("CShowAllDataDlg", "Save date(%s-%s)");
    const qsizetype first = title.indexOf(QLatin1String("%s"));
    if (first < 0)
        return title;
    title.replace(first, 2, from);
    const qsizetype second = title.indexOf(QLatin1String("%s"), first + from.size());
    if (second >= 0)
        title.replace(second, 2, to);
    return title;
}

int SearchRecords(CDbConnection* db, const SRecordColumns& columns, const QString& from, const QString& to,
                  const QString& keyword, const RecordRowSink& sink, int sliceRows)
{
    std::vector<QByteArrayView> cells(columns.resultColumns.size() + 1);
    char number[24];
    int row = 0;
    quint64 wanted = quint64(1) << ColId;
    for (const int c : columns.resultColumns)
        wanted |= quint64(1) << c;
    const DbRowVisitor visit = [&](const std::vector<QByteArrayView>& r) {
        const auto written = std::to_chars(number, number + sizeof number, ++row);
        cells[0] = QByteArrayView(number, written.ptr - number);
        for (size_t i = 0; i < columns.resultColumns.size(); ++i)
            cells[i + 1] = r[static_cast<size_t>(columns.resultColumns[i])];
        return sink(cells, r[ColId].toLongLong());
    };
    // Only the columns shown are read.
    return sliceRows > 0 ? SearchReadingsInSlices(db, from, to, keyword, sliceRows, visit, wanted)
                         : SearchReadings(db, from, to, keyword, visit, wanted);
}
