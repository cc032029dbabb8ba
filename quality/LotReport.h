// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/FillingCheck.h"
#include "quality/LotStatistics.h"
#include "store/Database.h"
#include "store/LotReadings.h"

#include <QJsonObject>

#include <vector>

// Everything a lot's statistics, charts and report show: the product and its
// limits, which readings the lot holds, their nets in order and the figures.
struct SLotData
{
    SProduct product;
    SFillLimits limits;
    SLotQuery query;
    std::vector<SLotReading> readings; // in the order they were taken
    std::vector<double> nets;          // the same, nets only
    SLotStatistics statistics;

    // The first and the last reading's time ("yyyy-MM-dd hh:mm:ss"); empty without readings.
    QString firstTime() const { return readings.empty() ? QString() : readings.front().addTime; }
    QString lastTime() const { return readings.empty() ? QString() : readings.back().addTime; }
    // Adds readings (taken after those held) and works the figures out again.
    void append(const std::vector<SLotReading>& more);
};

enum class ELotLoad
{
    Loaded,
    UnknownProduct,
    Failed // the file could not be read
};
// Reads the product named in the query and the lot's readings; an empty lot loads too.
ELotLoad LoadLot(CDbConnection* db, const SLotQuery& query, SLotData* lot);

// The lot as one JSON object: the product's figures and limits (null when
// unset), the lot's statistics (numbers unrounded), the verdict ("pass" or
// "fail") and the failed rules ("mean", "t1", "t2").
QJsonObject LotJson(const SLotData& lot);
