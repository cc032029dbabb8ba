// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Database.h"

#include <QDateTime>
#include <QList>

// What the forwarder reads and keeps in Tarelog.db. The readings go to the server
// in ID order; where to start comes from the server (the highest local ID it holds
// of this file), never from the file. The file keeps only what the server cannot
// tell: the readings set aside (the server refused them, each with the server's
// reason), the readings deleted on the server (so this station's browser shows
// them so), and for the status line since when the server has been away and how
// far it had got then. SaveData itself is never changed here.

// The columns a reading travels with: its ID (LocalID on the server), then the
// columns of SaveData after ID, then its seal (Seals.h): the server keeps it, so
// a file rewritten after sending no longer matches the server.
enum EForwardColumn : int
{
    FwdId = 0,
    FwdAddTime = 1,
    FwdLine0 = 2,     // Line0Data .. Line9Data are 2 .. 11
    FwdUserVar1 = 12, // UserVar1 .. UserVar5 are 12 .. 16
    FwdRemark = 17,
    FwdProduct = 18, // Product, Net, Zone are 18 .. 20
    FwdSeal = 21,    // last, after what the reading holds
    ForwardColumnCount = 22
};

// What the server did with a reading, as the file notes it (ServerNotes.Kind).
enum class EServerNote : int
{
    SetAside = 1, // the server refused it; Reason says why; tried again later
    Deleted = 2   // deleted on the server; Reason holds when ("yyyy-MM-dd HH:mm:ss", local time)
};

// Makes the table of the notes where missing (the records browser, which may
// open the file before the forwarder has).
int CreateServerNotesTable(CDbConnection* db);

// Opens the file for the forwarder and makes its tables where missing. Null
// when the file cannot be opened or takes no table.
DbConnection OpenForwardJournal(const QString& fileName, int legacyCodePage, int* rc = nullptr);

// At most limit readings with an ID above afterId that are not set aside, in ID
// order, in the columns above.
int SelectReadingsToForward(CDbConnection* db, qint64 afterId, int limit, CCellTable& rows);
// At most limit readings set aside (that still exist) with an ID above afterId,
// in ID order, in the columns above.
int SelectSetAsideReadings(CDbConnection* db, qint64 afterId, int limit, CCellTable& rows);
// Readings above afterId that are not set aside.
int CountReadingsAfter(CDbConnection* db, qint64 afterId, qint64* count);
// The readings set aside that still exist, and the reason of the latest.
int CountSetAside(CDbConnection* db, qint64* count, QString* lastReason);

struct SServerNote
{
    qint64 localId = 0;
    QString reason;
};
// Notes (replacing any earlier note of the same reading) and drops the set-aside
// notes of the readings in taken, in one synced transaction.
int WriteServerNotes(CDbConnection* db, EServerNote kind, const QList<SServerNote>& notes,
                     const QList<qint64>& taken = {});

// The server's state kept across restarts, for the server the connection string
// names (kept as a digest of the string): since when it has been away (invalid: it was not), and the highest
// local ID it was known to hold (-1: not known). Both are shown, never used to
// decide what is sent.
struct SServerMemory
{
    QDateTime awaySince;
    qint64 knownOnServer = -1;
};
SServerMemory ReadServerMemory(CDbConnection* db, const QString& server);
int WriteServerMemory(CDbConnection* db, const QString& server, const SServerMemory& memory);
