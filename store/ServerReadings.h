// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/ForwardJournal.h"
#include "store/PgConnection.h"
#include "store/Readings.h"

#include <QList>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <functional>

// Statements run against the server's tables (in the schema the connection
// selects: search_path, public by default).
//
// SaveData holds the readings of every station, each keyed by the identity of
// the file it was weighed into and its ID there (FileID, LocalID), under the
// name its station had when it was sent, with an ID of the server's own, the
// server's time of receipt (ReceivedAt), the station's offset from UTC when it
// was weighed (UtcOffset, seconds) and the instant that makes (WeighedAt). A
// reading deleted on the server stays as a row with its key, its time and its
// station, DeletedAt and DeletedBy set and its values gone: no later resend of it
// can come back. Stations and StationEvents: see ServerStations.h.

// The server's row queries give the columns of the local ones (ReadingRowColumns,
// the server's ID first), then the station, then when the server received it
// (local time of the viewer, "yyyy-MM-dd HH:mm:ss").
inline constexpr int ColStation = ReadingColumnCount;
inline constexpr int ColReceivedAt = ReadingColumnCount + 1;
inline constexpr int ServerReadingColumnCount = ReadingColumnCount + 2;

// Makes the tables and indexes where missing, and brings a table of an earlier
// version of the program up to this one (its rows keep their values; they get
// a file identity when their station registers). Leaves everything else alone.
// Safe when many stations run it at once. A station whose role may not create
// tables still works against tables an administrator made.
bool CreateServerTable(CPgConnection* conn, SPgError* error, const PgStopCheck& stop = {});

// One batch of a file's readings (rows in the forward columns, in ID order).
struct SServerBatch
{
    QUuid file;
    QTimeZone zone = QTimeZone::systemTimeZone(); // the station's, to tell each reading's UTC offset
};
struct SBatchResult
{
    QString station;             // the name the readings went under (the file's on the server)
    QList<SServerNote> setAside; // readings the server refused, each with its reason
    QList<qint64> taken;         // readings the server holds now (new or held already)
    bool replaced = false;       // the file no longer holds a station name: nothing sent
};
// Called after the server has taken the batch, before it is committed: false
// rolls it back (the caller could not note what it must).
using BeforeCommit = std::function<bool(const SBatchResult& result)>;

// Sends the batch in one transaction: the file's registration is checked (and
// its last-sent time set), the readings inserted, the ones the server held
// already compared with what it holds, then beforeCommit, then the commit. A
// reading the server cannot take (a character its encoding lacks, say) is set
// aside and the others go on; any other refusal, and a reading held already
// with other values (another copy of this file), rolls everything back and
// fails (Refused). So the server ends with all of the batch but the readings
// set aside, or with nothing of it.
bool SendServerBatch(CPgConnection* conn, const SServerBatch& batch, const CCellTable& rows,
                     SBatchResult* result, SPgError* error, const BeforeCommit& beforeCommit = {},
                     const PgStopCheck& stop = {});

// The local IDs of the file's readings deleted on the server after `after` (an
// instant as the server wrote it, ISO 8601; empty: all), with when, in local
// time ("yyyy-MM-dd HH:mm:ss"); *latest: the latest deletion's instant, for the next call.
bool SelectDeletedOnServer(CPgConnection* conn, const QUuid& file, const QString& after,
                           QList<SServerNote>* deleted, QString* latest, SPgError* error,
                           const PgStopCheck& stop = {});

// The search of the local store on the server: rows whose date lies from..to
// (both included; each reading's date at its own station), of station (every
// station when empty), and when keyword is not empty whose AddTime or a UserVar
// contains it, as SQLite's LIKE matches: '%' and '_' are wildcards, nothing
// escapes, ASCII letters match either case and every other character only
// itself. Deleted readings are left out. In the order they were weighed, across
// time zones, then by the server's ID.
bool SearchServerReadings(CPgConnection* conn, const QString& from, const QString& to, const QString& keyword,
                          const QString& station, const DbRowVisitor& row, SPgError* error,
                          const PgStopCheck& stop = {});
// The statement and the parameters of that search (the benchmark runs it beside psql).
QByteArray ServerSearchStatement(const QString& from, const QString& to, const QString& keyword,
                                 const QString& station, PgParams* params);
// Marks the readings with these server IDs deleted, all or none (one statement).
bool DeleteServerReadings(CPgConnection* conn, const QList<qint64>& ids, qint64* deleted, SPgError* error,
                          const PgStopCheck& stop = {});
// The names of the stations the server holds readings of, sorted.
bool SelectServerStations(CPgConnection* conn, QStringList* stations, SPgError* error,
                          const PgStopCheck& stop = {});

// What the connection may do with the tables (after CreateServerTable).
struct SServerTableAccess
{
    QString user;
    bool insert = false; // readings, and the station's registration
    bool select = false;
    bool remove = false; // marking readings deleted
};
bool CheckServerTableAccess(CPgConnection* conn, SServerTableAccess* access, SPgError* error,
                            const PgStopCheck& stop = {});
