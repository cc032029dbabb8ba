// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Database.h"

// What the forwarder reads and keeps in Tarelog.db. The readings go to the server
// in ID order; a small table of our own, ServerProgress, holds per server and
// station the highest ID the server has taken, so that after a restart only what
// it lacks goes. SaveData itself is never changed here.

// The columns a reading travels with: its ID (LocalID on the server), then the
// columns of SaveData after ID.
enum EForwardColumn : int
{
    FwdId = 0,
    FwdAddTime = 1,
    FwdLine0 = 2,     // Line0Data .. Line9Data are 2 .. 11
    FwdUserVar1 = 12, // UserVar1 .. UserVar5 are 12 .. 16
    FwdRemark = 17,
    ForwardColumnCount = 18
};

// Opens the file for the forwarder and makes the progress table where missing.
// Null when the file cannot be opened or takes no table.
DbConnection OpenForwardJournal(const QString& fileName, int legacyCodePage, int* rc = nullptr);
// 0 with *lastId = 0 when nothing has gone to this server under this station yet.
int ReadForwardMark(CDbConnection* db, const QString& server, const QString& station, qint64* lastId);
int WriteForwardMark(CDbConnection* db, const QString& server, const QString& station, qint64 lastId);
// At most limit readings with an ID above afterId, in ID order, in the columns above.
int SelectReadingsToForward(CDbConnection* db, qint64 afterId, int limit, CCellTable& rows);
int CountReadingsAfter(CDbConnection* db, qint64 afterId, qint64* count);
