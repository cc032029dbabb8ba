#include "records/RecordColumns.h"

#include "store/Readings.h"
#include "store/ServerReadings.h"

#include <QCoreApplication>

namespace {

// Turns result rows into the cells a list shows: the 1-based position, then the shown columns.
class CRecordRows
{
public:
    CRecordRows(const SRecordColumns& columns, const RecordRowSink& sink)
        : m_columns(columns)
        , m_sink(sink)
        , m_cells(columns.resultColumns.size() + 1)
    {
    }
    bool operator()(const std::vector<QByteArrayView>& r)
    {
        m_number = QByteArray::number(++m_row);
        m_cells[0] = m_number;
        for (size_t i = 0; i < m_columns.resultColumns.size(); ++i)
            m_cells[i + 1] = r[static_cast<size_t>(m_columns.resultColumns[i])];
        return m_sink(m_cells, r[ColId].toLongLong());
    }

private:
    const SRecordColumns& m_columns;
    const RecordRowSink& m_sink;
    std::vector<QByteArrayView> m_cells;
    QByteArray m_number;
    int m_row = 0;
};

} // namespace

SRecordColumns RecordColumns(const SLineLayout& layout, bool withStation)
{
    SRecordColumns c;
    c.headings << QCoreApplication::translate("CShowAllDataDlg", "Id");
    for (int k = 0; k < layout.shownSlots(); ++k) {
        c.headings << layout.caption(k);
        c.resultColumns.push_back(ColLine0 + k);
    }
    for (int p = 0; p < kUserParamCount; ++p) {
        if (!layout.userName[p].isEmpty()) {
            c.headings << layout.userName[p];
            c.resultColumns.push_back(ColUserVar1 + p);
        }
    }
    if (withStation) {
        c.headings << QCoreApplication::translate("CShowAllDataDlg", "Station");
        c.resultColumns.push_back(ColStation);
    }
    return c;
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
    CRecordRows rows(columns, sink);
    const DbRowVisitor visit = std::ref(rows);
    return sliceRows > 0 ? SearchReadingsInSlices(db, from, to, keyword, sliceRows, visit)
                         : SearchReadings(db, from, to, keyword, visit);
}

bool SearchServerRecords(CPgConnection* conn, const SRecordColumns& columns, const QString& from,
                         const QString& to, const QString& keyword, const QString& station,
                         const RecordRowSink& sink, SPgError* error, const PgStopCheck& stop)
{
    CRecordRows rows(columns, sink);
    return SearchServerReadings(conn, from, to, keyword, station, std::ref(rows), error, stop);
}
