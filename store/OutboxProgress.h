// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Database.h"

// Statements for the outbox: how far each way out (MQTT, the webhook) got, in
// a table of its own in Tarelog.db (OutboxProgress: the way's name and the ID of
// the last reading it delivered), and the readings each still has to deliver.

int CreateOutboxProgressTable(CDbConnection* db);
// The way's mark; false (and *lastId untouched) when none is stored yet.
bool LoadOutboxMark(CDbConnection* db, const QString& way, qint64* lastId);
int SaveOutboxMark(CDbConnection* db, const QString& way, qint64 lastId);

// The highest reading ID in the file (0 when there is none).
qint64 SelectLastReadingId(CDbConnection* db);
// The readings after afterId, oldest first, at most limit of them, with the row
// columns of the row queries (ReadingRowColumns()).
int SelectReadingsAfter(CDbConnection* db, qint64 afterId, int limit, CCellTable& cells, int* rowCount);
// How many readings lie after afterId.
int CountReadingsAfterId(CDbConnection* db, qint64 afterId, qint64* count);
