// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ServerReadings.h"

#include <QSet>

namespace {

// Text columns everywhere: the local file stores any length in its VARCHAR(30)
// columns, and a limit here would refuse a reading that is already stored.
// AddTime compares byte by byte (collation "C"), as the local file compares it,
// whatever the database's locale.
const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS SaveData("
                                 "ID bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
                                 "Station text NOT NULL,"
                                 "LocalID bigint NOT NULL,"
                                 "AddTime text COLLATE \"C\" NOT NULL,"
                                 "Line0Data text,Line1Data text,Line2Data text,Line3Data text,Line4Data text,"
                                 "Line5Data text,Line6Data text,Line7Data text,Line8Data text,Line9Data text,"
                                 "UserVar1 text,UserVar2 text,UserVar3 text,UserVar4 text,UserVar5 text,"
                                 "remark text,"
                                 "UNIQUE (Station, LocalID))";
const char* const kCreateIndexes[] = {
    "CREATE INDEX IF NOT EXISTS SaveData_AddTime ON SaveData(AddTime)",
    "CREATE INDEX IF NOT EXISTS SaveData_Station_AddTime ON SaveData(Station, AddTime)",
};
// Stations creating the table at the same moment take turns (CREATE ... IF NOT
// EXISTS alone can fail when two run at once). Any number will do; this one is
// "Tarelog" in ASCII.
const char* const kCreateLock = "select pg_advisory_xact_lock(23737338431889255)";

const char* const kForwardColumns =
    "AddTime,Line0Data,Line1Data,Line2Data,Line3Data,Line4Data,Line5Data,"
    "Line6Data,Line7Data,Line8Data,Line9Data,UserVar1,UserVar2,UserVar3,UserVar4,"
    "UserVar5,remark";
const char* const kKeywordColumns[] = {"AddTime", "UserVar1", "UserVar2", "UserVar3", "UserVar4", "UserVar5"};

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

} // namespace

bool CreateServerTable(CPgConnection* conn, SPgError* error, const PgStopCheck& stop)
{
    CCellTable cells;
    if (!PgExec(conn, "select to_regclass('SaveData') is not null", {}, error, stop, &cells))
        return false;
    if (cells.utf8At(1) == "t")
        return true; // a table without a column this program needs shows it at the first statement
    if (!PgExec(conn, "BEGIN", {}, error, stop))
        return false;
    if (!PgExec(conn, kCreateLock, {}, error, stop) || !PgExec(conn, kCreateTable, {}, error, stop))
        return rollback(conn);
    for (const char* index : kCreateIndexes)
        if (!PgExec(conn, index, {}, error, stop))
            return rollback(conn);
    return PgExec(conn, "COMMIT", {}, error, stop) || rollback(conn);
}

bool InsertServerReadings(CPgConnection* conn, const QString& station, const CCellTable& rows,
                          QList<qint64>* repeated, SPgError* error, const PgStopCheck& stop)
{
    const int count = rows.rowCount();
    if (repeated)
        repeated->clear();
    if (count == 0 || rows.columnCount() != ForwardColumnCount)
        return true;
    QByteArray sql("insert into SaveData(Station,LocalID,");
    sql += kForwardColumns;
    sql += ") values ";
    PgParams params;
    params.reserve(static_cast<size_t>(count) * ForwardColumnCount + 1);
    params.push_back(station.toUtf8());
    int n = 2;
    for (int r = 0; r < count; ++r) {
        if (r > 0)
            sql += ',';
        sql += "($1,$" + QByteArray::number(n++) + "::bigint";
        for (int c = 1; c < ForwardColumnCount; ++c)
            sql += ",$" + QByteArray::number(n++);
        sql += ')';
        for (int c = 0; c < ForwardColumnCount; ++c)
            params.push_back(
                rows.utf8At(static_cast<qsizetype>(r + 1) * ForwardColumnCount + c).toByteArray());
    }
    sql += " on conflict (Station,LocalID) do nothing returning LocalID";
    CCellTable inserted;
    if (!PgExec(conn, sql, params, error, stop, &inserted))
        return false;
    if (repeated && inserted.rowCount() < count) {
        QSet<qint64> taken;
        for (int r = 0; r < inserted.rowCount(); ++r)
            taken.insert(inserted.utf8At(r + 1).toLongLong());
        for (int r = 0; r < count; ++r) {
            const qint64 id =
                rows.utf8At(static_cast<qsizetype>(r + 1) * ForwardColumnCount + FwdId).toLongLong();
            if (!taken.contains(id))
                repeated->append(id);
        }
    }
    return true;
}

bool SelectServerReadings(CPgConnection* conn, const QString& station, const QList<qint64>& localIds,
                          CCellTable& rows, SPgError* error, const PgStopCheck& stop)
{
    QByteArray sql("select LocalID,");
    sql += kForwardColumns;
    sql += " from SaveData where Station=$1 and LocalID=any($2::bigint[]) order by LocalID";
    return PgExec(conn, sql, {station.toUtf8(), idArray(localIds)}, error, stop, &rows);
}

QByteArray ServerSearchStatement(const QString& from, const QString& to, const QString& keyword,
                                 const QString& station, PgParams* params)
{
    QByteArray sql("select ");
    sql += ReadingRowColumns(); // the ID in them is the server's own
    sql += ",Station";
    sql += " from SaveData where AddTime collate \"C\">=$1 and AddTime collate \"C\"<$2";
    *params = {from.toUtf8(), DayAfter(to).toUtf8()};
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
    sql += " order by AddTime collate \"C\",ID";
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
    qint64 affected = 0;
    const bool ok = PgExec(conn, "delete from SaveData where ID=any($1::bigint[])", {idArray(ids)}, error,
                           stop, nullptr, &affected);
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
                "select current_user,has_table_privilege('SaveData','INSERT'),"
                "has_table_privilege('SaveData','SELECT'),has_table_privilege('SaveData','DELETE')",
                {}, error, stop, &cells))
        return false;
    access->user = cells.cell(0, 0);
    access->insert = cells.utf8At(5) == "t";
    access->select = cells.utf8At(6) == "t";
    access->remove = cells.utf8At(7) == "t";
    return true;
}
