// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/RecordColumns.h"

#include "store/Readings.h"
#include "store/ServerReadings.h"

#include <QCoreApplication>

#include <charconv>

namespace {

// Turns result rows into the cells a list shows: the 1-based position, then the shown columns.
class CRecordRows
{
public:
    // m_cells has one slot per shown result column, plus slot 0 for the running number. It is
    // sized once and reused for every row.
    CRecordRows(const SRecordColumns& columns, const RecordRowSink& sink)
        : m_columns(columns)
        , m_sink(sink)
        , m_cells(columns.resultColumns.size() + 1)
    {
    }
    bool operator()(const std::vector<QByteArrayView>& r)
    {
        // The running number is written in decimal into m_number, and slot 0 points into that
        // buffer. The next row overwrites it, so the sink must copy any cell it keeps before
        // returning.
        const auto written = std::to_chars(m_number, m_number + sizeof m_number, ++m_row);
        m_cells[0] = QByteArrayView(m_number, written.ptr - m_number);
        for (size_t i = 0; i < m_columns.resultColumns.size(); ++i)
            m_cells[i + 1] = r[static_cast<size_t>(m_columns.resultColumns[i])];
        // The row's ID is read from ColId whether or not that column is shown. The sink's answer
        // goes back to the engine, and false stops the search.
        return m_sink(m_cells, r[ColId].toLongLong());
    }
    // The result columns these rows read (see DbForEachRow).
    quint64 wanted() const
    {
        // Sets one bit per result column to read. ColId is always included because the item data
        // needs it, and every index must be below 64 to fit the mask.
        quint64 mask = quint64(1) << ColId;
        for (const int c : m_columns.resultColumns)
            mask |= quint64(1) << c;
        return mask;
    }

private:
    const SRecordColumns& m_columns;
    const RecordRowSink& m_sink;
    std::vector<QByteArrayView> m_cells;
    char m_number[24] = {};
    int m_row = 0;
};

} // namespace

SRecordColumns RecordColumns(const SLineLayout& layout, bool withStation, bool withServerNote,
                             bool withRemark)
{
    SRecordColumns c;
    // The first heading belongs to the running number, which has no result column. So heading i +
    // 1 goes with resultColumns[i], and every block below must add to all three lists together.
    c.headings << QCoreApplication::translate("CShowAllDataDlg", "Id");
    c.numberColumns << false;
    for (int k = 0; k < layout.shownSlots(); ++k) {
        c.headings << layout.caption(k);
        c.resultColumns.push_back(ColLine0 + k);
        c.numberColumns << (layout.lineType[k] == Number);
    }
    // Parameters with an empty name get no column, so a column's position need not match its
    // parameter number.
    for (int p = 0; p < kUserParamCount; ++p) {
        if (!layout.userName[p].isEmpty()) {
            c.headings << layout.userName[p];
            c.resultColumns.push_back(ColUserVar1 + p);
            c.numberColumns << false;
        }
    }
    if (withRemark) {
        c.headings << RemarkHeading();
        c.resultColumns.push_back(ColRemark);
        c.numberColumns << false;
    }
    if (layout.showFilling) {
        const QStringList headings = FillingHeadings();
        c.headings << headings;
        c.resultColumns.insert(c.resultColumns.end(), {ColProduct, ColNet, ColZone});
        // Of the three filling columns, only the net is marked as a number.
        c.numberColumns << false << true << false;
    }
    if (layout.showSavedAt) {
        c.headings << SavedAtHeading();
        c.resultColumns.push_back(ColAddTime);
        c.numberColumns << false;
    }
    if (withStation) {
        c.headings << QCoreApplication::translate("CShowAllDataDlg", "Station");
        c.resultColumns.push_back(ColStation);
        c.numberColumns << false;
        c.headings << QCoreApplication::translate("CShowAllDataDlg", "Received");
        c.resultColumns.push_back(ColReceivedAt);
        c.numberColumns << false;
    }
    if (withServerNote) {
        c.headings << QCoreApplication::translate("CShowAllDataDlg", "On the server");
        c.resultColumns.push_back(ColServerNote);
        c.numberColumns << false;
    }
    return c;
}

SServerNoteTexts ServerNoteTexts()
{
    return {QCoreApplication::translate("CShowAllDataDlg", "Set aside: %1"),
            QCoreApplication::translate("CShowAllDataDlg", "Deleted on the server %1")};
}

QString RemarkHeading()
{
    return QCoreApplication::translate("CShowAllDataDlg", "Remark");
}

QStringList FillingHeadings()
{
    return {QCoreApplication::translate("CShowAllDataDlg", "Product"),
            QCoreApplication::translate("CShowAllDataDlg", "Net"),
            QCoreApplication::translate("CShowAllDataDlg", "Zone")};
}

QString SavedAtHeading()
{
    return QCoreApplication::translate("CShowAllDataDlg", "Saved at");
}

QStringList SealFooter(qint64 id, const QString& seal)
{
    // An empty seal gives an empty footer, so no footer row is written. Otherwise the footer has
    // two cells: a label with the reading's ID, then the seal itself.
    if (seal.isEmpty())
        return {};
    return {QCoreApplication::translate("CShowAllDataDlg", "Last seal: reading %1").arg(id), seal};
}

QString ExportTitle(const QString& from, const QString& to)
{
    // The translation uses %s placeholders rather than %1 and %2, so they are replaced by hand, in
    // order.
    QString title = QCoreApplication::translate("CShowAllDataDlg", "Save date(%s-%s)");
    const qsizetype first = title.indexOf(QLatin1String("%s"));
    if (first < 0)
        return title;
    title.replace(first, 2, from);
    // The second search starts after the inserted from, so a "%s" inside from is left alone. With
    // from "A" and to "B" the result is "Save date(A-B)". A translation with one placeholder drops
    // to, and one with none comes back unchanged.
    const qsizetype second = title.indexOf(QLatin1String("%s"), first + from.size());
    if (second >= 0)
        title.replace(second, 2, to);
    return title;
}

int SearchRecords(CDbConnection* db, const SRecordColumns& columns, const QString& from, const QString& to,
                  const QString& keyword, const RecordRowSink& sink, int sliceRows,
                  const SServerNoteTexts* notes, bool withDeleted)
{
    CRecordRows rows(columns, sink);
    // With std::ref, every statement of a sliced search calls this same object, so the running
    // number carries on from one slice to the next.
    const DbRowVisitor visit = std::ref(rows);
    // Only the columns shown are read.
    return sliceRows > 0 ? SearchReadingsInSlices(db, from, to, keyword, sliceRows, visit, rows.wanted(),
                                                  notes, withDeleted)
                         : SearchReadings(db, from, to, keyword, visit, rows.wanted(), notes, withDeleted);
}

bool SearchServerRecords(CPgConnection* conn, const SRecordColumns& columns, const QString& from,
                         const QString& to, const QString& keyword, const QString& station,
                         const RecordRowSink& sink, SPgError* error, const PgStopCheck& stop)
{
    CRecordRows rows(columns, sink);
    return SearchServerReadings(conn, from, to, keyword, station, std::ref(rows), error, stop);
}
