// SPDX-License-Identifier: GPL-3.0-or-later
#include "outbox/ReadingJson.h"

#include "store/Readings.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>

// Reads each field from its column constant, so the result must carry the row queries' columns.
// The time is parsed back from the addTime text; text not in the yyyy-MM-dd HH:mm:ss form leaves
// it invalid.
SStoredReading ReadingFromRow(const CCellTable& cells, int row)
{
    SStoredReading r;
    r.id = cells.cell(row, ColId).toLongLong();
    for (int k = 0; k < kSlotCount; ++k)
        r.reading.lineValue[static_cast<size_t>(k)] = cells.cell(row, ColLine0 + k);
    // userVar counts from 1: the five columns from ColUserVar1 on go to slots 1 to 5, and slot 0
    // stays empty.
    for (int k = 1; k <= 5; ++k)
        r.reading.userVar[static_cast<size_t>(k)] = cells.cell(row, ColUserVar1 + k - 1);
    r.reading.remark = cells.cell(row, ColRemark);
    r.reading.addTime = cells.cell(row, ColAddTime);
    r.reading.product = cells.cell(row, ColProduct);
    r.reading.net = cells.cell(row, ColNet);
    r.reading.zone = cells.cell(row, ColZone);
    r.reading.time = QDateTime::fromString(r.reading.addTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return r;
}

namespace {

// A key not yet used in object: name, or name (2), name (3), …
QString freeKey(const QJsonObject& object, const QString& name)
{
    if (!object.contains(name))
        return name;
    // The loop has no upper bound and ends at the first free number: with "Weight" and "Weight
    // (2)" taken, n = 2 is in use and n = 3 returns "Weight (3)".
    for (int n = 2;; ++n)
        if (const QString key = QStringLiteral("%1 (%2)").arg(name).arg(n); !object.contains(key))
            return key;
}

} // namespace

QJsonObject ReadingJsonObject(const SStoredReading& stored, const SReadingJsonContext& context)
{
    // A sign, digits and an optional fraction: "12.5" and "-3" match, while "1e3", ".5", "12," and
    // "" do not. Being static, it is compiled once for all calls.
    static const QRegularExpression plainDecimal(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    const SReading& r = stored.reading;
    const SLineLayout& layout = context.layout;
    QJsonObject o;
    o.insert(QStringLiteral("id"), stored.id);
    o.insert(QStringLiteral("station"), context.station);
    // A reading without a parsed time falls back to its addTime text.
    QDateTime local =
        r.time.isValid() ? r.time : QDateTime::fromString(r.addTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The stamp counts as the station's local time, and converting it to its own UTC offset makes
    // ISODate write that offset, such as "+01:00".
    local.setTimeSpec(Qt::LocalTime);
    // A stamp that cannot be parsed leaves "time" out, while saved_at still carries the stored
    // text.
    if (local.isValid())
        o.insert(QStringLiteral("time"), local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate));
    o.insert(QStringLiteral("saved_at"), r.addTime);
    QJsonObject values;
    QJsonObject numbers;
    for (int k = 0; k < layout.shownSlots(); ++k) {
        QString caption = layout.caption(k);
        if (caption.isEmpty())
            caption = QStringLiteral("Line %1").arg(k + 1);
        // Two equal captions would overwrite each other, so freeKey gives the second one " (2)".
        // numbers reuses the same key, so a receiver can pair a number with its text.
        const QString key = freeKey(values, caption);
        const QString& text = r.lineValue[static_cast<size_t>(k)];
        values.insert(key, text);
        const QString trimmed = text.trimmed();
        if (layout.lineType[static_cast<size_t>(k)] == Number && plainDecimal.match(trimmed).hasMatch())
            numbers.insert(key, trimmed.toDouble());
    }
    o.insert(QStringLiteral("values"), values);
    o.insert(QStringLiteral("numbers"), numbers);
    QJsonObject parameters;
    for (int k = 0; k < kUserParamCount; ++k) {
        const QString& name = layout.userName[static_cast<size_t>(k)];
        // Unlabelled parameters are left out. The value index is k + 1 because userVar counts from
        // 1.
        if (!name.isEmpty())
            parameters.insert(freeKey(parameters, name), r.userVar[static_cast<size_t>(k + 1)]);
    }
    o.insert(QStringLiteral("parameters"), parameters);
    // Filling control: the product it was checked against, its net and its zone.
    if (!r.product.isEmpty()) {
        o.insert(QStringLiteral("product"), r.product);
        const QString net = r.net.trimmed();
        // A net that is empty or not a plain decimal goes out as JSON null, not as 0.
        if (plainDecimal.match(net).hasMatch())
            o.insert(QStringLiteral("net"), net.toDouble());
        else
            o.insert(QStringLiteral("net"), QJsonValue());
        o.insert(QStringLiteral("zone"), r.zone);
    }
    return o;
}

QByteArray ReadingJson(const SStoredReading& reading, const SReadingJsonContext& context)
{
    return QJsonDocument(ReadingJsonObject(reading, context)).toJson(QJsonDocument::Compact);
}
