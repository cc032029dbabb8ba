// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "store/Database.h"
#include "store/PgConnection.h"
#include "store/Readings.h"

#include <QList>
#include <QStringList>

#include <vector>

// The columns a list of stored readings shows: the running number, the shown
// slots with their captions, one column per used operator parameter, then
// (when the operator turns them on) the product, net and zone, and the time saved.
struct SRecordColumns
{
    QStringList headings;
    // For columns 1.., the result column of the row queries each one shows.
    std::vector<int> resultColumns;
    // For every heading, whether the column shows a slot whose line type is Number.
    QList<bool> numberColumns;
};

// withStation: the server's readings, which end with a column naming their
// station and one with the server's time of receipt. withServerNote: this
// station's readings with a server behind the file, which end with a column
// saying what the server did with each (set aside, deleted there). withRemark:
// a column of each reading's remark after the parameters' (this station's
// readings, where the remark can be corrected).
SRecordColumns RecordColumns(const SLineLayout& layout, bool withStation = false, bool withServerNote = false,
                             bool withRemark = false);
// The words of that column, in the interface language.
SServerNoteTexts ServerNoteTexts();
// The captions of the columns of each reading's product, net and zone (when shown).
QStringList FillingHeadings();
// The caption of the column of the time each reading was stored (when shown).
QString SavedAtHeading();
QString RemarkHeading();

// The last line of an export of readings: the seal of the last reading (the
// highest ID) it holds, which anyone can hold against the file later. Empty
// without a seal.
QStringList SealFooter(qint64 id, const QString& seal);
// The shape of a stored time ("yyyy-MM-dd hh:mm:ss"): its columns are made wide enough for it.
inline constexpr char16_t kTimestampSample[] = u"0000-00-00 00:00:00";

// The export title: "Save date(<from>-<to>)" in the interface language.
QString ExportTitle(const QString& from, const QString& to);

// Runs the search and hands every row over as the cells the list shows:
// the 1-based position in the result, then the shown columns. itemData is the
// row's ID; returning false stops the search. With sliceRows above 0 the search
// reads that many rows per statement (see SearchReadingsInSlices).
// Returns the engine's result code.
using RecordRowSink = std::function<bool(const std::vector<QByteArrayView>& cells, qint64 itemData)>;
// notes: the words of the server's notes, when the columns show them.
// withDeleted: readings marked deleted are listed too.
int SearchRecords(CDbConnection* db, const SRecordColumns& columns, const QString& from, const QString& to,
                  const QString& keyword, const RecordRowSink& sink, int sliceRows = 0,
                  const SServerNoteTexts* notes = nullptr, bool withDeleted = false);
// The same search on the server, of one station or (station empty) of every one;
// itemData is the server's ID.
bool SearchServerRecords(CPgConnection* conn, const SRecordColumns& columns, const QString& from,
                         const QString& to, const QString& keyword, const QString& station,
                         const RecordRowSink& sink, SPgError* error, const PgStopCheck& stop = {});
