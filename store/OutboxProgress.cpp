// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/OutboxProgress.h"

#include "store/Readings.h"

// Keeps, for each delivery way, the ID of the last SaveData reading it delivered, in the
// OutboxProgress table, and reads the readings still waiting behind that mark. The table must
// exist before LoadOutboxMark or SaveOutboxMark runs. A way loads its mark, fetches batches in ID
// order with SelectReadingsAfter, and then saves the new mark. CountReadingsAfterId gives the size
// of the backlog.
int CreateOutboxProgressTable(CDbConnection* db)
{
    return DbExec(QStringLiteral("CREATE TABLE IF NOT EXISTS OutboxProgress("
                                 "Way TEXT PRIMARY KEY, LastID INTEGER NOT NULL)"),
                  db);
}

bool LoadOutboxMark(CDbConnection* db, const QString& way, qint64* lastId)
{
    CCellTable cells;
    int rows = 0;
    if (DbGetTable(db, QStringLiteral("select LastID from OutboxProgress where Way=?"), cells, &rows, nullptr,
                   {way}) != 0 ||
        rows < 1)
        return false;
    *lastId = cells.utf8At(1).toLongLong();
    return true;
}

int SaveOutboxMark(CDbConnection* db, const QString& way, qint64 lastId)
{
    // The upsert reuses ?2: the first save for a way inserts a row, and later saves overwrite its
    // LastID.
    return DbExec(QStringLiteral("insert into OutboxProgress(Way,LastID) values(?1,?2) "
                                 "on conflict(Way) do update set LastID=?2"),
                  db, {way, QString::number(lastId)});
}

qint64 SelectLastReadingId(CDbConnection* db)
{
    CCellTable cells;
    int rows = 0;
    // coalesce makes an empty table return one row holding 0.
    if (DbGetTable(db, QStringLiteral("select coalesce(max(ID),0) from SaveData"), cells, &rows) != 0 ||
        rows < 1)
        return 0;
    return cells.utf8At(1).toLongLong();
}

int SelectReadingsAfter(CDbConnection* db, qint64 afterId, int limit, CCellTable& cells, int* rowCount)
{
    return DbGetTable(db,
                      QStringLiteral("select %1 from SaveData where ID>?1 order by ID limit ?2")
                          .arg(QLatin1String(ReadingRowColumns())),
                      cells, rowCount, nullptr, {QString::number(afterId), QString::number(limit)});
}

int CountReadingsAfterId(CDbConnection* db, qint64 afterId, qint64* count)
{
    CCellTable cells;
    const int rc = DbGetTable(db, QStringLiteral("select count(*) from SaveData where ID>?"), cells, nullptr,
                              nullptr, {QString::number(afterId)});
    // On failure *count is left as it was.
    if (rc == 0)
        *count = cells.utf8At(1).toLongLong();
    return rc;
}
