// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ServerReadings.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace {

// Text columns everywhere: the local file stores any length in its VARCHAR(30)
// columns, and a limit here would refuse a reading that is already stored.
// AddTime compares byte by byte (collation "C"), as the local file compares it,
// whatever the database's locale. FileID is empty only in rows from before file
// identities.
const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS SaveData("
                                 "ID bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
                                 "FileID uuid,"
                                 "LocalID bigint NOT NULL,"
                                 "Station text NOT NULL,"
                                 "AddTime text COLLATE \"C\" NOT NULL,"
                                 "Line0Data text,Line1Data text,Line2Data text,Line3Data text,Line4Data text,"
                                 "Line5Data text,Line6Data text,Line7Data text,Line8Data text,Line9Data text,"
                                 "UserVar1 text,UserVar2 text,UserVar3 text,UserVar4 text,UserVar5 text,"
                                 "remark text,"
                                 "Product text,Net text,Zone text,"
                                 "UtcOffset integer,"
                                 "WeighedAt timestamptz,"
                                 "ReceivedAt timestamptz NOT NULL DEFAULT now(),"
                                 "DeletedAt timestamptz,"
                                 "DeletedBy text,"
                                 "Seal text)";
// A table of an earlier server version: (Station, LocalID) was the first one's
// key; the filling-control columns (Product, Net, Zone) and the seal came later.
const char* const kUpgrade[] = {
    "ALTER TABLE SaveData ADD COLUMN IF NOT EXISTS FileID uuid,"
    "ADD COLUMN IF NOT EXISTS UtcOffset integer,"
    "ADD COLUMN IF NOT EXISTS WeighedAt timestamptz,"
    "ADD COLUMN IF NOT EXISTS ReceivedAt timestamptz NOT NULL DEFAULT now(),"
    "ADD COLUMN IF NOT EXISTS DeletedAt timestamptz,"
    "ADD COLUMN IF NOT EXISTS DeletedBy text,"
    "ADD COLUMN IF NOT EXISTS Product text,"
    "ADD COLUMN IF NOT EXISTS Net text,"
    "ADD COLUMN IF NOT EXISTS Zone text,"
    "ADD COLUMN IF NOT EXISTS Seal text",
    "ALTER TABLE SaveData DROP CONSTRAINT IF EXISTS savedata_station_localid_key",
    // Their offset was not kept: the server's own zone is the best guess.
    "UPDATE SaveData SET WeighedAt=AddTime::timestamp AT TIME ZONE current_setting('TimeZone') "
    "WHERE WeighedAt IS NULL AND AddTime ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$'",
};
const char* const kCreateRest[] = {
    "CREATE UNIQUE INDEX IF NOT EXISTS SaveData_FileID_LocalID ON SaveData(FileID, LocalID)",
    "CREATE INDEX IF NOT EXISTS SaveData_WeighedAt ON SaveData(WeighedAt)",
    "CREATE INDEX IF NOT EXISTS SaveData_Station_WeighedAt ON SaveData(Station, WeighedAt)",
    "CREATE INDEX IF NOT EXISTS SaveData_Deleted ON SaveData(FileID, DeletedAt) WHERE DeletedAt IS NOT NULL",
    "CREATE TABLE IF NOT EXISTS Stations("
    "FileID uuid PRIMARY KEY,"
    "Station text NOT NULL,"
    "Host text NOT NULL,"
    "Registered timestamptz NOT NULL DEFAULT now(),"
    "LastSent timestamptz,"
    "ReplacedAt timestamptz,"
    "ReplacedBy uuid)",
    "CREATE UNIQUE INDEX IF NOT EXISTS Stations_Station ON Stations(Station) WHERE ReplacedAt IS NULL",
    // Event: registered, renamed (Previous: the former name) or replaced (Previous:
    // the file that held the name).
    "CREATE TABLE IF NOT EXISTS StationEvents("
    "ID bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    "At timestamptz NOT NULL DEFAULT now(),"
    "FileID uuid NOT NULL,"
    "Event text NOT NULL,"
    "Station text NOT NULL,"
    "Previous text,"
    "Host text NOT NULL,"
    "ByUser text NOT NULL DEFAULT current_user)",
};
// Stations creating the tables at the same moment take turns (CREATE ... IF NOT
// EXISTS alone can fail when two run at once). Any number will do; this one is
// "Tarelog" in ASCII.
const char* const kCreateLock = "select pg_advisory_xact_lock(23737338431889255)";

const char* const kForwardColumns =
    "AddTime,Line0Data,Line1Data,Line2Data,Line3Data,Line4Data,Line5Data,"
    "Line6Data,Line7Data,Line8Data,Line9Data,UserVar1,UserVar2,UserVar3,UserVar4,"
    "UserVar5,remark,Product,Net,Zone,Seal";
const char* const kKeywordColumns[] = {"AddTime", "UserVar1", "UserVar2", "UserVar3", "UserVar4", "UserVar5"};
// The widest offsets from UTC in use: a local day lies within these of the same UTC day.
constexpr qint64 kEarliestOffset = -12 * 3600;
constexpr qint64 kLatestOffset = 14 * 3600;

// A PostgreSQL array of IDs: digits and commas only, bound as one value.
QByteArray idArray(const QList<qint64>& ids)
{
    QByteArray a("{");
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            a += ',';
        a += QByteArray::number(ids.at(i));
    }
    return a + '}';
}

QByteArray uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toLatin1();
}

// The viewer's time zone, for the server's times: an IANA name the server knows.
QByteArray viewerZone()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    return id.isEmpty() ? QByteArray("UTC") : id;
}

// SQLite's LIKE folds ASCII letters only; so does lower() under collation "C",
// where the database's locale would fold every letter it knows.
QByteArray likePattern(const QString& keyword)
{
    QByteArray pattern = keyword.toUtf8();
    for (char& c : pattern)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return '%' + pattern + '%';
}

bool rollback(CPgConnection* conn)
{
    if (conn && conn->isOpen())
        PgExec(conn, "ROLLBACK", {}, nullptr);
    return false;
}

// A failure that lies in one reading's values (SQLSTATE classes 22, data
// exception: a character the database's encoding lacks, a value too long for a
// column an administrator narrowed; 23, a constraint an administrator added),
// not in the connection, the table or the role.
bool isReadingsFault(const SPgError& error)
{
    return error.kind == EPgFailure::Refused &&
           (error.sqlState.startsWith("22") || error.sqlState.startsWith("23"));
}

qsizetype at(int row, int column)
{
    return static_cast<qsizetype>(row + 1) * ForwardColumnCount + column;
}

// Inserts the rows with these indexes in one statement; the LocalIDs it stored go to inserted.
bool insertRows(CPgConnection* conn, const SServerBatch& batch, const QByteArray& station,
                const CCellTable& rows, const QList<int>& which, QSet<qint64>* inserted, SPgError* error,
                const PgStopCheck& stop)
{
    constexpr int kPerRow = ForwardColumnCount + 2;
    QByteArray sql("insert into SaveData(FileID,Station,LocalID,");
    sql += kForwardColumns;
    sql += ",UtcOffset,WeighedAt) values ";
    PgParams params;
    params.reserve(static_cast<size_t>(which.size()) * kPerRow + 2);
    params.push_back(uuidText(batch.file));
    params.push_back(station);
    int n = 3;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (qsizetype i = 0; i < which.size(); ++i) {
        const int r = which.at(i);
        if (i > 0)
            sql += ',';
        sql += "($1::uuid,$2,$" + QByteArray::number(n++) + "::bigint";
        for (int c = 1; c < ForwardColumnCount; ++c)
            sql += ",$" + QByteArray::number(n++);
        sql += ",$" + QByteArray::number(n++) + "::integer";
        sql += ",$" + QByteArray::number(n++) + "::timestamptz)";
        for (int c = 0; c < ForwardColumnCount; ++c)
            params.push_back(rows.utf8At(at(r, c)).toByteArray());
        // The time the station stamped, as an instant: its date and time in the
        // station's zone. A stamp that is no time (never written so by this
        // program) counts as weighed now.
        const QString stamp = rows.at(at(r, FwdAddTime));
        const QDate date = QDate::fromString(stamp.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(stamp.mid(11), QStringLiteral("HH:mm:ss"));
        QDateTime weighed(date, time, batch.zone);
        if (stamp.size() != 19 || !weighed.isValid())
            weighed = now.toTimeZone(batch.zone);
        params.push_back(QByteArray::number(weighed.offsetFromUtc()));
        params.push_back(weighed.toUTC().toString(Qt::ISODate).toLatin1());
    }
    sql += " on conflict (FileID,LocalID) do nothing returning LocalID";
    CCellTable stored;
    if (!PgExec(conn, sql, params, error, stop, &stored))
        return false;
    for (int r = 0; r < stored.rowCount(); ++r)
        inserted->insert(stored.utf8At(r + 1).toLongLong());
    return true;
}

// The readings the server held already must be these very readings (sent before
// a crash or a lost answer); otherwise another copy of this file has sent other
// readings under the same IDs. A reading deleted on the server is left deleted.
bool sameAsServer(CPgConnection* conn, const SServerBatch& batch, const CCellTable& rows,
                  const QHash<qint64, int>& repeated, SPgError* error, const PgStopCheck& stop)
{
    QByteArray sql("select LocalID,");
    sql += kForwardColumns;
    sql += ",DeletedAt is not null from SaveData where FileID=$1::uuid and LocalID=any($2::bigint[])";
    CCellTable held;
    if (!PgExec(conn, sql, {uuidText(batch.file), idArray(repeated.keys())}, error, stop, &held))
        return false;
    constexpr int kColumns = ForwardColumnCount + 1;
    for (int h = 0; h < held.rowCount(); ++h) {
        const auto cell = [&](int c) { return held.utf8At(static_cast<qsizetype>(h + 1) * kColumns + c); };
        if (cell(ForwardColumnCount) == "t")
            continue;
        const qint64 id = cell(FwdId).toLongLong();
        const int r = repeated.value(id, -1);
        bool same = r >= 0;
        // Two seals tell it at once (the values may have been corrected since,
        // the seal is of the reading as first stored); a reading the server took
        // before seals is told by its values.
        if (same && !cell(FwdSeal).isEmpty() && !rows.utf8At(at(r, FwdSeal)).isEmpty()) {
            same = cell(FwdSeal) == rows.utf8At(at(r, FwdSeal));
        } else {
            for (int c = FwdAddTime; same && c < FwdSeal; ++c)
                same = cell(c) == rows.utf8At(at(r, c));
        }
        if (!same) {
            *error = {EPgFailure::Refused,
                      QCoreApplication::translate(
                          "CServerForwarder",
                          "the server holds another reading %1 of this Tarelog.db (stored %2); is a copy of "
                          "this file sending too?")
                          .arg(id)
                          .arg(QString::fromUtf8(cell(FwdAddTime))),
                      {}};
            return false;
        }
    }
    return true;
}

} // namespace

bool CreateServerTable(CPgConnection* conn, SPgError* error, const PgStopCheck& stop)
{
    // Whether every table is there as this version makes it.
    const auto complete = [&](bool* yes) {
        CCellTable cells;
        if (!PgExec(conn,
                    "select to_regclass('SaveData') is not null and to_regclass('Stations') is not null and "
                    "to_regclass('StationEvents') is not null and exists(select 1 from pg_attribute where "
                    "attrelid=to_regclass('SaveData') and attname='zone' and not attisdropped) and "
                    "exists(select 1 from pg_attribute where attrelid=to_regclass('SaveData') and "
                    "attname='seal' and not attisdropped)",
                    {}, error, stop, &cells))
            return false;
        *yes = cells.utf8At(1) == "t";
        return true;
    };
    bool done = false;
    if (!complete(&done))
        return false;
    if (done)
        return true; // a table without a column this program needs shows it at the first statement
    if (!PgExec(conn, "BEGIN", {}, error, stop))
        return false;
    if (!PgExec(conn, kCreateLock, {}, error, stop) || !complete(&done))
        return rollback(conn);
    // Another station made them while this one waited for its turn: altering
    // them again would only lock out the stations already sending.
    if (done)
        return PgExec(conn, "COMMIT", {}, error, stop) || rollback(conn);
    if (!PgExec(conn, kCreateTable, {}, error, stop))
        return rollback(conn);
    for (const char* statement : kUpgrade)
        if (!PgExec(conn, statement, {}, error, stop))
            return rollback(conn);
    for (const char* statement : kCreateRest)
        if (!PgExec(conn, statement, {}, error, stop))
            return rollback(conn);
    return PgExec(conn, "COMMIT", {}, error, stop) || rollback(conn);
}

bool SendServerBatch(CPgConnection* conn, const SServerBatch& batch, const CCellTable& rows,
                     SBatchResult* result, SPgError* error, const BeforeCommit& beforeCommit,
                     const PgStopCheck& stop)
{
    const int count = rows.rowCount();
    if (count == 0 || rows.columnCount() != ForwardColumnCount) {
        *result = SBatchResult();
        return true;
    }
    auto exec = [&](const QByteArray& sql, const PgParams& params = {}, CCellTable* cells = nullptr) {
        return PgExec(conn, sql, params, error, stop, cells);
    };
    // The whole batch in one statement; should one reading (or a few) be what the
    // server cannot take, everything is rolled back and the batch goes again one
    // reading at a time, so that each is told apart and the others still go.
    for (const bool oneByOne : {false, true}) {
        *result = SBatchResult();
        if (!exec("BEGIN"))
            return false;
        // First the file's registration: the row stays locked to the end, so a
        // takeover of the name waits for this batch, or this batch sees it and sends nothing.
        CCellTable registered;
        if (!exec("update Stations set LastSent=now() where FileID=$1::uuid and ReplacedAt is null returning "
                  "Station",
                  {uuidText(batch.file)}, &registered))
            return rollback(conn);
        if (registered.rowCount() < 1) {
            result->replaced = true;
            rollback(conn);
            return true;
        }
        result->station = registered.cell(0, 0);
        const QByteArray station = result->station.toUtf8();

        QSet<qint64> inserted;
        if (!oneByOne) {
            QList<int> all(count);
            for (int r = 0; r < count; ++r)
                all[r] = r;
            if (!insertRows(conn, batch, station, rows, all, &inserted, error, stop)) {
                const bool again = isReadingsFault(*error);
                rollback(conn);
                if (again)
                    continue;
                return false;
            }
        } else {
            for (int r = 0; r < count; ++r) {
                if (!exec("SAVEPOINT reading"))
                    return rollback(conn);
                if (insertRows(conn, batch, station, rows, {r}, &inserted, error, stop)) {
                    if (!exec("RELEASE SAVEPOINT reading"))
                        return rollback(conn);
                    continue;
                }
                if (!isReadingsFault(*error))
                    return rollback(conn);
                result->setAside.append({rows.utf8At(at(r, FwdId)).toLongLong(), error->message});
                if (!exec("ROLLBACK TO SAVEPOINT reading"))
                    return rollback(conn);
            }
            *error = SPgError();
        }
        QSet<qint64> refused;
        for (const SServerNote& note : std::as_const(result->setAside))
            refused.insert(note.localId);
        QHash<qint64, int> repeated;
        for (int r = 0; r < count; ++r) {
            const qint64 id = rows.utf8At(at(r, FwdId)).toLongLong();
            if (refused.contains(id))
                continue;
            result->taken.append(id);
            if (!inserted.contains(id))
                repeated.insert(id, r);
        }
        if (!repeated.isEmpty() && !sameAsServer(conn, batch, rows, repeated, error, stop))
            return rollback(conn);
        if (beforeCommit && !beforeCommit(*result)) {
            *error = {
                EPgFailure::Passing,
                QCoreApplication::translate(
                    "CServerForwarder", "the readings the server refused could not be noted in Tarelog.db"),
                {}};
            return rollback(conn);
        }
        return exec("COMMIT") || rollback(conn);
    }
    return false; // not reached: the second round ends in one of the returns above
}

bool SelectDeletedOnServer(CPgConnection* conn, const QUuid& file, const QString& after,
                           QList<SServerNote>* deleted, QString* latest, SPgError* error,
                           const PgStopCheck& stop)
{
    // Deletes commit in an order of their own: those that committed since the last
    // look may carry a slightly earlier time, so the look reaches back a while.
    QByteArray sql("select LocalID,to_char(DeletedAt at time zone 'UTC','YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"') "
                   "from SaveData where FileID=$1::uuid and DeletedAt is not null");
    PgParams params{uuidText(file)};
    if (!after.isEmpty()) {
        sql += " and DeletedAt>$2::timestamptz-interval '10 minutes'";
        params.push_back(after.toLatin1());
    }
    sql += " order by DeletedAt";
    CCellTable rows;
    if (!PgExec(conn, sql, params, error, stop, &rows))
        return false;
    deleted->clear();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString when = rows.cell(r, 1);
        const QDateTime local = QDateTime::fromString(when, Qt::ISODateWithMs).toLocalTime();
        deleted->append({rows.utf8At(static_cast<qsizetype>(r + 1) * 2).toLongLong(),
                         local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        *latest = when;
    }
    return true;
}

QByteArray ServerSearchStatement(const QString& from, const QString& to, const QString& keyword,
                                 const QString& station, PgParams* params)
{
    QByteArray sql("select ");
    sql += ReadingRowColumns(); // the ID in them is the server's own
    sql += ",Station,to_char(ReceivedAt at time zone $3,'YYYY-MM-DD HH24:MI:SS')";
    sql +=
        " from SaveData where DeletedAt is null and AddTime collate \"C\">=$1 and AddTime collate \"C\"<$2";
    *params = {from.toUtf8(), DayAfter(to).toUtf8(), viewerZone()};
    // The days as instants, wide enough for every zone: the index on WeighedAt
    // then gives the rows in the order they were weighed.
    const QDate first = QDate::fromString(from, QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(to, QStringLiteral("yyyy-MM-dd"));
    if (first.isValid() && last.isValid()) {
        const QDateTime lo = QDateTime(first, QTime(0, 0), Qt::UTC).addSecs(-kLatestOffset);
        const QDateTime hi = QDateTime(last.addDays(1), QTime(0, 0), Qt::UTC).addSecs(-kEarliestOffset);
        params->push_back(lo.toString(Qt::ISODate).toLatin1());
        params->push_back(hi.toString(Qt::ISODate).toLatin1());
        sql += " and WeighedAt>=$4::timestamptz and WeighedAt<$5::timestamptz";
    }
    if (!station.isEmpty()) {
        params->push_back(station.toUtf8());
        sql += " and Station=$" + QByteArray::number(params->size());
    }
    if (!keyword.isEmpty()) {
        params->push_back(likePattern(keyword));
        const QByteArray p = "$" + QByteArray::number(params->size());
        sql += " and (";
        bool first = true;
        for (const char* column : kKeywordColumns) {
            if (!first)
                sql += " or ";
            first = false;
            // ESCAPE '': a backslash in the keyword is a backslash, as in SQLite.
            sql += QByteArray("lower(") + column + " collate \"C\") like " + p + " escape ''";
        }
        sql += ')';
    }
    sql += " order by WeighedAt,ID";
    return sql;
}

bool SearchServerReadings(CPgConnection* conn, const QString& from, const QString& to, const QString& keyword,
                          const QString& station, const DbRowVisitor& row, SPgError* error,
                          const PgStopCheck& stop)
{
    PgParams params;
    const QByteArray sql = ServerSearchStatement(from, to, keyword, station, &params);
    return PgForEachRow(conn, sql, params, row, error, stop);
}

bool DeleteServerReadings(CPgConnection* conn, const QList<qint64>& ids, qint64* deleted, SPgError* error,
                          const PgStopCheck& stop)
{
    // One statement, so one transaction: all of them or none. The row stays, its
    // values go: the key keeps a resend of the reading from bringing it back.
    qint64 affected = 0;
    const bool ok =
        PgExec(conn,
               "update SaveData set DeletedAt=now(),DeletedBy=current_user,Line0Data=null,Line1Data=null,"
               "Line2Data=null,Line3Data=null,Line4Data=null,Line5Data=null,Line6Data=null,Line7Data=null,"
               "Line8Data=null,Line9Data=null,UserVar1=null,UserVar2=null,UserVar3=null,UserVar4=null,"
               "UserVar5=null,remark=null,Product=null,Net=null,Zone=null where ID=any($1::bigint[]) and "
               "DeletedAt is null",
               {idArray(ids)}, error, stop, nullptr, &affected);
    if (deleted)
        *deleted = ok ? affected : 0;
    return ok;
}

bool SelectServerStations(CPgConnection* conn, QStringList* stations, SPgError* error,
                          const PgStopCheck& stop)
{
    // One step down the index per station rather than a pass over every reading.
    static const QByteArray sql =
        "with recursive s(name) as ("
        "(select Station from SaveData order by Station limit 1) union all "
        "select (select Station from SaveData where Station>s.name order by Station limit 1) from s "
        "where s.name is not null) "
        "select name from s where name is not null";
    CCellTable cells;
    if (!PgExec(conn, sql, {}, error, stop, &cells))
        return false;
    stations->clear();
    for (int r = 0; r < cells.rowCount(); ++r)
        stations->append(cells.cell(r, 0));
    return true;
}

bool CheckServerTableAccess(CPgConnection* conn, SServerTableAccess* access, SPgError* error,
                            const PgStopCheck& stop)
{
    CCellTable cells;
    if (!PgExec(conn,
                "select current_user,has_table_privilege('SaveData','INSERT') and "
                "has_table_privilege('Stations','INSERT') and has_table_privilege('Stations','UPDATE') and "
                "has_table_privilege('StationEvents','INSERT'),"
                "has_table_privilege('SaveData','SELECT'),has_table_privilege('SaveData','UPDATE')",
                {}, error, stop, &cells))
        return false;
    access->user = cells.cell(0, 0);
    access->insert = cells.utf8At(5) == "t";
    access->select = cells.utf8At(6) == "t";
    access->remove = cells.utf8At(7) == "t";
    return true;
}
