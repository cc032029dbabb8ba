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
    ReadingColumnCount = 17
};

// "%04d-%02d-%02d"
QString formatDate(const QDate& date);
// "%04d-%02d-%02d %02d:%02d:%02d"
QString formatTimestamp(const QDateTime& time);

int CreateReadingsTable(CDbConnection* db);
int InsertReading(CDbConnection* db, const SReading& reading);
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
// The same search, row by row, for results too large to hold twice.
int SearchReadings(CDbConnection* db, const QString& from, const QString& to, const QString& keyword,
                   const DbRowVisitor& row);
int DeleteReading(CDbConnection* db, qint64 id);
