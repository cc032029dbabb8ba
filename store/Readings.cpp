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

// AddTime is "YYYY-MM-DD hh:mm:ss", so "its date is day" is day <= AddTime < next day,
// which the index answers without looking at every row.
QString dayAfter(const QString& day)
{
    const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return day + QChar(0x7F); // not a date: compare by prefix
    return formatDate(d.addDays(1));
}

// The index pays for a short range. For a long one (the records browser opens on
// the whole year) reading the table in ID order beats visiting the index and then
// sorting every row by ID, so the index is kept out of it ("+AddTime").
QString searchStatement(bool withKeyword, const QString& from, const QString& to)
{
    const QDate first = QDate::fromString(from, QStringLiteral("yyyy-MM-dd"));
    const QDate last = QDate::fromString(to, QStringLiteral("yyyy-MM-dd"));
    const bool shortRange = first.isValid() && last.isValid() && first.daysTo(last) <= 31;
    QString sql = QStringLiteral("select %1 from SaveData where %2AddTime >= ?1 and AddTime < ?2")
                      .arg(QLatin1String(kRowColumns), shortRange ? QString() : QStringLiteral("+"));
    if (withKeyword)
        sql +=
            QStringLiteral(" and (AddTime like ?3 or UserVar1 like ?3 or UserVar2 like ?3 or UserVar3 like ?3"
                           " or UserVar4 like ?3 or UserVar5 like ?3)");
    sql += QStringLiteral(" order by ID");
    return sql;
}

DbParams searchParams(const QString& from, const QString& to, const QString& keyword)
{
    DbParams params{from, dayAfter(to)};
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

int CreateReadingsTable(CDbConnection* db)
{
    const int rc = DbExec(QString::fromLatin1(kCreateTable), db);
    if (rc != 0)
        return rc;
    // A file we may not index (read-only, say) still serves its readings.
    DbExec(QString::fromLatin1(kCreateIndex), db);
    return 0;
}

int InsertReading(CDbConnection* db, const SReading& reading)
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
    return DbExec(sql, db, params);
}

int SelectTodayReadings(CDbConnection* db, CCellTable& cells, int* rowCount, const QDate& today)
{
    const QString day = formatDate(today);
    return DbGetTable(db, searchStatement(false, day, day), cells, rowCount, nullptr,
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

int DeleteReading(CDbConnection* db, qint64 id)
{
    return DbExec(QStringLiteral("delete from SaveData where ID=?;"), db, {QString::number(id)});
}
