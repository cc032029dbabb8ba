#include "store/Readings.h"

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

const char* const kRowColumns =
    "ID,Line0Data,Line1Data,Line2Data,Line3Data,Line4Data,Line5Data,Line6Data,"
    "Line7Data,Line8Data,Line9Data,UserVar1,UserVar2,UserVar3,UserVar4,UserVar5,remark";

// The index pays for a short range. For a long one (the records browser opens on
// the whole year) reading the table in ID order beats visiting the index and then
// sorting every row by ID, so the index is kept out of it ("+AddTime").
//
// sliced: the statement reads at most ?N rows after the ID ?N-1 (the parameters
// after the keyword's), always in ID order.
QString searchStatement(bool withKeyword, const QString& from, const QString& to, bool sliced = false)
{
    const QDate first = QDate::fromString(from, QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(to, QStringLiteral("yyyy-MM-dd"));
    const bool shortRange = !sliced && first.isValid() && last.isValid() && first.daysTo(last) <= 31;
    QString sql = QStringLiteral("select %1 from SaveData where %2AddTime >= ?1 and AddTime < ?2")
                      .arg(QLatin1String(kRowColumns), shortRange ? QString() : QStringLiteral("+"));
    if (withKeyword)
        sql +=
            QStringLiteral(" and (AddTime like ?3 or UserVar1 like ?3 or UserVar2 like ?3 or UserVar3 like ?3"
                           " or UserVar4 like ?3 or UserVar5 like ?3)");
    const int next = withKeyword ? 4 : 3;
    if (sliced)
        sql += QStringLiteral(" and ID > ?%1").arg(next);
    sql += QStringLiteral(" order by ID");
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
    // A file we may not index (read-only, say) still serves its readings.
    DbExec(QString::fromLatin1(kCreateIndex), db);
    return 0;
}

int InsertReading(CDbConnection* db, const SReading& reading, qint64* id)
{
    static const QString sql = QStringLiteral(
        "insert into SaveData(AddTime,Line0Data,Line1Data,Line2Data,Line3Data,Line4Data,Line5Data,Line6Data,"
        "Line7Data,Line8Data,Line9Data,UserVar1,UserVar2,UserVar3,UserVar4,UserVar5,remark) "
        "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    DbParams params;
    params.reserve(17);
    params << reading.addTime;
    for (const QString& v : reading.lineValue)
        params << v;
    params << QString(); // Line9Data: the reading has nine slots
    for (int k = 1; k <= 5; ++k)
        params << reading.userVar[static_cast<size_t>(k)];
    params << reading.remark;
    const int rc = DbExec(sql, db, params);
    if (rc == 0 && id)
        *id = DbLastInsertId(db);
    return rc;
}

int SelectTodayReadings(CDbConnection* db, CCellTable& cells, int* rowCount, const QDate& today)
{
    const QString day = formatDate(today);
    return DbGetTable(db, searchStatement(false, day, day), cells, rowCount, nullptr,
                      searchParams(day, day, QString()));
}

int SelectParameterValues(CDbConnection* db, int k, CCellTable& cells, int* rowCount)
{
    if (k < 1 || k > 3)
        return 21; // SQLITE_MISUSE
    const QString column = QStringLiteral("UserVar%1").arg(k);
    return DbGetTable(db, QStringLiteral("select %1 from SaveData group by %1").arg(column), cells, rowCount);
}

int SearchReadings(CDbConnection* db, const QString& from, const QString& to, const QString& keyword,
                   CCellTable& cells, int* rowCount)
{
    return DbGetTable(db, searchStatement(!keyword.isEmpty(), from, to), cells, rowCount, nullptr,
                      searchParams(from, to, keyword));
}

int SearchReadings(CDbConnection* db, const QString& from, const QString& to, const QString& keyword,
                   const DbRowVisitor& row)
{
    return DbForEachRow(db, searchStatement(!keyword.isEmpty(), from, to), searchParams(from, to, keyword),
                        row);
}

int SearchReadingsInSlices(CDbConnection* db, const QString& from, const QString& to, const QString& keyword,
                           int sliceRows, const DbRowVisitor& row)
{
    const QString sql = searchStatement(!keyword.isEmpty(), from, to, true);
    qint64 after = -1;
    for (;;) {
        DbParams params = searchParams(from, to, keyword);
        params << QString::number(after) << QString::number(sliceRows);
        int rows = 0;
        bool stopped = false;
        const int rc = DbForEachRow(db, sql, params, [&](const std::vector<QByteArrayView>& cells) {
            ++rows;
            after = cells[ColId].toLongLong();
            stopped = !row(cells);
            return !stopped;
        });
        if (rc != 0 || stopped || rows < sliceRows)
            return rc;
    }
}

int DeleteReading(CDbConnection* db, qint64 id)
{
    return DbExec(QStringLiteral("delete from SaveData where ID=?;"), db, {QString::number(id)});
}

int DeleteReadings(CDbConnection* db, const QList<qint64>& ids)
{
    if (const int rc = DbExec(QStringLiteral("BEGIN IMMEDIATE"), db); rc != 0)
        return rc;
    for (qint64 id : ids) {
        if (const int rc = DeleteReading(db, id); rc != 0) {
            DbExec(QStringLiteral("ROLLBACK"), db);
            return rc;
        }
    }
    const int rc = DbExec(QStringLiteral("COMMIT"), db);
    if (rc != 0)
        DbExec(QStringLiteral("ROLLBACK"), db);
    return rc;
}
