// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/LotReadings.h"

#include "store/Readings.h"

#include <QDate>

namespace {

// Selects from SaveData the readings of a filling lot, the values an operator parameter took for a
// product, and the products of chosen readings. SelectLotReadingsAfter builds its filter from an
// SLotQuery and streams the matching rows, ordered by ID, into SLotReading records.
// SelectLotReadings runs the same query from ID 0. Each function clears its output first and
// returns 0 with nothing in it when HasFillingColumns is false. The helper here writes an ID list
// as JSON array text such as "[4,9]" for json_each, or "[]" when the list is empty.
QString idList(const QList<qint64>& ids)
{
    QString list = QStringLiteral("[");
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            list += QLatin1Char(',');
        list += QString::number(ids.at(i));
    }
    return list + QLatin1Char(']');
}

} // namespace

int SelectLotReadingsAfter(CDbConnection* db, const SLotQuery& query, qint64 after,
                           std::vector<SLotReading>* readings)
{
    readings->clear();
    if (!HasFillingColumns(db))
        return 0; // a file of the version before products holds no lot
    QString sql =
        QStringLiteral("select ID,AddTime,Net,Zone from SaveData where Product=?1 and Net<>'' and ID>?2 "
                       "and Deleted is null"); // a reading deleted and kept is in no lot
    // ?1 is the product and ?2 the ID bound. Each optional filter appends its value and then names
    // it by the new size: with a lot parameter and a from date, lotValue becomes ?3 and from
    // becomes ?4.
    DbParams params{query.product, QString::number(after)};
    // A lotParameter outside 1..3 (0 by default) adds no parameter filter, and only a checked
    // number is spliced into the column name.
    if (query.lotParameter >= 1 && query.lotParameter <= 3) {
        params << query.lotValue;
        sql += QStringLiteral(" and UserVar%1=?%2").arg(query.lotParameter).arg(params.size());
    }
    if (!query.from.isEmpty()) {
        params << query.from;
        sql += QStringLiteral(" and AddTime>=?%1").arg(params.size());
    }
    if (!query.to.isEmpty()) {
        // The upper bound is DayAfter(to) taken exclusively, so readings of the whole to day still
        // match.
        params << DayAfter(query.to);
        sql += QStringLiteral(" and AddTime<?%1").arg(params.size());
    }
    if (!query.ids.isEmpty()) {
        params << idList(query.ids);
        sql += QStringLiteral(" and ID in (select value from json_each(?%1))").arg(params.size());
    }
    sql += QStringLiteral(" order by ID");
    return DbForEachRow(db, sql, params, [readings](const std::vector<QByteArrayView>& row) {
        SLotReading r;
        r.id = row[0].toLongLong();
        r.addTime = QString::fromUtf8(row[1]);
        r.netText = QString::fromUtf8(row[2]);
        // Net text that does not parse as a number gives 0, while netText keeps what was stored.
        r.net = r.netText.toDouble();
        r.zone = QString::fromUtf8(row[3]);
        readings->push_back(std::move(r));
        // Returning true asks for every row; the function returns DbForEachRow's code.
        return true;
    });
}

int SelectLotReadings(CDbConnection* db, const SLotQuery& query, std::vector<SLotReading>* readings)
{
    return SelectLotReadingsAfter(db, query, 0, readings);
}

int SelectLotValues(CDbConnection* db, const QString& product, int k, QStringList* values)
{
    values->clear();
    // k is spliced into the column name, so it is checked before any SQL is built.
    if (k < 1 || k > 3)
        return 21; // SQLITE_MISUSE
    if (!HasFillingColumns(db))
        return 0;
    CCellTable cells;
    int rows = 0;
    // Grouping by value and ordering by each group's highest ID puts the most recently used value
    // first: A at IDs 3 and 8 and B at 5 give A, then B.
    const int rc =
        DbGetTable(db,
                   QStringLiteral("select UserVar%1 from SaveData where Product=? and UserVar%1<>'' "
                                  "and Deleted is null group by UserVar%1 order by max(ID) desc")
                       .arg(k),
                   cells, &rows, nullptr, {product});
    if (rc != 0)
        return rc;
    for (int r = 0; r < rows; ++r)
        values->append(cells.cell(r, 0));
    return 0;
}

int SelectProductsOfReadings(CDbConnection* db, const QList<qint64>& ids, QStringList* products)
{
    products->clear();
    if (!HasFillingColumns(db))
        return 0;
    CCellTable cells;
    int rows = 0;
    // Products are ordered by how many of the readings they hold, with ties broken by name. This
    // query does not filter on Deleted, and an empty ID list gives no products.
    const int rc =
        DbGetTable(db,
                   QStringLiteral("select Product from SaveData where Product<>'' and ID in (select "
                                  "value from json_each(?)) group by Product order by count(*) desc, "
                                  "Product"),
                   cells, &rows, nullptr, {idList(ids)});
    if (rc != 0)
        return rc;
    for (int r = 0; r < rows; ++r)
        products->append(cells.cell(r, 0));
    return 0;
}
