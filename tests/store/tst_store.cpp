// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/AuditTrail.h"
#include "store/FileIdentity.h"
#include "store/LotReadings.h"
#include "store/Products.h"
#include "store/Readings.h"
#include "store/TextCodec.h"

#include <QtTest>

#include <sqlite3.h>

#include <thread>

namespace {

// Builds a reading at the given time. Line0 gets v0 and Line1 gets v0 with "-1" appended, so "a"
// gives "a" and "a-1". An empty v0 leaves both empty. userVar slots 1 and 2 get u1 and u2, and
// every other field keeps its default.
SReading reading(const QString& addTime, const QString& v0 = {}, const QString& u1 = {},
                 const QString& u2 = {})
{
    SReading r;
    r.addTime = addTime;
    r.lineValue[0] = v0;
    r.lineValue[1] = v0.isEmpty() ? QString() : v0 + "-1";
    r.userVar[1] = u1;
    r.userVar[2] = u2;
    return r;
}

// Collects one column across the data rows. cell(r, col) counts from the first data row, and the
// column names stored ahead of the rows are not included.
QStringList column(const CCellTable& cells, int col)
{
    QStringList list;
    for (int r = 0; r < cells.rowCount(); ++r)
        list << cells.cell(r, col);
    return list;
}

} // namespace

// Each slot runs against a fresh Tarelog.db in one temporary folder shared by all slots. Extra
// files that some slots create under other names stay in that folder until the test object is
// destroyed.
class TestStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Opened in init and closed in cleanup, so each test slot gets its own connection.
    DbConnection m_db;

    // A failing QCOMPARE returns only from this helper. The calling slot then keeps running, but
    // it is already marked as failed.
    void insertAll(const QList<SReading>& rows)
    {
        for (const SReading& r : rows)
            QCOMPARE(InsertReading(m_db.get(), r), 0);
    }

private slots:
    // Qt runs this before every test slot.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Removing the file before opening makes each slot start from an empty database, not from
        // the rows the previous slot left.
        QFile::remove(m_dir.filePath("Tarelog.db"));
        m_db = DbOpen(m_dir.filePath("Tarelog.db"));
        QVERIFY(m_db);
        QCOMPARE(CreateReadingsTable(m_db.get()), 0);
    }
    // Runs after every slot, so the next init can delete the file.
    void cleanup() { DbClose(m_db); }

    void schemaKeepsItsColumns()
    {
        CCellTable cells;
        int rows = 0;
        QCOMPARE(DbGetTable(m_db.get(), "select name, type from pragma_table_info('SaveData')", cells, &rows),
                 0);
        // The text's eighteen columns, then the seal and the delete mark, then
        // filling control's three.
        QCOMPARE(rows, 23);
        // Index 1 is AddTime, Line0 to Line9 take indexes 2 to 11, UserVar1 to UserVar5 take 12 to
        // 16, and remark is 17.
        QCOMPARE(cells.cell(0, 0), QString("ID"));
        QCOMPARE(cells.cell(1, 1), QString("DATETIME"));
        QCOMPARE(cells.cell(11, 0), QString("Line9Data"));
        QCOMPARE(cells.cell(11, 1), QString("VARCHAR(30)"));
        QCOMPARE(cells.cell(17, 0), QString("remark"));
        QCOMPARE(cells.cell(18, 0), QString("Seal"));
        QCOMPARE(cells.cell(19, 0), QString("Deleted"));
        QCOMPARE(cells.cell(20, 0), QString("Product"));
        QCOMPARE(cells.cell(22, 0), QString("Zone"));
        // Creating again leaves the table and its rows alone.
        insertAll({reading("2024-05-06 10:00:00", "1")});
        QCOMPARE(CreateReadingsTable(m_db.get()), 0);
        // The row inserted before the second create is still found.
        QCOMPARE(SearchReadings(m_db.get(), "2024-05-06", "2024-05-06", {}, cells, &rows), 0);
        QCOMPARE(rows, 1);
    }

    // Covers quotes and SQL-like text, which must be stored literally, and a 40-character value.
    // Sqlite does not enforce a VARCHAR(30) length, so the 40-character value must come back
    // whole. It also covers Chinese text, characters no code page holds, and the empty string.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("apostrophe") << "O'Brien's";
        QTest::newRow("semicolon and quote") << "a;\"b\"; drop table SaveData;--";
        QTest::newRow("40 characters") << QString(40, QChar('w'));
        QTest::newRow("Chinese") << QString::fromUtf8("苹果 12.5公斤");
        QTest::newRow("outside every code page") << QString::fromUtf8("Ω ≈ 😀");
        QTest::newRow("empty") << QString();
    }
    // Writes one value into Line0 and UserVar1 to UserVar3, then checks that the search returns it
    // unchanged in each of those columns.
    void valuesRoundTrip()
    {
        QFETCH(QString, value);
        SReading r = reading("2024-05-06 10:00:00", value, value, value);
        r.userVar[3] = value;
        insertAll({r});
        CCellTable cells;
        int rows = 0;
        QCOMPARE(SearchReadings(m_db.get(), "2024-05-06", "2024-05-06", {}, cells, &rows), 0);
        QCOMPARE(rows, 1);
        // The search always returns ReadingColumnCount columns, the count the Col constants index
        // into.
        QCOMPARE(cells.columnCount(), int(ReadingColumnCount));
        QCOMPARE(cells.cell(0, ColLine0), value);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(cells.cell(0, ColUserVar1 + k), value);
        QCOMPARE(cells.cell(0, ColLine0 + 9), QString()); // Line9Data always empty
        // Stored as text, never NULL.
        CCellTable types;
        // Line9Data, UserVar5 and remark are never set by the helper. The typeof query shows what
        // the insert stored for fields left unset.
        QCOMPARE(DbGetTable(m_db.get(),
                            "select typeof(Line9Data), typeof(UserVar5), typeof(remark) from SaveData",
                            types),
                 0);
        // mid(3) skips the three column names at the front, leaving the single row's three typeof
        // results.
        QCOMPARE(types.toStringList().mid(3), QStringList({"text", "text", "text"}));
    }

    // Selects by the calendar day of AddTime. With May 7 the window runs from 00:00:00 on the 7th
    // up to, but not including, 00:00:00 on the 8th. So 23:59:59 on the 6th and midnight on the
    // 8th both fall outside.
    void todayAroundMidnight()
    {
        insertAll({reading("2024-05-06 23:59:59", "a"), reading("2024-05-07 00:00:00", "b"),
                   reading("2024-05-07 00:30:00", "c"), reading("2024-05-08 00:00:00", "d")});
        CCellTable cells;
        // Starts at -1 so the check that follows proves the call wrote the count.
        int rows = -1;
        QCOMPARE(SelectTodayReadings(m_db.get(), cells, &rows, QDate(2024, 5, 7)), 0);
        QCOMPARE(column(cells, ColLine0), QStringList({"b", "c"}));
        // A day with no rows still succeeds, with a row count of zero.
        QCOMPARE(SelectTodayReadings(m_db.get(), cells, &rows, QDate(2024, 5, 9)), 0);
        QCOMPARE(rows, 0);
        QCOMPARE(cells.size(), qsizetype(ReadingColumnCount)); // the column names only
        QCOMPARE(cells.at(0), QString("ID"));
    }

    // Lists the distinct values of the parameter numbered 2, which is stored in UserVar2. The
    // column takes that name, and the empty value counts as a value.
    void parameterValues()
    {
        CCellTable cells;
        int rows = -1;
        // On an empty table the result holds only the column name.
        QCOMPARE(SelectParameterValues(m_db.get(), 2, cells, &rows), 0);
        QCOMPARE(rows, 0);
        QCOMPARE(cells.toStringList(), QStringList({"UserVar2"}));
        insertAll(
            {reading("2024-05-06 10:00:00", "1", "x", "B"), reading("2024-05-06 10:00:01", "2", "x", "A"),
             reading("2024-05-06 10:00:02", "3", "y", "B"), reading("2024-05-06 10:00:03", "4", "y", "")});
        // The four rows hold B, A, B and the empty string. Duplicates collapse to three values,
        // listed as "", "A", "B".
        QCOMPARE(SelectParameterValues(m_db.get(), 2, cells, &rows), 0);
        QCOMPARE(rows, 3);
        QCOMPARE(column(cells, 0), QStringList({"", "A", "B"}));
    }

    // The rows are a on Jan 2 with UserVar1 "apple", and b on Mar 5 at 09:00 with UserVar1 "pear".
    // Then c on Mar 5 at 12:30 with UserVar2 "o'k", d on Dec 31 with UserVar5 "Apple pie", and e
    // in 2025, which every range here excludes.
    void search_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected"); // Line0Data of the rows found
        QTest::newRow("whole range") << "2024-01-01"
                                     << "2024-12-31"
                                     << "" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("single day") << "2024-03-05"
                                    << "2024-03-05"
                                    << "" << QStringList{"b", "c"};
        // A range whose start is after its end finds nothing, and is not an error.
        QTest::newRow("from after to") << "2024-03-06"
                                       << "2024-03-05"
                                       << "" << QStringList{};
        // The keyword is matched against the AddTime text too. "12:30" finds only c, and "2024-03"
        // finds the two rows of March.
        QTest::newRow("keyword in time") << "2024-01-01"
                                         << "2024-12-31"
                                         << "12:30" << QStringList{"c"};
        QTest::newRow("keyword month") << "2024-01-01"
                                       << "2024-12-31"
                                       << "2024-03" << QStringList{"b", "c"};
        // Matching ignores case. "APPLE" reaches a through UserVar1 and d through UserVar5, while
        // e is outside the range.
        QTest::newRow("keyword in user value, any case") << "2024-01-01"
                                                         << "2024-12-31"
                                                         << "APPLE" << QStringList{"a", "d"};
        // a and b hold "secret" in Line3, yet neither is found, so line values are not searched.
        QTest::newRow("keyword never in line values") << "2024-01-01"
                                                      << "2024-12-31"
                                                      << "secret" << QStringList{};
        // The keyword reaches the match as a LIKE pattern. "%" matches every row, and "_" matches
        // any single character, so "p_ar" finds "pear".
        QTest::newRow("percent matches all") << "2024-01-01"
                                             << "2024-12-31"
                                             << "%" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("underscore is a wildcard") << "2024-01-01"
                                                  << "2024-12-31"
                                                  << "p_ar" << QStringList{"b"};
        // The apostrophe must not break the statement, and it matches c's UserVar2.
        QTest::newRow("quote in keyword") << "2024-01-01"
                                          << "2024-12-31"
                                          << "o'k" << QStringList{"c"};
    }
    // Runs one search three ways and expects the same rows in the same order each time. The three
    // ways are a cell table, a row callback, and slices of 1, 2 and 100.
    void search()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        SReading a = reading("2024-01-02 08:00:00", "a", "apple");
        SReading b = reading("2024-03-05 09:00:00", "b", "pear");
        SReading c = reading("2024-03-05 12:30:00", "c", "", "o'k");
        SReading d = reading("2024-12-31 23:59:59", "d");
        d.userVar[5] = "Apple pie";
        a.lineValue[3] = b.lineValue[3] = "secret";
        insertAll({a, b, c, d, reading("2025-01-01 00:00:00", "e", "apple")});
        CCellTable cells;
        int rows = -1;
        QCOMPARE(SearchReadings(m_db.get(), from, to, keyword, cells, &rows), 0);
        QCOMPARE(column(cells, ColLine0), expected);
        QCOMPARE(rows, int(expected.size()));
        // The streaming search finds the same rows.
        QStringList streamed;
        QCOMPARE(SearchReadings(m_db.get(), from, to, keyword,
                                [&](const std::vector<QByteArrayView>& row) {
                                    streamed << QString::fromUtf8(row[ColLine0]);
                                    return true;
                                }),
                 0);
        QCOMPARE(streamed, expected);
        // In slices (one statement each, as on a file without the write-ahead log): the same rows.
        for (int slice : {1, 2, 100}) {
            QStringList sliced;
            QCOMPARE(SearchReadingsInSlices(m_db.get(), from, to, keyword, slice,
                                            [&](const std::vector<QByteArrayView>& row) {
                                                sliced << QString::fromUtf8(row[ColLine0]);
                                                return true;
                                            }),
                     0);
            QCOMPARE(sliced, expected);
        }
    }

    // Deletes the highest ID and inserts again. The new row must get a larger ID than the one
    // deleted, not reuse it.
    void deletedIdsAreNeverReused()
    {
        insertAll({reading("2024-05-06 10:00:00", "a"), reading("2024-05-06 10:00:01", "b")});
        CCellTable cells;
        int rows = 0;
        QCOMPARE(SearchReadings(m_db.get(), "2024-05-06", "2024-05-06", {}, cells, &rows), 0);
        // Row 1 is b, the later of the two inserts, so it holds the highest ID.
        const qint64 last = cells.cell(1, ColId).toLongLong();
        QCOMPARE(DeleteReading(m_db.get(), last), 0);
        insertAll({reading("2024-05-06 10:00:02", "c")});
        QCOMPARE(SearchReadings(m_db.get(), "2024-05-06", "2024-05-06", {}, cells, &rows), 0);
        // The deleted row no longer appears in the search.
        QCOMPARE(column(cells, ColLine0), QStringList({"a", "c"}));
        QVERIFY(cells.cell(1, ColId).toLongLong() > last);
    }

    // With a null connection every call returns nonzero. The search leaves the table empty and
    // accepts a null row count.
    void absentConnectionFails()
    {
        CCellTable cells;
        QVERIFY(InsertReading(nullptr, reading("2024-05-06 10:00:00")) != 0);
        QVERIFY(SearchReadings(nullptr, "2024-01-01", "2024-12-31", {}, cells, nullptr) != 0);
        QCOMPARE(cells.size(), qsizetype(0));
        QVERIFY(DeleteReading(nullptr, 1) != 0);
    }

    void unopenableFile()
    {
        // A path whose folder does not exist yields an empty connection.
        QVERIFY(!DbOpen(m_dir.filePath("no/such/folder/Tarelog.db")));
        // A folder in place of the file opens lazily at best, and then the table cannot be made.
        QVERIFY(QDir(m_dir.path()).mkpath("folder.db"));
        DbConnection db = DbOpen(m_dir.filePath("folder.db"));
        // Either the open fails or the table creation does. The test accepts both.
        QVERIFY(!db || CreateReadingsTable(db.get()) != 0);
        // A file that is no database: the table cannot be created.
        QFile junk(m_dir.filePath("junk.db"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of one letter give a file without a database header.
        junk.write(QByteArray(4096, 'j'));
        junk.close();
        DbConnection bad = DbOpen(junk.fileName());
        QVERIFY(!bad || CreateReadingsTable(bad.get()) != 0);
    }

    // Files of the code-page era hold values in the language's code page.
    void legacyValuesReadThroughTheCodePage()
    {
        const QString apple = QString::fromUtf8("苹果");
        // Code page 936 bytes for this text are not valid UTF-8, which the next line asserts. That
        // is what lets a reader tell the two encodings apart.
        const QByteArray gbk = CTextCodec::encode(936, apple);
        QVERIFY(!CTextCodec::isValidUtf8(gbk.constData(), gbk.size()));
        sqlite3_stmt* stmt = nullptr;
        // The row is written through the raw sqlite3 API, so the stored bytes are exactly the
        // code-page bytes.
        QCOMPARE(sqlite3_prepare_v2(
                     m_db->handle(),
                     "insert into SaveData(AddTime,Line0Data,UserVar1) values('2024-05-06 10:00:00',?,?)", -1,
                     &stmt, nullptr),
                 SQLITE_OK);
        // SQLITE_TRANSIENT makes sqlite take its own copy of the bytes before the bind returns.
        sqlite3_bind_text(stmt, 1, gbk.constData(), int(gbk.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, "plain", -1, SQLITE_STATIC);
        QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        // Only after this call do reads decode invalid UTF-8 through code page 936. The valid
        // UTF-8 value "plain" still reads as it is.
        m_db->setLegacyCodePage(936);
        CCellTable cells;
        int rows = 0;
        QCOMPARE(SearchReadings(m_db.get(), "2024-05-06", "2024-05-06", {}, cells, &rows), 0);
        QCOMPARE(cells.cell(0, ColLine0), apple);
        QCOMPARE(cells.cell(0, ColUserVar1), QString("plain"));
    }

    // A parameter stored in the code page and the same one stored as UTF-8 are
    // found by one keyword and listed once in the parameter's drop-down.
    void legacyParametersFoundAndListedOnce()
    {
        // The same text is stored once as code-page bytes and once as UTF-8. A row "Zeta" and a
        // row with an empty value sit beside them.
        const QString lot = QString::fromUtf8("批次苹果");
        const QByteArray gbk = CTextCodec::encode(936, lot);
        sqlite3_stmt* stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(m_db->handle(),
                                    "insert into SaveData(AddTime,Line0Data,UserVar1) values(?,?,?)", -1,
                                    &stmt, nullptr),
                 SQLITE_OK);
        // The row lambda binds, steps and resets the one prepared statement, so it can be reused
        // for the next row. A failing QCOMPARE leaves only the lambda.
        const auto row = [&](const char* time, const char* v0, const QByteArray& u1) {
            sqlite3_bind_text(stmt, 1, time, -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, v0, -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, u1.constData(), int(u1.size()), SQLITE_TRANSIENT);
            QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_reset(stmt);
        };
        row("2024-05-06 10:00:00", "legacy", gbk);
        row("2024-05-06 10:00:01", "utf8", lot.toUtf8());
        row("2024-05-06 10:00:02", "other", "Zeta");
        row("2024-05-06 10:00:03", "empty", "");
        sqlite3_finalize(stmt);
        m_db->setLegacyCodePage(936);

        CCellTable cells;
        int rows = 0;
        QCOMPARE(
            SearchReadings(m_db.get(), "2024-05-06", "2024-05-06", QString::fromUtf8("苹果"), cells, &rows),
            0);
        // A single UTF-8 keyword finds both encodings, and both rows read back as the same string.
        QCOMPARE(column(cells, ColLine0), QStringList({"legacy", "utf8"}));
        QCOMPARE(column(cells, ColUserVar1), QStringList({lot, lot}));

        QCOMPARE(SelectParameterValues(m_db.get(), 1, cells, &rows), 0);
        // The legacy and UTF-8 forms of the text count as one value, so three remain: "", "Zeta"
        // and the text itself.
        QCOMPARE(rows, 3);
        QCOMPARE(column(cells, 0), QStringList({"", "Zeta", lot}));
        QCOMPARE(cells.at(0), QString("UserVar1"));
    }

    // The file runs with the write-ahead log: a long read never holds off the
    // insert of a weighing. A file of the rollback-journal days opens the same
    // way, the sqlite3 shell works beside the program, and once every connection
    // has closed the file alone holds everything.
    void writeAheadLog()
    {
        // The inner block builds a file in rollback-journal mode through a raw handle. Leaving the
        // block destroys that connection before DbOpen runs.
        const QString file = m_dir.filePath("old.db");
        {
            sqlite3* raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
            // 1252 is passed to the connection's constructor along with the raw handle.
            DbConnection plain = std::make_unique<CDbConnection>(raw, 1252);
            QCOMPARE(DbExec("PRAGMA journal_mode=DELETE", plain.get()), 0);
            QCOMPARE(CreateReadingsTable(plain.get()), 0);
            QCOMPARE(InsertReading(plain.get(), reading("2024-05-06 10:00:00", "old")), 0);
            QVERIFY(!DbIsWal(plain.get()));
        }
        // DbOpen puts a rollback-journal file into write-ahead mode, as the next line checks.
        DbConnection db = DbOpen(file);
        QVERIFY(DbIsWal(db.get()));
        DbConnection writer = DbOpen(file);

        // A reader in the middle of its statement; the writer's insert goes through at once.
        int seen = 0;
        int insertRc = -1;
        QCOMPARE(SearchReadings(db.get(), "2024-01-01", "2024-12-31", {},
                                [&](const std::vector<QByteArrayView>&) {
                                    // Only on the first row, while the reader's statement is still
                                    // stepping, does the second connection insert. A zero result
                                    // shows the insert did not wait for the reader to finish.
                                    if (seen++ == 0)
                                        insertRc = InsertReading(writer.get(),
                                                                 reading("2024-05-06 10:00:01", "new"));
                                    return true;
                                }),
                 0);
        QCOMPARE(insertRc, 0);

        // The shell beside us.
        QProcess shell;
        // Runs the sqlite3 program found on the PATH against the same file. It adds a third row
        // and prints the count, which must be 3 and includes both earlier inserts.
        shell.start("sqlite3",
                    {file, "insert into SaveData(AddTime,Line0Data) values('2024-05-06 10:00:02','shell');"
                           "select count(*) from SaveData;"});
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(shell.exitCode(), 0);
        QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("3"));
        CCellTable cells;
        QCOMPARE(SearchReadings(db.get(), "2024-05-06", "2024-05-06", {}, cells, nullptr), 0);
        QCOMPARE(column(cells, ColLine0), QStringList({"old", "new", "shell"}));

        DbClose(writer);
        // The checkpoint moves the log's pages into the main file before closing. Afterwards the
        // -wal file is either gone or empty.
        DbCheckpoint(db.get());
        DbClose(db);
        QVERIFY(!QFileInfo(file + "-wal").exists() || QFileInfo(file + "-wal").size() == 0);
        // The file alone: copied away from its log, it still holds every row.
        const QString copy = m_dir.filePath("copy.db");
        // Only the main file is copied, without its log. Reopening the copy must still show all
        // three rows.
        QVERIFY(QFile::copy(file, copy));
        DbConnection reopened = DbOpen(copy);
        QCOMPARE(SearchReadings(reopened.get(), "2024-05-06", "2024-05-06", {}, cells, nullptr), 0);
        QCOMPARE(cells.rowCount(), 3);
    }

    // Another connection holding the file briefly does not lose a reading.
    // The file's identity is made once, the same for every connection however
    // many ask at once, and kept across a reopen; another file gets another.
    void fileIdentity()
    {
        // The file is removed so the four threads race to create both the file and its identity.
        const QString file = m_dir.filePath("identity.db");
        QFile::remove(file);
        std::vector<QUuid> seen(4);
        std::vector<std::thread> askers;
        for (size_t i = 0; i < seen.size(); ++i)
            askers.emplace_back([&, i] {
                DbConnection db = DbOpen(file);
                seen[i] = FileIdentity(db.get());
            });
        for (std::thread& t : askers)
            t.join();
        QVERIFY(!seen[0].isNull());
        for (const QUuid& id : seen)
            QCOMPARE(id, seen[0]);
        {
            DbConnection again = DbOpen(file);
            QCOMPARE(FileIdentity(again.get()), seen[0]);
        }
        {
            DbConnection db = DbOpen(file);
            CCellTable cells;
            // One row in FileIdentity despite four concurrent askers. at(1) is the first cell
            // after the single column name.
            QCOMPARE(DbGetTable(db.get(), "select count(*) from FileIdentity", cells), 0);
            QCOMPARE(cells.at(1), QStringLiteral("1"));
        }
        // The slot's own Tarelog.db gets a different identity.
        const QUuid other = FileIdentity(m_db.get());
        QVERIFY(!other.isNull());
        QVERIFY(other != seen[0]);
        int rc = 0;
        // With a null connection the identity is null and the error code is set to nonzero.
        QVERIFY(FileIdentity(nullptr, &rc).isNull());
        QVERIFY(rc != 0);
    }

    // A file of the version before products gains the columns, and its rows
    // read as readings without a product; one that cannot be written still reads.
    void olderFileGainsTheFillingColumns()
    {
        const QString path = m_dir.filePath("older.db");
        {
            DbConnection old = DbOpen(path);
            QVERIFY(old);
            // Creates the 18-column SaveData layout, with no Seal, Deleted or filling-control
            // columns.
            QCOMPARE(DbExec("CREATE TABLE SaveData(ID INTEGER PRIMARY KEY autoincrement,AddTime DATETIME,"
                            "Line0Data VARCHAR(30),Line1Data VARCHAR(30),Line2Data VARCHAR(30),Line3Data "
                            "VARCHAR(30),Line4Data VARCHAR(30),Line5Data VARCHAR(30),Line6Data VARCHAR(30),"
                            "Line7Data VARCHAR(30),Line8Data VARCHAR(30),Line9Data VARCHAR(30),UserVar1 TEXT,"
                            "UserVar2 TEXT,UserVar3 TEXT,UserVar4 TEXT,UserVar5 TEXT,remark TEXT)",
                            old.get()),
                     0);
            QCOMPARE(
                DbExec("insert into SaveData(AddTime,Line0Data,UserVar1) values('2024-05-06 10:00:00','old',"
                       "'B1')",
                       old.get()),
                0);
            QVERIFY(!HasFillingColumns(old.get()));
            // Read-only, it still lists its rows, without products.
            CCellTable cells;
            int rows = 0;
            // A search on this older layout still works, and reports the product as empty.
            QCOMPARE(SearchReadings(old.get(), "2024-05-06", "2024-05-06", {}, cells, &rows), 0);
            QCOMPARE(rows, 1);
            QCOMPARE(cells.cell(0, ColProduct), QString());
        }
        DbConnection db = DbOpen(path);
        // Creating the table on the existing file adds the missing columns and keeps the old row.
        QCOMPARE(CreateReadingsTable(db.get()), 0);
        QVERIFY(HasFillingColumns(db.get()));
        SReading fresh = reading("2024-05-06 10:00:01", "new");
        fresh.product = "Coffee";
        fresh.net = "501.2";
        fresh.zone = "OK";
        QCOMPARE(InsertReading(db.get(), fresh), 0);
        CCellTable cells;
        int rows = 0;
        QCOMPARE(SearchReadings(db.get(), "2024-05-06", "2024-05-06", {}, cells, &rows), 0);
        QCOMPARE(rows, 2);
        QCOMPARE(cells.cell(0, ColLine0), QString("old"));
        QCOMPARE(cells.cell(0, ColUserVar1), QString("B1"));
        QCOMPARE(cells.cell(0, ColProduct), QString());
        QCOMPARE(cells.cell(0, ColZone), QString());
        QCOMPARE(cells.cell(1, ColProduct), QString("Coffee"));
        QCOMPARE(cells.cell(1, ColNet), QString("501.2"));
        QCOMPARE(cells.cell(1, ColZone), QString("OK"));
        CCellTable types;
        // ID 1 is the old row. It reads text, not NULL, in the columns added after it was written.
        QCOMPARE(DbGetTable(db.get(),
                            "select typeof(Product), typeof(Net), typeof(Zone) from SaveData where ID=1",
                            types),
                 0);
        QCOMPARE(types.toStringList().mid(3), QStringList({"text", "text", "text"}));
    }

    // Products are keyed by name. Saving with an old name as the third argument updates that
    // product, or renames it. Limits left unset are stored as unset.
    void products()
    {
        QCOMPARE(CreateProductsTable(m_db.get()), 0);
        SProduct coffee;
        coffee.name = "Coffee 500 g";
        coffee.code = "C-500";
        coffee.nominal = 500;
        coffee.tare = 12.5;
        coffee.slot = 5;
        coffee.upper = 530;
        SProduct tea;
        tea.name = "Tea 2 g";
        tea.nominal = 2;
        tea.t1 = 1.8;
        tea.t2 = 1.6;
        QCOMPARE(SaveProduct(m_db.get(), coffee), 0);
        QCOMPARE(SaveProduct(m_db.get(), tea), 0);
        // Names are unique.
        QVERIFY(SaveProduct(m_db.get(), coffee) != 0);
        QList<SProduct> all;
        QCOMPARE(SelectProducts(m_db.get(), &all), 0);
        QCOMPARE(all.size(), 2);
        QVERIFY(all[0] == coffee); // unset limits come back unset
        QVERIFY(all[1] == tea);
        // Renamed and changed in one step; the old name is gone.
        SProduct renamed = coffee;
        renamed.name = "Coffee 0.5 kg";
        renamed.nominal = 0.5;
        renamed.unit = "kg";
        // Clears the upper limit, which must come back cleared.
        renamed.upper.reset();
        renamed.tne = 0.02;
        // Passing the old name renames and changes the product in one call. The old name then no
        // longer exists.
        QCOMPARE(SaveProduct(m_db.get(), renamed, coffee.name), 0);
        SProduct found;
        bool exists = true;
        QCOMPARE(SelectProduct(m_db.get(), coffee.name, &found, &exists), 0);
        QVERIFY(!exists);
        QCOMPARE(SelectProduct(m_db.get(), renamed.name, &found, &exists), 0);
        QVERIFY(exists);
        QVERIFY(found == renamed);
        // Renaming onto another product's name fails and leaves both.
        QVERIFY(SaveProduct(m_db.get(), tea, renamed.name) != 0);
        QCOMPARE(SelectProducts(m_db.get(), &all), 0);
        QCOMPARE(all.size(), 2);
        bool removed = false;
        QCOMPARE(DeleteProduct(m_db.get(), tea.name, &removed), 0);
        QVERIFY(removed);
        // Deleting a name that is gone still returns 0. Only the removed flag tells the two cases
        // apart.
        QCOMPARE(DeleteProduct(m_db.get(), tea.name, &removed), 0);
        QVERIFY(!removed);
        // Saving with an old name that matches no product fails.
        QCOMPARE(SaveProduct(m_db.get(), tea, "no such product") != 0, true);
    }

    void lotReadings()
    {
        // Builds a weighing. Line0 and the net hold the weight, UserVar1 holds the batch, and the
        // zone is "OK" only when a weight is present.
        auto weighed = [](const QString& time, const QString& product, const QString& net,
                          const QString& batch) {
            SReading r = reading(time, net, batch);
            r.product = product;
            r.net = net;
            r.zone = net.isEmpty() ? QString() : QStringLiteral("OK");
            return r;
        };
        // Starting from an empty table, these rows get IDs 1 to 6. ID 3 is the Coffee row without
        // a weight, and ID 6 is a reading with no product.
        insertAll({weighed("2024-05-06 08:00:00", "Coffee", "501.0", "B1"),
                   weighed("2024-05-06 09:00:00", "Tea", "2.1", "B1"),
                   weighed("2024-05-06 10:00:00", "Coffee", "", "B1"), // no weight in the slot
                   weighed("2024-05-07 08:00:00", "Coffee", "499.5", "B2"),
                   weighed("2024-05-08 08:00:00", "Coffee", "502.5", "B1"),
                   reading("2024-05-08 09:00:00", "9")});
        const auto nets = [this](const SLotQuery& q) {
            std::vector<SLotReading> rows;
            // QCOMPARE returns without a value, so it must run inside a void lambda. The outer
            // lambda returns a list and could not contain it.
            [&] { QCOMPARE(SelectLotReadings(m_db.get(), q, &rows), 0); }();
            QStringList texts;
            for (const SLotReading& r : rows)
                texts << r.netText;
            return texts;
        };
        SLotQuery q;
        q.product = "Coffee";
        // Only Coffee rows that have a weight are listed, so ID 3 is left out.
        QCOMPARE(nets(q), QStringList({"501.0", "499.5", "502.5"}));
        // Lot parameter 1 selects UserVar1, so only batch B1 remains: IDs 1 and 5.
        q.lotParameter = 1;
        q.lotValue = "B1";
        QCOMPARE(nets(q), QStringList({"501.0", "502.5"}));
        // From May 7 to May 8 leaves only ID 5.
        q.from = "2024-05-07";
        q.to = "2024-05-08";
        QCOMPARE(nets(q), QStringList({"502.5"}));
        SLotQuery byIds;
        byIds.product = "Coffee";
        byIds.ids = {1, 2, 4};
        // Of IDs 1, 2 and 4, ID 2 is Tea, so two Coffee weights remain.
        QCOMPARE(nets(byIds), QStringList({"501.0", "499.5"}));
        std::vector<SLotReading> later;
        // Only Coffee readings with an ID above 4 count here, which leaves ID 5.
        QCOMPARE(SelectLotReadingsAfter(m_db.get(), SLotQuery{"Coffee", 0, {}, {}, {}, {}}, 4, &later), 0);
        QCOMPARE(later.size(), size_t(1));
        QCOMPARE(later[0].addTime, QString("2024-05-08 08:00:00"));
        QStringList values;
        QCOMPARE(SelectLotValues(m_db.get(), "Coffee", 1, &values), 0);
        // B1 was last used on May 8 and B2 on May 7, so B1 comes first.
        QCOMPARE(values, QStringList({"B1", "B2"})); // the latest used first
        QStringList products;
        // ID 6 has no product and adds nothing to the list.
        QCOMPARE(SelectProductsOfReadings(m_db.get(), {1, 2, 3, 6}, &products), 0);
        QCOMPARE(products, QStringList({"Coffee", "Tea"}));
        // A reading deleted and kept in the file (marked) leaves the lot.
        QCOMPARE(DeleteReadings(m_db.get(), {5}, {"spilled", true}), 0);
        q = SLotQuery{};
        q.product = "Coffee";
        QCOMPARE(nets(q), QStringList({"501.0", "499.5"}));
        QCOMPARE(SelectLotValues(m_db.get(), "Coffee", 1, &values), 0);
        // With ID 5 gone, B1 was last used on May 6 and B2 on May 7, so the order flips.
        QCOMPARE(values, QStringList({"B2", "B1"}));
    }

    // Another connection holds an exclusive lock for about 300 ms. The insert must wait for the
    // lock to clear, not fail at once.
    void busyFileWaits()
    {
        DbConnection other = DbOpen(m_dir.filePath("Tarelog.db"));
        QVERIFY(other);
        QCOMPARE(DbExec("BEGIN EXCLUSIVE", other.get()), 0);
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            DbExec("COMMIT", other.get());
        });
        const int rc = InsertReading(m_db.get(), reading("2024-05-06 10:00:00", "kept"));
        // Joining before the check means a failed QCOMPARE never leaves the function with a
        // joinable thread. A joinable std::thread being destroyed would end the process.
        release.join();
        QCOMPARE(rc, 0);
    }
};

// Builds main around a QCoreApplication, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
