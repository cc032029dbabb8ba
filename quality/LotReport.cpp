// SPDX-License-Identifier: GPL-3.0-or-later
#include "quality/LotReport.h"

#include "store/Products.h"

#include <QJsonArray>

namespace {

// Maps an unset optional to JSON null, so the key is still present in the object; a set value goes
// in as a plain number.
QJsonValue optional(const std::optional<double>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Each net is stored at the same index as its reading, so the charts and statistics can work on a
// plain vector of doubles. The figures are then worked out over the whole lot again, not only over
// the new readings, so the cost grows with the lot.
void SLotData::append(const std::vector<SLotReading>& more)
{
    for (const SLotReading& r : more) {
        readings.push_back(r);
        nets.push_back(r.net);
    }
    statistics = LotStatistics(nets, limits, product.nominal);
}

// The lot is reset first, so a failed load never leaves the previous lot's data behind. Failed
// readings leave only the product and limits filled in. A lot with zero readings still returns
// Loaded, with n 0 and a failing verdict.
ELotLoad LoadLot(CDbConnection* db, const SLotQuery& query, SLotData* lot)
{
    *lot = SLotData();
    bool found = false;
    if (SelectProduct(db, query.product, &lot->product, &found) != 0)
        return ELotLoad::Failed;
    if (!found)
        return ELotLoad::UnknownProduct;
    lot->limits = ProductLimits(lot->product);
    lot->query = query;
    std::vector<SLotReading> readings;
    if (SelectLotReadings(db, query, &readings) != 0)
        return ELotLoad::Failed;
    lot->append(readings);
    return ELotLoad::Loaded;
}

QJsonObject LotJson(const SLotData& lot)
{
    const SLotStatistics& s = lot.statistics;
    QJsonObject o;
    o.insert(QStringLiteral("product"), lot.product.name);
    o.insert(QStringLiteral("code"), lot.product.code);
    o.insert(QStringLiteral("nominal"), lot.product.nominal);
    o.insert(QStringLiteral("unit"), lot.product.unit);
    o.insert(QStringLiteral("tare"), lot.product.tare);
    o.insert(QStringLiteral("tne"), optional(lot.limits.tne));
    // T1 and T2 are plain doubles, so the validity of the limits decides whether they are written
    // as null.
    o.insert(QStringLiteral("t1"), lot.limits.valid ? QJsonValue(lot.limits.t1) : QJsonValue());
    o.insert(QStringLiteral("t2"), lot.limits.valid ? QJsonValue(lot.limits.t2) : QJsonValue());
    o.insert(QStringLiteral("upper"), optional(lot.limits.upper));
    // Only a lot named by a parameter (lotParameter above zero) reports a value here; every other
    // kind of query gives null.
    if (lot.query.lotParameter > 0)
        o.insert(QStringLiteral("lot"), lot.query.lotValue);
    else
        o.insert(QStringLiteral("lot"), QJsonValue());
    o.insert(QStringLiteral("from"), lot.firstTime().isEmpty() ? QJsonValue() : QJsonValue(lot.firstTime()));
    o.insert(QStringLiteral("to"), lot.lastTime().isEmpty() ? QJsonValue() : QJsonValue(lot.lastTime()));
    o.insert(QStringLiteral("n"), s.n);
    // With no packs, the mean, min, max and range are zeros, so they are written as null rather
    // than as a misleading 0.
    o.insert(QStringLiteral("mean"), s.n > 0 ? QJsonValue(s.mean) : QJsonValue());
    o.insert(QStringLiteral("sd"), optional(s.sd));
    o.insert(QStringLiteral("min"), s.n > 0 ? QJsonValue(s.min) : QJsonValue());
    o.insert(QStringLiteral("max"), s.n > 0 ? QJsonValue(s.max) : QJsonValue());
    o.insert(QStringLiteral("range"), s.n > 0 ? QJsonValue(s.range) : QJsonValue());
    o.insert(QStringLiteral("ok"), s.ok);
    o.insert(QStringLiteral("below_t1"), s.belowT1);
    o.insert(QStringLiteral("below_t2"), s.belowT2);
    o.insert(QStringLiteral("over"), s.over);
    o.insert(QStringLiteral("share_below_t1"), s.shareBelowT1);
    o.insert(QStringLiteral("cpk"), optional(s.cpk));
    // An empty lot always reports "fail", because pass needs n above zero.
    o.insert(QStringLiteral("verdict"), s.pass ? QStringLiteral("pass") : QStringLiteral("fail"));
    o.insert(QStringLiteral("failed"), QJsonArray::fromStringList(s.failed));
    return o;
}
