// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Readings.h"

#include "store/AuditTrail.h"
#include "store/ForwardJournal.h"
#include "store/Seals.h"

#include <algorithm>

namespace {

// Existing files were made by this statement; the columns stay exactly so.
const char* const kCreateTable = "CREATE TABLE IF Not EXISTS SaveData("
                                 "ID INTEGER PRIMARY KEY autoincrement,"
                                 "AddTime DATETIME,"
                                 "Line0Data VARCHAR(30),Line1Data VARCHAR(30),Line2Data VARCHAR(30),"
                                 "Line3Data VARCHAR(30),Line4Data VARCHAR(30),Line5Data VARCHAR(30),"
                                 "Line6Data VARCHAR(30),Line7Data VARCHAR(30),Line8Data VARCHAR(30),"
                                 "Line9Data VARCHAR(30),"
                                 "UserVar1 TEXT,UserVar2 TEXT,UserVar3 TEXT,UserVar4 TEXT,UserVar5 TEXT,"
                                 "remark TEXT)";

// The date filters compare AddTime as text against day boundaries, so this index serves them.
const char* const kCreateIndex = "CREATE INDEX IF NOT EXISTS SaveData_AddTime ON SaveData(AddTime)";

// Filling control's columns, added to the text's table; an older file gains them on open.
const char* const kFillingColumns[] = {"Product", "Net", "Zone"};
// Lots are the readings of a product (by a parameter's value or a date range).
const char* const kCreateProductIndex =
    "CREATE INDEX IF NOT EXISTS SaveData_Product ON SaveData(Product, AddTime)";

const char* const kRowColumns =
    "ID,Line0Data,Line1Data,Line2Data,Line3Data,Line4Data,Line5Data,Line6Data,"
    "Line7Data,Line8Data,Line9Data,UserVar1,UserVar2,UserVar3,UserVar4,UserVar5,remark,AddTime,"
    "Product,Net,Zone";
// The same for a file without the filling-control columns.
const char* const kRowColumnsWithoutFilling =
    "ID,Line0Data,Line1Data,Line2Data,Line3Data,Line4Data,Line5Data,Line6Data,"
    "Line7Data,Line8Data,Line9Data,UserVar1,UserVar2,UserVar3,UserVar4,UserVar5,remark,AddTime,"
    "'','',''";

QLatin1String rowColumns(CDbConnection* db)
{
    return QLatin1String(HasFillingColumns(db) ? kRowColumns : kRowColumnsWithoutFilling);
}

// How many of the named columns (a quoted SQL list: "'Product','Net'") SaveData
// has; 0 when the file cannot be read.
int columnsPresent(CDbConnection* db, QLatin1String names)
{
    CCellTable cells;
    int rows = 0;
    if (DbGetTable(db,
                   QStringLiteral("select count(*) from pragma_table_info('SaveData') where name in (%1)")
                       .arg(names),
                   cells, &rows) != 0 ||
        rows != 1)
        return 0;
    return cells.cell(0, 0).toInt();
}

bool hasDeletedColumn(CDbConnection* db)
{
    return columnsPresent(db, QLatin1String("'Deleted'")) == 1;
}

// The index pays for a short range. For a long one (the records browser opens on
// the whole year) reading the table in ID order beats visiting the index and then
// sorting every row by ID, so the index is kept out of it ("+AddTime").
//
// sliced: the statement reads at most ?N rows after the ID ?N-1 (the parameters
// after the keyword's), always in ID order.
QString searchStatement(CDbConnection* db, const QString& keyword, const QString& from, const QString& to,
                        bool sliced = false, bool notes = false, bool withDeleted = false)
{
    const bool withKeyword = !keyword.isEmpty();
    const QDate first = QDate::fromString(from, QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(to, QStringLiteral("yyyy-MM-dd"));
    const bool shortRange = !sliced && first.isValid() && last.isValid() && first.daysTo(last) <= 31;
    const QLatin1String columns = rowColumns(db);
    QString sql = QStringLiteral("select %1 from SaveData where %2AddTime >= ?1 and AddTime < ?2")
                      .arg(columns, shortRange ? QString() : QStringLiteral("+"));
    if (notes) {
        // What the server did with each reading, worded by the texts bound last
        // ("%1": the reason, or when it was deleted).
        const int texts = (withKeyword ? 4 : 3) + (sliced ? 2 : 0);
        // ('%1' is put together here: QString::arg would take it for its own.)
        const QString placeholder = QStringLiteral("'%") + QStringLiteral("1'");
        sql = QStringLiteral(
                  "select %1,NULL,NULL,case n.Kind when %2 then replace(?%3,%7,n.Reason) when %4 then "
                  "replace(?%5,%7,n.Reason) end from SaveData left join ServerNotes n on "
                  "n.LocalID=SaveData.ID where %6AddTime >= ?1 and AddTime < ?2")
                  .arg(columns)
                  .arg(static_cast<int>(EServerNote::SetAside))
                  .arg(texts)
                  .arg(static_cast<int>(EServerNote::Deleted))
                  .arg(texts + 1)
                  .arg(shortRange ? QString() : QStringLiteral("+"))
                  .arg(placeholder);
        sql.replace(QLatin1String("select ID,"), QLatin1String("select SaveData.ID,"));
    }
    if (withKeyword) {
        // Values of the code-page era hold other bytes for the same letters: a
        // keyword beyond ASCII is matched against their text (the time is ASCII).
        bool ascii = true;
        for (QChar c : keyword)
            ascii &= c.unicode() < 0x80;
        sql += QStringLiteral(" and (AddTime like ?3");
        for (int k = 1; k <= 5; ++k) {
            const QString column = QStringLiteral("UserVar%1").arg(k);
            sql += QStringLiteral(" or ") +
                   (ascii ? column
                          : QLatin1String(kTextFunction) + QLatin1Char('(') + column + QLatin1Char(')')) +
                   QStringLiteral(" like ?3");
        }
        sql += QLatin1Char(')');
    }
    // Readings marked deleted (kept in the file) leave the lists and exports. A
    // file of an earlier version that could not be brought up to date (being
    // read-only) has no marks.
    if (!withDeleted && hasDeletedColumn(db))
        sql += QStringLiteral(" and Deleted is null");
    const int next = withKeyword ? 4 : 3;
    if (sliced)
        sql += QStringLiteral(" and SaveData.ID > ?%1").arg(next);
    sql += QStringLiteral(" order by SaveData.ID");
    if (sliced)
        sql += QStringLiteral(" limit ?%1").arg(next + 1);
    return sql;
}

DbParams searchParams(const QString& from, const QString& to, const QString& keyword)
{
    DbParams params{from, DayAfter(to)};
    if (!keyword.isEmpty())
        params << QLatin1Char('%') + keyword + QLatin1Char('%');
    return params;
}

} // namespace

QString formatDate(const QDate& date)
{
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString formatTimestamp(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second());
}

const char* ReadingRowColumns()
{
    return kRowColumns;
}

QString DayAfter(const QString& day)
{
    const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return day + QChar(0x7F); // not a date: compare by prefix
    return formatDate(d.addDays(1));
}

int CreateReadingsTable(CDbConnection* db)
{
    const int rc = DbExec(QString::fromLatin1(kCreateTable), db);
    if (rc != 0)
        return rc;
    // Columns of our own after the text's: each reading's seal, and when it was
    // marked deleted (NULL while it was not). An older file gains them here.
    CCellTable columns;
    if (const int c =
            DbGetTable(db, QStringLiteral("select name from pragma_table_info('SaveData')"), columns);
        c != 0)
        return c;
    const QStringList names = columns.toStringList();
    // A table of that name that another program made is left as it is: its
    // readings are refused when they are stored, as they always were.
    if (!names.contains(QLatin1String("AddTime"), Qt::CaseInsensitive))
        return 0;
    for (const char* column : {"Seal", "Deleted"}) {
        if (names.contains(QLatin1String(column), Qt::CaseInsensitive))
            continue;
        if (const int a = DbExec(
                QStringLiteral("ALTER TABLE SaveData ADD COLUMN %1 TEXT").arg(QLatin1String(column)), db);
            a != 0)
            return a;
    }
    if (const int a = CreateAuditTable(db); a != 0)
        return a;
    if (const int a = CreateSealTable(db); a != 0)
        return a;
    if (!HasFillingColumns(db)) {
        // All three or none, so a file is either of this version or of the one before.
        if (DbExec(QStringLiteral("BEGIN IMMEDIATE"), db) == 0) {
            bool done = true;
            for (const char* column : kFillingColumns) {
                CCellTable cells;
                int rows = 0;
                if (DbGetTable(db, QStringLiteral("select 1 from pragma_table_info('SaveData') where name=?"),
                               cells, &rows, nullptr, {QLatin1String(column)}) != 0) {
                    done = false;
                    break;
                }
                if (rows == 0 &&
                    DbExec(QStringLiteral("ALTER TABLE SaveData ADD COLUMN %1 TEXT NOT NULL DEFAULT ''")
                               .arg(QLatin1String(column)),
                           db) != 0) {
                    done = false;
                    break;
                }
            }
            DbExec(QLatin1String(done ? "COMMIT" : "ROLLBACK"), db);
        }
        // A file that cannot be written still serves its readings, without products.
    }
    // A file we may not index (read-only, say) still serves its readings.
    DbExec(QString::fromLatin1(kCreateIndex), db);
    if (HasFillingColumns(db))
        DbExec(QString::fromLatin1(kCreateProductIndex), db);
    return 0;
}

bool HasFillingColumns(CDbConnection* db)
{
    return columnsPresent(db, QLatin1String("'Product','Net','Zone'")) == 3;
}

int InsertReading(CDbConnection* db, const SReading& reading, qint64* id)
{
    static const QString sql = QStringLiteral(
        "insert into SaveData(AddTime,Line0Data,Line1Data,Line2Data,Line3Data,Line4Data,Line5Data,Line6Data,"
        "Line7Data,Line8Data,Line9Data,UserVar1,UserVar2,UserVar3,UserVar4,UserVar5,remark,Product,Net,Zone) "
        "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    DbParams params;
    params.reserve(20);
    params << reading.addTime;
    for (const QString& v : reading.lineValue)
        params << v;
    params << QString(); // Line9Data: the reading has nine slots
    for (int k = 1; k <= 5; ++k)
        params << reading.userVar[static_cast<size_t>(k)];
    params << reading.remark << reading.product << reading.net << reading.zone;
    // The row and its seal are one write: a reading is never stored unsealed.
    CDbWriteTransaction transaction(db);
    if (transaction.beginResult() != 0)
        return transaction.beginResult();
    if (!IsSealed(db)) {
        if (const int rc = SealOlderReadings(db); rc != 0)
            return rc;
    }
    if (const int rc = DbExec(sql, db, params); rc != 0)
        return rc;
    const qint64 newId = DbLastInsertId(db);
    if (const int rc = SealNewReading(db, newId); rc != 0)
        return rc;
    if (const int rc = transaction.commit(); rc != 0)
        return rc;
    if (id)
        *id = newId;
    return 0;
}

int SelectTodayReadings(CDbConnection* db, CCellTable& cells, int* rowCount, const QDate& today)
{
    const QString day = formatDate(today);
    return DbGetTable(db, searchStatement(db, QString(), day, day), cells, rowCount, nullptr,
                      searchParams(day, day, QString()));
}

QString SelectLastReadingTime(CDbConnection* db, const QDate& today)
{
    const QString day = formatDate(today);
    CCellTable cells;
    int rows = 0;
    if (DbGetTable(db,
                   QStringLiteral("select AddTime from SaveData where AddTime >= ?1 and AddTime < ?2 "
                                  "order by ID desc limit 1"),
                   cells, &rows, nullptr, searchParams(day, day, QString())) != 0 ||
        rows < 1)
        return {};
    return cells.cell(0, 0);
}

int SelectParameterValues(CDbConnection* db, int k, CCellTable& cells, int* rowCount)
{
    if (k < 1 || k > 3)
        return 21; // SQLITE_MISUSE
    const QString column = QStringLiteral("UserVar%1").arg(k);
    CCellTable stored;
    int rows = 0;
    const int rc =
        DbGetTable(db, QStringLiteral("select %1 from SaveData group by %1").arg(column), stored, &rows);
    if (rc != 0) {
        cells.clear();
        return rc;
    }
    // A value stored in a code page and the same value stored as UTF-8 are two
    // groups of bytes but one text: each text once, in the byte order of its UTF-8.
    std::vector<QByteArrayView> values;
    values.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        values.push_back(stored.utf8At(r + 1));
    std::sort(values.begin(), values.end(), [](QByteArrayView a, QByteArrayView b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
    values.erase(std::unique(values.begin(), values.end()), values.end());
    cells.clear();
    cells.setColumnCount(1);
    cells.append(stored.at(0));
    for (const QByteArrayView& v : values)
        cells.append(v.data(), v.size());
    if (rowCount)
        *rowCount = static_cast<int>(values.size());
    return 0;
}

int SearchReadings(CDbConnection* db, const QString& from, const QString& to, const QString& keyword,
                   CCellTable& cells, int* rowCount)
{
    return DbGetTable(db, searchStatement(db, keyword, from, to), cells, rowCount, nullptr,
                      searchParams(from, to, keyword));
}

int SearchReadings(CDbConnection* db, const QString& from, const QString& to, const QString& keyword,
                   const DbRowVisitor& row, quint64 wanted, const SServerNoteTexts* notes, bool withDeleted)
{
    DbParams params = searchParams(from, to, keyword);
    if (notes)
        params << notes->setAside << notes->deleted;
    return DbForEachRow(db, searchStatement(db, keyword, from, to, false, notes, withDeleted), params, row,
                        nullptr, wanted);
}

int SearchReadingsInSlices(CDbConnection* db, const QString& from, const QString& to, const QString& keyword,
                           int sliceRows, const DbRowVisitor& row, quint64 wanted,
                           const SServerNoteTexts* notes, bool withDeleted)
{
    const QString sql = searchStatement(db, keyword, from, to, true, notes, withDeleted);
    qint64 after = -1;
    for (;;) {
        DbParams params = searchParams(from, to, keyword);
        params << QString::number(after) << QString::number(sliceRows);
        if (notes)
            params << notes->setAside << notes->deleted;
        int rows = 0;
        bool stopped = false;
        const int rc = DbForEachRow(
            db, sql, params,
            [&](const std::vector<QByteArrayView>& cells) {
                ++rows;
                after = cells[ColId].toLongLong();
                stopped = !row(cells);
                return !stopped;
            },
            nullptr, wanted | (quint64(1) << ColId));
        if (rc != 0 || stopped || rows < sliceRows)
            return rc;
    }
}

int DeleteReading(CDbConnection* db, qint64 id)
{
    return DbExec(QStringLiteral("delete from SaveData where ID=?;"), db, {QString::number(id)});
}
