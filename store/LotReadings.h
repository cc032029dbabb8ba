// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// Filling control's queries over SaveData: the readings of a lot. A lot is the
// readings of one product with one value of an operator parameter, or within a
// date range (or both), or a chosen set of readings. Readings whose product's
// slot held no weight (Net empty) are no pack of the lot.

struct SLotQuery
{
    QString product;
    int lotParameter = 0; // 1..3: only readings whose UserVar<k> is lotValue
    QString lotValue;
    QString from; // "yyyy-MM-dd", both included; empty: no bound
    QString to;
    QList<qint64> ids; // not empty: only these readings
};

struct SLotReading
{
    qint64 id = 0;
    QString addTime;
    double net = 0;
    QString netText;
    QString zone; // as stored when it was weighed
};

// The lot's readings in the order they were taken (by ID).
int SelectLotReadings(CDbConnection* db, const SLotQuery& query, std::vector<SLotReading>* readings);
// The readings of the lot with an ID above `after`, for a lot that grows.
int SelectLotReadingsAfter(CDbConnection* db, const SLotQuery& query, qint64 after,
                           std::vector<SLotReading>* readings);
// The values of UserVar<k> (k = 1..3) among the product's readings, the latest used first.
int SelectLotValues(CDbConnection* db, const QString& product, int k, QStringList* values);
// The products of these readings, the most frequent first (readings without one left out).
int SelectProductsOfReadings(CDbConnection* db, const QList<qint64>& ids, QStringList* products);
