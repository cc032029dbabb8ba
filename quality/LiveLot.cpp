// SPDX-License-Identifier: GPL-3.0-or-later
#include "quality/LiveLot.h"

#include "store/Readings.h"

void CLiveLot::setProduct(const SProduct& product, int lotParameter)
{
    m_product = product;
    m_limits = ProductLimits(product);
    // A parameter outside 1..kUserParamCount becomes 0, which makes lots by day.
    m_lotParameter = lotParameter >= 1 && lotParameter <= kUserParamCount ? lotParameter : 0;
    m_lot.reset(m_limits, product.nominal);
    m_lotValue.clear();
    // An invalid day and an empty lot value make the next matching add() differ from them, so it
    // reloads the lot from the file.
    m_day = QDate();
}

void CLiveLot::load(CDbConnection* db, const QString& lotValue, const QDate& day)
{
    m_lot.reset(m_limits, m_product.nominal);
    m_day = day;
    m_query = SLotQuery();
    m_query.product = m_product.name;
    if (m_lotParameter > 0) {
        m_lotValue = lotValue;
        m_query.lotParameter = m_lotParameter;
        m_query.lotValue = lotValue;
    } else {
        m_lotValue = formatDate(day);
        // With no lot parameter, the query covers the one day from and to the same formatted date.
        m_query.from = m_query.to = m_lotValue;
    }
    // With no product the query is still filled in, but the lot stays empty.
    if (m_product.isNull())
        return;
    std::vector<SLotReading> readings;
    // A failed selection leaves the lot empty instead of partly filled.
    if (SelectLotReadings(db, m_query, &readings) != 0)
        return;
    for (const SLotReading& r : readings)
        m_lot.add(r.net);
}

bool CLiveLot::add(CDbConnection* db, const SReading& reading, const QDate& day)
{
    // Readings of any other product are not counted, and the call returns false.
    if (m_product.isNull() || reading.product != m_product.name)
        return false;
    const QString value =
        m_lotParameter > 0 ? reading.userVar[static_cast<size_t>(m_lotParameter)] : formatDate(day);
    if (m_lotParameter > 0 ? value != m_lotValue : day != m_day) {
        // The reload reads this reading from the file as well, so it is not added a second time.
        load(db, value, day); // the file holds this reading already
        return true;
    }
    // A reading with no net text is shown but not counted.
    if (!reading.net.isEmpty())
        m_lot.add(reading.net.toDouble());
    return true;
}
