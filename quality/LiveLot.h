// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/FillingCheck.h"
#include "quality/LotStatistics.h"
#include "store/Database.h"
#include "store/LotReadings.h"

#include <QDate>

// The lot the live check shows while a product is chosen: the readings of that
// product with the current value of the parameter that names lots, or, when
// no parameter names them, the product's readings of today. A reading with
// another value of that parameter starts (or goes back to) the lot of that
// value, read from the file.
class CLiveLot
{
public:
    // lotParameter: 0 (today), or 1..3 (the operator parameter naming the lot).
    void setProduct(const SProduct& product, int lotParameter);
    const SProduct& product() const { return m_product; }
    const SFillLimits& limits() const { return m_limits; }
    bool active() const { return !m_product.isNull(); }

    // Reads the lot of this value (or of that day) from the file.
    void load(CDbConnection* db, const QString& lotValue, const QDate& day);
    // A reading the capture side stored. True when it belongs to the product
    // (the live check shows it); a reading of another lot value reloads the lot.
    bool add(CDbConnection* db, const SReading& reading, const QDate& day);

    // The lot's name for the display: the parameter's value or the day.
    QString lotValue() const { return m_lotValue; }
    int lotParameter() const { return m_lotParameter; }
    SLotStatistics statistics() const { return m_lot.statistics(); }
    SLotQuery query() const { return m_query; }

private:
    SProduct m_product;
    SFillLimits m_limits;
    int m_lotParameter = 0;
    QString m_lotValue;
    QDate m_day;
    SLotQuery m_query;
    CLotAccumulator m_lot;
};
