// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "store/Database.h"

#include <vector>

// Statements run against the table StoredKeys: the key of each reading the
// capture side stored, written in the insert's own transaction. A reading that
// waited in the journal of readings not yet stored carries the same key, so
// its replay after a crash (between the insert's commit and the journal's
// update, say) finds it stored and does not store it twice.
//
// A key is needed only while the journal may still hold its reading; the
// committer prunes those it no longer needs.

int CreateStoredKeysTable(CDbConnection* db);

// Stores the reading under key in one transaction, unless the key is stored
// already: then nothing is written, *alreadyStored is set and *id is the row the
// key names. Returns the engine's result code (0 = success); on failure *error
// gets the engine's message (taken before the transaction is rolled back, which
// would clear it).
int InsertReadingOnce(CDbConnection* db, const SReading& reading, qint64 key, qint64* id = nullptr,
                      bool* alreadyStored = nullptr, QString* error = nullptr);

// Forgets these keys, in one transaction: called when no journal holds their
// readings any more.
int ForgetStoredKeys(CDbConnection* db, const std::vector<qint64>& keys);
