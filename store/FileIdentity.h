// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Database.h"

#include <QUuid>

// The identity of one Tarelog.db: 128 random bits, made the first time anything
// asks for it and kept in the file's table FileIdentity (one row, the ID as text
// in the 8-4-4-4-12 hexadecimal form). It names the file, not the PC or the
// station: a copy of the file carries the same identity, a new file gets a new one.
//
// The server keys every reading of this file by (identity, local ID), so a new
// station name, a new host name or another connection string never makes the
// same reading a second one; anything else that must tell one file's readings
// from another's (a chain of seals over the readings, for one) starts from it.
//
// Safe against every other connection to the file: two that ask at once for a
// file without one get the same identity. Null (QUuid()) when the file cannot
// be read, or has none and cannot be written; *rc then holds the engine's code.
QUuid FileIdentity(CDbConnection* db, int* rc = nullptr);
