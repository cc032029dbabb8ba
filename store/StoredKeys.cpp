// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoredKeys.h"

#include "store/Readings.h"

int CreateStoredKeysTable(CDbConnection* db)
{
    return DbExec(QStringLiteral("CREATE TABLE IF NOT EXISTS StoredKeys("
                                 "Key INTEGER PRIMARY KEY, ReadingID INTEGER NOT NULL)"),
                  db);
}

int InsertReadingOnce(CDbConnection* db, const SReading& reading, qint64 key, qint64* id, bool* alreadyStored,
                      QString* error)
{
    if (alreadyStored)
        *alreadyStored = false;
    if (const int rc = DbExec(QStringLiteral("BEGIN IMMEDIATE"), db); rc != 0) {
        if (error)
            *error = DbLastError(db);
        return rc;
    }
    const auto fail = [db, error](int rc) {
        if (error && rc != 0)
            *error = DbLastError(db);
        DbExec(QStringLiteral("ROLLBACK"), db);
        return rc;
    };
    CCellTable cells;
    int rows = 0;
    if (const int rc = DbGetTable(db, QStringLiteral("select ReadingID from StoredKeys where Key=?"), cells,
                                  &rows, nullptr, {QString::number(key)});
        rc != 0)
        return fail(rc);
    if (rows > 0) {
        if (id)
            *id = cells.cell(0, 0).toLongLong();
        if (alreadyStored)
            *alreadyStored = true;
        return fail(0);
    }
    qint64 newId = 0;
    if (const int rc = InsertReading(db, reading, &newId); rc != 0)
        return fail(rc);
    if (const int rc = DbExec(QStringLiteral("insert into StoredKeys(Key,ReadingID) values(?,?)"), db,
                              {QString::number(key), QString::number(newId)});
        rc != 0)
        return fail(rc);
    if (const int rc = DbExec(QStringLiteral("COMMIT"), db); rc != 0)
        return fail(rc);
    if (id)
        *id = newId;
    return 0;
}

int ForgetStoredKeys(CDbConnection* db, const std::vector<qint64>& keys)
{
    if (const int rc = DbExec(QStringLiteral("BEGIN IMMEDIATE"), db); rc != 0)
        return rc;
    for (const qint64 key : keys) {
        if (const int rc =
                DbExec(QStringLiteral("delete from StoredKeys where Key=?"), db, {QString::number(key)});
            rc != 0) {
            DbExec(QStringLiteral("ROLLBACK"), db);
            return rc;
        }
    }
    const int rc = DbExec(QStringLiteral("COMMIT"), db);
    if (rc != 0)
        DbExec(QStringLiteral("ROLLBACK"), db);
    return rc;
}
