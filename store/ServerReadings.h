// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/ForwardMark.h"
#include "store/PgConnection.h"
#include "store/Readings.h"

#include <QList>
#include <QStringList>

// Statements run against the server's table SaveData: the readings of every
// station, each under its station's name and its ID in that station's file
// (LocalID), with an ID of the server's own. The table lives in the schema the
// connection selects (search_path; public by default).

// The server's row queries give the columns of the local ones (ReadingRowColumns,
// the server's ID first), then the station.
inline constexpr int ColStation = ReadingColumnCount;
inline constexpr int ServerReadingColumnCount = ReadingColumnCount + 1;

// Makes the table and its indexes where missing; leaves an existing table and
// its rows alone. Safe when many stations run it at once. A station whose role
// may not create tables still works against a table an administrator made.
bool CreateServerTable(CPgConnection* conn, SPgError* error, const PgStopCheck& stop = {});

// Inserts the rows (in the forward columns) under station, in their order, in
// one statement; a reading the server holds already under the same station and
// LocalID is left as it is and its LocalID goes to repeated.
bool InsertServerReadings(CPgConnection* conn, const QString& station, const CCellTable& rows,
                          QList<qint64>* repeated, SPgError* error, const PgStopCheck& stop = {});
// The readings of station with these LocalIDs, in the forward columns, by LocalID.
bool SelectServerReadings(CPgConnection* conn, const QString& station, const QList<qint64>& localIds,
                          CCellTable& rows, SPgError* error, const PgStopCheck& stop = {});

// The search of the local store on the server: rows whose date lies from..to
// (both included), of station (every station when empty), and when keyword is
// not empty whose AddTime or a UserVar contains it, as SQLite's LIKE matches:
// '%' and '_' are wildcards, nothing escapes, ASCII letters match either case
// and every other character only itself. In time order, then by the server's ID.
bool SearchServerReadings(CPgConnection* conn, const QString& from, const QString& to, const QString& keyword,
                          const QString& station, const DbRowVisitor& row, SPgError* error,
                          const PgStopCheck& stop = {});
// The statement and the parameters of that search (the benchmark runs it beside psql).
QByteArray ServerSearchStatement(const QString& from, const QString& to, const QString& keyword,
                                 const QString& station, PgParams* params);
// Deletes the readings with these server IDs, all or none.
bool DeleteServerReadings(CPgConnection* conn, const QList<qint64>& ids, qint64* deleted, SPgError* error,
                          const PgStopCheck& stop = {});
// The names of the stations the server holds readings of, sorted.
bool SelectServerStations(CPgConnection* conn, QStringList* stations, SPgError* error,
                          const PgStopCheck& stop = {});

// What the connection may do with the table (after CreateServerTable).
struct SServerTableAccess
{
    QString user;
    bool insert = false;
    bool select = false;
    bool remove = false;
};
bool CheckServerTableAccess(CPgConnection* conn, SServerTableAccess* access, SPgError* error,
                            const PgStopCheck& stop = {});
