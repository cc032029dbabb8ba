// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ServerStations.h"

namespace {

// Registrations take turns, so two files claiming one name at once are told
// apart: "TarelogS" in ASCII.
const char* const kRegisterLock = "select pg_advisory_xact_lock(6089916758233240403)";

// Gives the file's UUID as bare hex-and-dash text, which every statement here casts back with
// $1::uuid.
QByteArray uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toLatin1();
}

// Always returns false, so `return rollback(conn)` both ends the transaction and reports the
// failure; the ROLLBACK is skipped when the connection is already gone.
bool rollback(CPgConnection* conn)
{
    if (conn && conn->isOpen())
        PgExec(conn, "ROLLBACK", {}, nullptr);
    return false;
}

// "when" as the server wrote it (ISO 8601 in UTC).
QDateTime serverTime(const QString& text)
{
    // Empty or unparsable text, such as a NULL LastSent, gives a null QDateTime rather than a
    // wrong instant.
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    return t.isValid() ? t.toLocalTime() : QDateTime();
}

} // namespace

// Runs as one transaction under an advisory transaction lock. It returns false only when a
// statement fails. NameTaken returns true with the other holder filled in and nothing changed.
bool RegisterStation(CPgConnection* conn, const QUuid& file, const QString& station, const QString& host,
                     const QUuid& takeOverFrom, SStationRegistration* registration, SPgError* error,
                     const PgStopCheck& stop, const OwnReadingCheck& isOwnReading)
{
    *registration = SStationRegistration();
    const QByteArray me = uuidText(file);
    const QByteArray name = station.toUtf8();
    const QByteArray hostName = host.toUtf8();
    // Every statement shares the caller's error and stop check, so the first failure or stop
    // leaves its reason in *error.
    auto exec = [&](const QByteArray& sql, const PgParams& params, CCellTable* rows = nullptr) {
        return PgExec(conn, sql, params, error, stop, rows);
    };
    if (!exec("BEGIN", {}))
        return false;
    // The transaction-scoped lock is held until COMMIT or ROLLBACK, so a second registration waits
    // here and then sees this one's rows.
    if (!exec(kRegisterLock, {}))
        return rollback(conn);
    CCellTable rows;
    // The query returns this file's own row, if any, and the row of whichever file holds the name
    // now. LastSent is formatted in UTC with a trailing Z, so serverTime can parse it.
    if (!exec("select FileID::text,Station,Host,"
              "to_char(LastSent at time zone 'UTC','YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'),ReplacedAt is null "
              "from Stations where FileID=$1::uuid or (Station=$2 and ReplacedAt is null)",
              {me, name}, &rows))
        return rollback(conn);
    bool known = false;
    bool active = false;
    QString formerName;
    SStationHolder holder;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QUuid id = QUuid::fromString(rows.cell(r, 0));
        if (id == file) {
            known = true;
            formerName = rows.cell(r, 1);
            // Cells are indexed flat after one leading row of five cells, so row r's fifth column
            // sits at (r+1)*5+4; for r=0 that is 9. PostgreSQL writes true as "t".
            active = rows.utf8At(static_cast<qsizetype>(r + 1) * 5 + 4) == "t";
        } else {
            holder = {id, rows.cell(r, 2), serverTime(rows.cell(r, 3))};
        }
    }
    if (!holder.isNull()) {
        // Taking over the name is allowed only for the file the operator named; any other holder
        // blocks the name.
        if (holder.file != takeOverFrom) {
            registration->result = SStationRegistration::NameTaken;
            registration->holder = holder;
            rollback(conn);
            return true;
        }
        // The operator said this file is that station now: the other lets go of
        // the name, and the server notes who took it, from where and as whom.
        if (!exec("update Stations set ReplacedAt=now(),ReplacedBy=$1::uuid where FileID=$2::uuid",
                  {me, uuidText(holder.file)}) ||
            !exec("insert into StationEvents(FileID,Event,Station,Previous,Host) "
                  "values($1::uuid,'replaced',$2,$3,$4)",
                  {me, name, uuidText(holder.file), hostName}))
            return rollback(conn);
        registration->tookOver = true;
    }
    if (!known) {
        if (!exec("insert into Stations(FileID,Station,Host) values($1::uuid,$2,$3)", {me, name, hostName}) ||
            !exec("insert into StationEvents(FileID,Event,Station,Host) values($1::uuid,'registered',$2,$3)",
                  {me, name, hostName}))
            return rollback(conn);
        // Readings sent before file identities existed have a NULL FileID. Only the newest such
        // reading under this name is fetched, so the caller can recognise it as its own.
        CCellTable legacy;
        if (!exec("select "
                  "LocalID,AddTime,Line0Data,Line1Data,Line2Data,Line3Data,Line4Data,Line5Data,Line6Data,"
                  "Line7Data,Line8Data,Line9Data,UserVar1,UserVar2,UserVar3,UserVar4,UserVar5,remark,"
                  // An earlier version sent no product, net or zone: the file holds them empty.
                  "coalesce(Product,''),coalesce(Net,''),coalesce(Zone,'') from SaveData "
                  "where FileID is null and Station=$1 order by LocalID desc limit 1",
                  {name}, &legacy))
            return rollback(conn);
        if (legacy.rowCount() == 1 && isOwnReading) {
            QList<QByteArray> row;
            for (int c = 0; c < legacy.columnCount(); ++c)
                row << legacy.utf8At(legacy.columnCount() + c).toByteArray();
            // If the newest reading is this file's, every identity-less reading under the name is
            // claimed at once.
            if (isOwnReading(row) &&
                !exec("update SaveData set FileID=$1::uuid where FileID is null and Station=$2", {me, name}))
                return rollback(conn);
        }
    } else {
        // Reactivates the row even if it had been replaced, and updates its name and host.
        if (!exec("update Stations set Station=$2,Host=$3,ReplacedAt=null,ReplacedBy=null where "
                  "FileID=$1::uuid",
                  {me, name, hostName}))
            return rollback(conn);
        if (formerName != station) {
            if (!exec("insert into StationEvents(FileID,Event,Station,Previous,Host) "
                      "values($1::uuid,'renamed',$2,$3,$4)",
                      {me, name, formerName.toUtf8(), hostName}))
                return rollback(conn);
            registration->renamedFrom = formerName;
        } else if (!active && !registration->tookOver) {
            // The name is free again (its other holder took another): this file has it back.
            if (!exec("insert into StationEvents(FileID,Event,Station,Host) "
                      "values($1::uuid,'registered',$2,$3)",
                      {me, name, hostName}))
                return rollback(conn);
        }
    }
    CCellTable resume;
    if (!exec("select coalesce(max(LocalID),0) from SaveData where FileID=$1::uuid", {me}, &resume))
        return rollback(conn);
    // resumeAfter is the highest LocalID the server holds for this file, or 0 when it holds none;
    // a sender continues after it.
    registration->resumeAfter = resume.utf8At(1).toLongLong();
    // If COMMIT fails, the rollback still runs and the call reports failure.
    return exec("COMMIT", {}) || rollback(conn);
}
