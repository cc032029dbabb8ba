// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "store/Database.h"

#include <QDate>

// Statements run against the table SaveData: one row per committed reading.

// Result columns of the row queries, in order.
enum EReadingColumn : int
{
    ColId = 0,
    ColLine0 = 1,     // Line0Data .. Line9Data are 1 .. 10
    ColUserVar1 = 11, // UserVar1 .. UserVar5 are 11 .. 15
    ColRemark = 16,
    ColAddTime = 17, // after the others, so their places stay
    ColProduct = 18, // filling control: product, net and zone (empty without a product)
    ColNet = 19,
    ColZone = 20,
    ReadingColumnCount = 21
};

// "%04d-%02d-%02d"
QString formatDate(const QDate& date);
// "%04d-%02d-%02d %02d:%02d:%02d"
QString formatTimestamp(const QDateTime& time);

// The columns of the row queries, comma-separated, in the order above; the
// server's row queries give the same.
const char* ReadingRowColumns();

// AddTime is "YYYY-MM-DD hh:mm:ss", so "its date is day" is day <= AddTime < DayAfter(day),
// which an index on AddTime answers without looking at every row. Not a date: day
// followed by a character above every one a timestamp holds (a prefix match).
QString DayAfter(const QString& day);

// Makes SaveData where missing (with the columns Seal and Deleted added to the
// text's, also to an older file's table), the audit trail and the seals' table,
// and gives a table of an earlier version the filling-control columns Product,
// Net and Zone (empty text in its rows).
int CreateReadingsTable(CDbConnection* db);
// Whether the file's table has the filling-control columns (a file that could
// not be brought up to date, being read-only, has not: its rows read as
// without a product).
bool HasFillingColumns(CDbConnection* db);
// Stores the reading sealed (Seals.h), in the caller's transaction or in one of
// its own; a file never sealed before has its older readings sealed first.
// id (when given) receives the new row's ID.
int InsertReading(CDbConnection* db, const SReading& reading, qint64* id = nullptr);
// Rows stamped on the given local day (today for the main list), ascending ID.
int SelectTodayReadings(CDbConnection* db, CCellTable& cells, int* rowCount,
                        const QDate& today = QDate::currentDate());
// The AddTime of the last reading (highest ID) stamped on the given local day;
// empty when there is none or the query fails.
QString SelectLastReadingTime(CDbConnection* db, const QDate& today = QDate::currentDate());
// One row per distinct stored value of UserVar<k>, k = 1, 2 or 3, empty value included.
int SelectParameterValues(CDbConnection* db, int k, CCellTable& cells, int* rowCount);
// Rows whose date lies from..to (inclusive, "%04d-%02d-%02d"), and when keyword is
// not empty whose AddTime or a UserVar contains it (LIKE: '%' and '_' are wildcards).
int SearchReadings(CDbConnection* db, const QString& from, const QString& to, const QString& keyword,
                   CCellTable& cells, int* rowCount);
// With a server behind the file, the search can also say what the server did
// with each reading (ForwardJournal.h): the rows then give two empty columns
// after the ones above (where the server's rows give the station and the time
// of receipt), then the note, worded by these texts ("%1": the server's reason,
// or when it deleted the reading), empty for a reading with none. The file must
// hold the notes' table (OpenForwardJournal or CreateServerNotesTable made it).
struct SServerNoteTexts
{
    QString setAside;
    QString deleted;
};
inline constexpr int ColServerNote = ReadingColumnCount + 2;

// The same search, row by row, for results too large to hold twice.
// wanted: the result columns read (see DbForEachRow). Readings marked deleted
// are left out of every search unless withDeleted.
int SearchReadings(CDbConnection* db, const QString& from, const QString& to, const QString& keyword,
                   const DbRowVisitor& row, quint64 wanted = kAllColumns,
                   const SServerNoteTexts* notes = nullptr, bool withDeleted = false);
// The same search as several statements of at most sliceRows rows each, in ID
// order: for a file without the write-ahead log, where a reader holds off the
// insert of a weighing until its statement ends.
int SearchReadingsInSlices(CDbConnection* db, const QString& from, const QString& to, const QString& keyword,
                           int sliceRows, const DbRowVisitor& row, quint64 wanted = kAllColumns,
                           const SServerNoteTexts* notes = nullptr, bool withDeleted = false);
// Removes a row and nothing else: what the seals show as removed outside the
// program. The program's own deletes leave a trace (DeleteReadings, AuditTrail.h).
int DeleteReading(CDbConnection* db, qint64 id);
