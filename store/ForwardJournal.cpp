// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ForwardJournal.h"

#include <QCryptographicHash>

namespace {

// One note per reading, since LocalID is the key: a later note of either kind replaces the earlier
// one rather than adding a second. Kind holds an EServerNote value as an integer.
const char* const kCreateNotes = "CREATE TABLE IF NOT EXISTS ServerNotes("
                                 "LocalID INTEGER PRIMARY KEY,"
                                 "Kind INTEGER NOT NULL,"
                                 "Reason TEXT NOT NULL)";
// Name and value pairs rather than columns: ReadServerMemory knows the names Server, AwaySince and
// KnownOnServer and passes over any other.
const char* const kCreateMemory = "CREATE TABLE IF NOT EXISTS ServerMemory("
                                  "Name TEXT PRIMARY KEY,"
                                  "Value TEXT NOT NULL)";

// The order must match EForwardColumn: ID at 0, AddTime at 1, Line0Data to Line9Data at 2 to 11,
// UserVar1 to UserVar5 at 12 to 16, remark 17, Product 18, Net 19, Zone 20, Seal 21, 22 in all.
const QString kColumns = QStringLiteral("ID,AddTime,Line0Data,Line1Data,Line2Data,Line3Data,Line4Data,"
                                        "Line5Data,Line6Data,Line7Data,Line8Data,Line9Data,UserVar1,UserVar2,"
                                        "UserVar3,UserVar4,UserVar5,remark,Product,Net,Zone,Seal");

// The server the memory is of, as a digest: the file, which gets copied and
// passed around, need not carry the connection's details.
QString serverKey(const QString& server)
{
    // SHA-256 in lowercase hex, 64 characters, compared as text against the stored Server row.
    return QString::fromLatin1(QCryptographicHash::hash(server.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Bound as text, so the Kind comparisons in the queries get "1".
QString setAsideKind()
{
    return QString::number(static_cast<int>(EServerNote::SetAside));
}

} // namespace

int CreateServerNotesTable(CDbConnection* db)
{
    return DbExec(QString::fromLatin1(kCreateNotes), db);
}

DbConnection OpenForwardJournal(const QString& fileName, int legacyCodePage, int* rc)
{
    DbConnection db = DbOpen(fileName, legacyCodePage);
    int result = db ? 0 : 14; // SQLITE_CANTOPEN
    // The forwarder writes to the file only when the server sets a reading aside
    // or deletes one, and when it goes away: each such write is synced (the
    // connection's default), since a set-aside note lost in a power cut would be a
    // reading never sent.
    if (db)
        result = DbExec(QString::fromLatin1(kCreateNotes), db.get());
    if (result == 0)
        result = DbExec(QString::fromLatin1(kCreateMemory), db.get());
    if (result != 0)
        db.reset();
    if (rc)
        *rc = result;
    return db;
}

// ?1 (afterId) is used twice; the subquery's own LocalID>?1 keeps it to the notes that can matter.
// Only set-aside notes exclude a reading: one noted as deleted still comes back here.
int SelectReadingsToForward(CDbConnection* db, qint64 afterId, int limit, CCellTable& rows)
{
    return DbGetTable(db,
                      QStringLiteral("select %1 from SaveData where ID>?1 and ID not in (select LocalID from "
                                     "ServerNotes where Kind=?3 and LocalID>?1) order by ID limit ?2")
                          .arg(kColumns),
                      rows, nullptr, nullptr,
                      {QString::number(afterId), QString::number(limit), setAsideKind()});
}

// Reading from SaveData drops any note whose reading no longer exists.
int SelectSetAsideReadings(CDbConnection* db, qint64 afterId, int limit, CCellTable& rows)
{
    return DbGetTable(
        db,
        QStringLiteral("select %1 from SaveData where ID in (select LocalID from ServerNotes where "
                       "Kind=?1 and LocalID>?2) order by ID limit ?3")
            .arg(kColumns),
        rows, nullptr, nullptr, {setAsideKind(), QString::number(afterId), QString::number(limit)});
}

// Readings after afterId minus the set-aside notes of readings that still exist, e.g. IDs 11 to 20
// present, notes at 12, 15 and 25 (25 gone), afterId 10: 10 - 2 = 8. Without the join the note at
// 25 would make it 7.
int CountReadingsAfter(CDbConnection* db, qint64 afterId, qint64* count)
{
    CCellTable cells;
    const int rc =
        DbGetTable(db,
                   QStringLiteral("select (select count(*) from SaveData where ID>?1)-(select count(*) "
                                  "from ServerNotes n join SaveData d on d.ID=n.LocalID where "
                                  "n.Kind=?2 and n.LocalID>?1)"),
                   cells, nullptr, nullptr, {QString::number(afterId), setAsideKind()});
    // Index 0 is the column name row; index 1 is the single value the query always yields.
    if (rc == 0)
        *count = cells.utf8At(1).toLongLong();
    return rc;
}

// One result row of two columns: the count and the reason of the highest set-aside LocalID still
// present, both over existing readings only.
int CountSetAside(CDbConnection* db, qint64* count, QString* lastReason)
{
    CCellTable cells;
    const int rc =
        DbGetTable(db,
                   QStringLiteral("select count(*),(select n.Reason from ServerNotes n join SaveData d "
                                  "on d.ID=n.LocalID where n.Kind=?1 order by n.LocalID desc limit 1) "
                                  "from ServerNotes n join SaveData d on d.ID=n.LocalID where n.Kind=?1"),
                   cells, nullptr, nullptr, {setAsideKind()});
    // Cells 0 and 1 are the column names, 2 the count, 3 the reason.
    if (rc == 0) {
        *count = cells.utf8At(2).toLongLong();
        if (lastReason)
            *lastReason = cells.at(3);
    }
    return rc;
}

// Starts a transaction of its own, so it must not be called while the connection is already inside
// one.
int WriteServerNotes(CDbConnection* db, EServerNote kind, const QList<SServerNote>& notes,
                     const QList<qint64>& taken)
{
    // Nothing to note: no transaction and no write.
    if (notes.isEmpty() && taken.isEmpty())
        return 0;
    // IMMEDIATE takes the write lock before the first insert, so it cannot fail partway through
    // for lack of it.
    if (const int rc = DbExec(QStringLiteral("BEGIN IMMEDIATE"), db); rc != 0)
        return rc;
    int rc = 0;
    for (const SServerNote& note : notes) {
        rc =
            DbExec(QStringLiteral("insert or replace into ServerNotes(LocalID,Kind,Reason) values(?,?,?)"),
                   db, {QString::number(note.localId), QString::number(static_cast<int>(kind)), note.reason});
        if (rc != 0)
            break;
    }
    // The rc check comes first so that a failed insert skips every delete.
    for (qint64 id : taken) {
        if (rc != 0)
            break;
        // Only set-aside notes are dropped; a reading noted as deleted keeps its note.
        rc = DbExec(QStringLiteral("delete from ServerNotes where LocalID=? and Kind=?"), db,
                    {QString::number(id), setAsideKind()});
    }
    if (rc == 0)
        rc = DbExec(QStringLiteral("COMMIT"), db);
    // A failed COMMIT is rolled back too; the rollback's own result is ignored and the first
    // failure's code is returned.
    if (rc != 0)
        DbExec(QStringLiteral("ROLLBACK"), db);
    return rc;
}

// On a failed read, or when the stored Server digest is missing or differs, the result is the
// defaults: invalid awaySince and knownOnServer -1.
SServerMemory ReadServerMemory(CDbConnection* db, const QString& server)
{
    SServerMemory memory;
    CCellTable cells;
    int rows = 0;
    if (DbGetTable(db, QStringLiteral("select Name,Value from ServerMemory"), cells, &rows) != 0)
        return memory;
    QString forServer;
    for (int r = 0; r < rows; ++r) {
        const QString name = cells.cell(r, 0);
        const QString value = cells.cell(r, 1);
        // An empty AwaySince, as written for "not away", parses to an invalid QDateTime.
        if (name == QLatin1String("Server"))
            forServer = value;
        else if (name == QLatin1String("AwaySince"))
            memory.awaySince = QDateTime::fromString(value, Qt::ISODate);
        else if (name == QLatin1String("KnownOnServer"))
            memory.knownOnServer = value.toLongLong();
    }
    // What was noted of another server says nothing of this one.
    if (forServer != serverKey(server))
        return SServerMemory();
    return memory;
}

// All three rows go in one transaction, so the Server digest never stands beside another server's
// values.
int WriteServerMemory(CDbConnection* db, const QString& server, const SServerMemory& memory)
{
    if (const int rc = DbExec(QStringLiteral("BEGIN IMMEDIATE"), db); rc != 0)
        return rc;
    const QString sql = QStringLiteral("insert or replace into ServerMemory(Name,Value) values(?,?)");
    int rc = DbExec(sql, db, {QStringLiteral("Server"), serverKey(server)});
    // The column is NOT NULL, so "not away" is stored as an empty text; a valid time is stored in
    // UTC ISO form.
    if (rc == 0)
        rc =
            DbExec(sql, db,
                   {QStringLiteral("AwaySince"),
                    memory.awaySince.isValid() ? memory.awaySince.toUTC().toString(Qt::ISODate) : QString()});
    if (rc == 0)
        rc = DbExec(sql, db, {QStringLiteral("KnownOnServer"), QString::number(memory.knownOnServer)});
    if (rc == 0)
        rc = DbExec(QStringLiteral("COMMIT"), db);
    if (rc != 0)
        DbExec(QStringLiteral("ROLLBACK"), db);
    return rc;
}
