// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ForwardMark.h"

namespace {

// One mark per server and station pair; WriteForwardMark's insert or replace overwrites it.
const char* const kCreateProgress = "CREATE TABLE IF NOT EXISTS ServerProgress("
                                    "Server TEXT NOT NULL,"
                                    "Station TEXT NOT NULL,"
                                    "LastID INTEGER NOT NULL,"
                                    "PRIMARY KEY(Server, Station))";

} // namespace

DbConnection OpenForwardJournal(const QString& fileName, int legacyCodePage, int* rc)
{
    DbConnection db = DbOpen(fileName, legacyCodePage);
    int result = db ? 0 : 14; // SQLITE_CANTOPEN
    if (db) {
        // A lost mark costs a few readings sent again, which the server ignores;
        // so the mark's writes need not wait for the disk as a reading's do, and
        // they hold the file's write lock (which the capture side needs) only briefly.
        DbExec(QStringLiteral("PRAGMA synchronous=NORMAL"), db.get());
        result = DbExec(QString::fromLatin1(kCreateProgress), db.get());
        if (result != 0)
            db.reset();
    }
    if (rc)
        *rc = result;
    return db;
}

// On failure *lastId is left as it was; with no row it becomes 0, so every reading with an ID
// above 0 is selected.
int ReadForwardMark(CDbConnection* db, const QString& server, const QString& station, qint64* lastId)
{
    CCellTable cells;
    int rows = 0;
    const int rc =
        DbGetTable(db, QStringLiteral("select LastID from ServerProgress where Server=? and Station=?"),
                   cells, &rows, nullptr, {server, station});
    if (rc == 0)
        *lastId = rows > 0 ? cells.utf8At(1).toLongLong() : 0;
    return rc;
}

// The value is stored as given, not compared with the stored one, so a smaller lastId moves the
// mark back.
int WriteForwardMark(CDbConnection* db, const QString& server, const QString& station, qint64 lastId)
{
    return DbExec(
        QStringLiteral("insert or replace into ServerProgress(Server,Station,LastID) values(?,?,?)"), db,
        {server, station, QString::number(lastId)});
}

// Eighteen columns in EForwardColumn order, ID through remark; the parameters bind by position,
// afterId then limit.
int SelectReadingsToForward(CDbConnection* db, qint64 afterId, int limit, CCellTable& rows)
{
    return DbGetTable(db,
                      QStringLiteral("select ID,AddTime,Line0Data,Line1Data,Line2Data,Line3Data,Line4Data,"
                                     "Line5Data,Line6Data,Line7Data,Line8Data,Line9Data,UserVar1,UserVar2,"
                                     "UserVar3,UserVar4,UserVar5,remark from SaveData where ID>? order by ID "
                                     "limit ?"),
                      rows, nullptr, nullptr, {QString::number(afterId), QString::number(limit)});
}

int CountReadingsAfter(CDbConnection* db, qint64 afterId, qint64* count)
{
    CCellTable cells;
    const int rc = DbGetTable(db, QStringLiteral("select count(*) from SaveData where ID>?"), cells, nullptr,
                              nullptr, {QString::number(afterId)});
    // Cell 1 is the count, after the row holding the column name.
    if (rc == 0)
        *count = cells.utf8At(1).toLongLong();
    return rc;
}
