// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Products.h"

#include "store/AuditTrail.h"
#include "store/Readings.h"

#include <sqlite3.h>

namespace {

// Stores product definitions in the Products table and records every change to them in the audit
// trail, inside the same write transaction. kCreateTable is the schema. kColumns sets the column
// order that productFrom reads by index, productParams binds and describe labels, so these three
// must change together. Numbers are bound as text with 17 significant digits. Unset limits are
// bound as empty text, which the statements turn into NULL with nullif.
const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS Products("
                                 "Name TEXT PRIMARY KEY NOT NULL,"
                                 "Code TEXT NOT NULL DEFAULT '',"
                                 "Nominal REAL NOT NULL,"
                                 "Unit TEXT NOT NULL,"
                                 "Tare REAL NOT NULL DEFAULT 0,"
                                 "Slot INTEGER NOT NULL,"
                                 "Tne REAL,T1 REAL,T2 REAL,Upper REAL)";

const char* const kColumns = "Name,Code,Nominal,Unit,Tare,Slot,Tne,T1,T2,Upper";

QString number(double v)
{
    // 17 significant digits read back as the same double: 0.1 is written as 0.10000000000000001.
    return QString::number(v, 'g', 17);
}

QString optionalNumber(const std::optional<double>& v)
{
    return v ? number(*v) : QString(); // empty text is bound as NULL (nullif)
}

std::optional<double> optionalFrom(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Text that is not a number gives 0.
    return text.toDouble();
}

// Cells are read by their position in kColumns, and an empty limit cell becomes an unset limit.
SProduct productFrom(const CCellTable& cells, int row)
{
    SProduct p;
    p.name = cells.cell(row, 0);
    p.code = cells.cell(row, 1);
    p.nominal = cells.cell(row, 2).toDouble();
    p.unit = cells.cell(row, 3);
    p.tare = cells.cell(row, 4).toDouble();
    p.slot = cells.cell(row, 5).toInt();
    p.tne = optionalFrom(cells.cell(row, 6));
    p.t1 = optionalFrom(cells.cell(row, 7));
    p.t2 = optionalFrom(cells.cell(row, 8));
    p.upper = optionalFrom(cells.cell(row, 9));
    return p;
}

DbParams productParams(const SProduct& p)
{
    return {p.name,
            p.code,
            number(p.nominal),
            p.unit,
            number(p.tare),
            QString::number(p.slot),
            optionalNumber(p.tne),
            optionalNumber(p.t1),
            optionalNumber(p.t2),
            optionalNumber(p.upper)};
}

// A product as its audit entry records it: the columns with their values,
// "Name=Coffee;Code=;Nominal=500;…" (an unset limit is empty).
QString describe(const SProduct& p)
{
    // Names and values pair up by index, because both follow kColumns.
    const QStringList names = QString::fromLatin1(kColumns).split(QLatin1Char(','));
    const DbParams values = productParams(p);
    QStringList parts;
    for (qsizetype i = 0; i < names.size(); ++i)
        parts << names.at(i) + QLatin1Char('=') + values.at(i);
    return parts.join(QLatin1Char(';'));
}

// A product's limits decide the zone each reading is stored with: every change
// of them goes to the audit trail, in the transaction that makes it.
int recordDefinition(CDbConnection* db, const QString& before, const QString& after)
{
    // An empty before marks a new product, and an empty after marks a deleted one.
    return RecordSettingChanges(db, {{QStringLiteral("Products"), before, after}});
}

} // namespace

int CreateProductsTable(CDbConnection* db)
{
    // The audit trail records the products' changes: it lives with the readings.
    if (const int rc = CreateReadingsTable(db); rc != 0)
        return rc;
    return DbExec(QString::fromLatin1(kCreateTable), db);
}

int SelectProducts(CDbConnection* db, QList<SProduct>* products)
{
    CCellTable cells;
    int rows = 0;
    const int rc =
        DbGetTable(db, QStringLiteral("select %1 from Products order by Name").arg(QLatin1String(kColumns)),
                   cells, &rows);
    // The list is cleared even when the select fails.
    products->clear();
    if (rc != 0)
        return rc;
    for (int r = 0; r < rows; ++r)
        products->append(productFrom(cells, r));
    return 0;
}

// *found is cleared first, so it stays false on any failure.
int SelectProduct(CDbConnection* db, const QString& name, SProduct* product, bool* found)
{
    *found = false;
    CCellTable cells;
    int rows = 0;
    const int rc =
        DbGetTable(db, QStringLiteral("select %1 from Products where Name=?").arg(QLatin1String(kColumns)),
                   cells, &rows, nullptr, {name});
    if (rc != 0)
        return rc;
    if (rows > 0) {
        *product = productFrom(cells, 0);
        *found = true;
    }
    return 0;
}

int SaveProduct(CDbConnection* db, const SProduct& product, const QString& formerName)
{
    // Every early return below leaves the transaction without committing.
    CDbWriteTransaction transaction(db);
    if (transaction.beginResult() != 0)
        return transaction.beginResult();
    const QString values = QStringLiteral("?,?,?,?,?,?,nullif(?,''),nullif(?,''),nullif(?,''),nullif(?,'')");
    QString before;
    // An empty formerName means an insert. A name that already exists fails on the primary key,
    // and that code is returned.
    if (formerName.isEmpty()) {
        if (const int rc = DbExec(
                QStringLiteral("insert into Products(%1) values(%2)").arg(QLatin1String(kColumns), values),
                db, productParams(product));
            rc != 0)
            return rc;
    } else {
        SProduct former;
        bool found = false;
        if (const int rc = SelectProduct(db, formerName, &former, &found); rc != 0)
            return rc;
        if (!found)
            return SQLITE_NOTFOUND;
        // An unchanged definition writes nothing and adds no audit entry.
        if (former == product)
            return 0; // nothing changed, nothing to record
        before = describe(former);
        DbParams params = productParams(product);
        // formerName is the eleventh value, used by the where clause, so a rename changes Name in
        // place.
        params << formerName;
        if (const int rc =
                DbExec(QStringLiteral("update Products set Name=?,Code=?,Nominal=?,Unit=?,Tare=?,Slot=?,"
                                      "Tne=nullif(?,''),T1=nullif(?,''),T2=nullif(?,''),Upper=nullif(?,'') "
                                      "where Name=?"),
                       db, params);
            rc != 0)
            return rc;
    }
    if (const int rc = recordDefinition(db, before, describe(product)); rc != 0)
        return rc;
    return transaction.commit();
}

int DeleteProduct(CDbConnection* db, const QString& name, bool* removed)
{
    if (removed)
        *removed = false;
    CDbWriteTransaction transaction(db);
    if (transaction.beginResult() != 0)
        return transaction.beginResult();
    SProduct former;
    bool found = false;
    // A missing product returns 0 with removed false and writes no audit entry.
    if (const int rc = SelectProduct(db, name, &former, &found); rc != 0 || !found)
        return rc;
    if (const int rc = DbExec(QStringLiteral("delete from Products where Name=?"), db, {name}); rc != 0)
        return rc;
    if (const int rc = recordDefinition(db, describe(former), QString()); rc != 0)
        return rc;
    if (const int rc = transaction.commit(); rc != 0)
        return rc;
    // removed becomes true only after the commit has succeeded.
    if (removed)
        *removed = true;
    return 0;
}
