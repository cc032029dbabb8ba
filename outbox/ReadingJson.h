// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "store/Database.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A stored reading as other systems see it, one JSON form everywhere (MQTT, the
// webhook, the local API and its page):
//   {"id": 42, "station": "line-1", "time": "2026-12-17T10:20:30+01:00",
//    "saved_at": "2026-12-17 10:20:30", "values": {"<caption>": "<text as stored>"},
//    "numbers": {"<caption>": 12.5}, "parameters": {"<name>": "<value>"}}
// time is the reading's stamp with the station's UTC offset at that moment;
// saved_at the same stamp as the file keeps it. values holds the slots the
// lists show, under their captions; numbers those of them set to Number whose
// text is a plain decimal; parameters the labelled custom parameters. A reading
// checked against a product also carries "product", "net" (a number; null when
// its weight was none) and "zone" ("OK", "T1", "T2", "OVER").
struct SStoredReading
{
    qint64 id = 0;
    SReading reading;
};

// The reading of row `row` of a result with the row queries' columns.
SStoredReading ReadingFromRow(const CCellTable& cells, int row);

struct SReadingJsonContext
{
    QString station;
    SLineLayout layout;
};

QJsonObject ReadingJsonObject(const SStoredReading& reading, const SReadingJsonContext& context);
QByteArray ReadingJson(const SStoredReading& reading, const SReadingJsonContext& context);
