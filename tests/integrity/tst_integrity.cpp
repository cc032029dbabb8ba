// SPDX-License-Identifier: GPL-3.0-or-later
#include "integrity/IntegrityCheck.h"
#include "store/AuditTrail.h"
#include "store/Products.h"
#include "store/Readings.h"
#include "store/Seals.h"
#include "store/TextCodec.h"

#include <QtTest>

namespace {

// Twelve readings, 11 and 12 checked against a product; reading 5 corrected
// (audit entry 1), 9 deleted (2), 10 marked deleted (3), and a parameter name
// changed (4).
void makeFixture(CDbConnection* db)
{
    // Each step's status code is compared to 0, which these helpers use for success throughout the
    // tests.
    QCOMPARE(CreateReadingsTable(db), 0);
    for (int i = 1; i <= 12; ++i) {
        SReading r;
        // The day is padded to two digits, so i = 5 gives a day of "05", and the readings' times
        // rise with their IDs.
        r.addTime = QString("2024-05-%1 10:00:00").arg(i, 2, 10, QChar('0'));
        // Line0Data holds i plus ".00". For reading 9 that is "9.00", four bytes, which the delete
        // test later finds as "Line0Data=4:9.00" in the content the trail keeps.
        r.lineValue[0] = QString::number(i) + ".00";
        // Every reading gets a non-ASCII value in Line1Data, so the seals and the check cover
        // multi-byte UTF-8 text.
        r.lineValue[1] = QString::fromUtf8("苹果 %1").arg(i);
        // userVar[1] is stored as UserVar1: the correction of reading 5 records "batch A" as that
        // column's old value.
        r.userVar[1] = "batch A";
        // Only readings 11 and 12 carry a product, a net and a zone. Their nets are 490 + i, so
        // "501.0" and "502.0", which lets the outside-change cases alter them.
        if (i >= 11) {
            r.product = QString::fromUtf8("Kaffee 500 g");
            r.net = QString::number(490 + i) + ".0";
            r.zone = "OK";
        }
        // On a new table the IDs run from 1, so each reading's ID equals its loop index, and the
        // later cases can name readings by number.
        qint64 id = 0;
        QCOMPARE(InsertReading(db, r, &id), 0);
        QCOMPARE(id, qint64(i));
    }
    QCOMPARE(CorrectReading(db, 5, "UserVar1", "batch B", "typed the wrong batch"), 0);
    // With the flag false the row is removed and only its trail entry remains. The same call with
    // true, as for reading 10 below, keeps the row and marks it deleted.
    QCOMPARE(DeleteReadings(db, {9}, {"test weight", false}), 0);
    QCOMPARE(DeleteReadings(db, {10}, {QString(), true}), 0);
    // Each triple is a setting name, its old value and its new value, as the audit command later
    // prints them: UserName1 changed from "Batch" to "Lot".
    QCOMPARE(RecordSettingChanges(db, {{"UserName1", "Batch", "Lot"}}), 0);
}

// Runs CheckIntegrity once, copies the whole report to out when one is given, and returns its
// finding lines; an empty list means no findings.
QStringList check(CDbConnection* db, SIntegrityReport* out = nullptr)
{
    const SIntegrityReport report = CheckIntegrity(db);
    if (out)
        *out = report;
    return IntegrityFindingLines(report);
}

// Prefers a python3 in /usr/bin and otherwise searches PATH. If neither has one, the result is
// empty and the script cannot start.
QString python()
{
    return QStandardPaths::findExecutable("python3", {"/usr/bin"}).isEmpty()
               ? QStandardPaths::findExecutable("python3")
               : QStandardPaths::findExecutable("python3", {"/usr/bin"});
}

} // namespace

// Each test slot gets an empty database file at the same path: init removes any earlier file and
// opens a new one, and cleanup closes it. The temporary directory lives as long as the object,
// across all the slots.
class TestIntegrity : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Full path of the database file inside m_dir, handed to the read-only connection, the Python
    // script and the command-line runs.
    QString m_path;
    // Writable connection used by each test slot. It is opened in init and closed in cleanup.
    DbConnection m_db;

    // The independent script's verdict on the file.
    QString script(int* exitCode)
    {
        // The script is taken from the directory named by TARELOG_SOURCE_DIR and gets the database
        // path as its only argument.
        QProcess p;
        p.start(python(),
                {QString(qgetenv("TARELOG_SOURCE_DIR")) + "/tests/integrity/check_seals.py", m_path});
        // Waits at most 60 s. On a timeout *exitCode is left untouched and the fixed text "did not
        // finish" comes back instead of the script's output.
        if (!p.waitForFinished(60000))
            return "did not finish";
        *exitCode = p.exitCode();
        // Output and error text are joined and trimmed, so a verdict such as "ok 11 4" compares
        // without its line end.
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    }

private slots:
    // m_dir is created once for the object, so its validity is checked here before each slot uses
    // it.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath("Tarelog.db");
        // Removing the previous slot's file makes DbOpen start from an empty database each time.
        QFile::remove(m_path);
        m_db = DbOpen(m_path);
        QVERIFY(m_db);
    }
    void cleanup() { DbClose(m_db); }

    void changesThroughTheProgramKeepTheChain()
    {
        makeFixture(m_db.get());
        SIntegrityReport report;
        // Changes made through the program's own calls leave nothing to report.
        QCOMPARE(check(m_db.get(), &report), QStringList());
        QVERIFY(report.intact());
        // Twelve readings were inserted; reading 9 was removed and reading 10 only marked, so 11
        // rows remain. The four changes are the fixture's four audit entries.
        QCOMPARE(report.readings, qint64(11));
        QCOMPARE(report.changes, qint64(4));
        // Each entry says who, and the correction what it was before.
        QList<SAuditEntry> history;
        QCOMPARE(SelectReadingHistory(m_db.get(), 5, &history), 0);
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].action, QString("correct"));
        QCOMPARE(history[0].field, QString("UserVar1"));
        QCOMPARE(history[0].oldValue, QString("batch A"));
        QCOMPARE(history[0].newValue, QString("batch B"));
        QCOMPARE(history[0].reason, QString("typed the wrong batch"));
        // The login recorded in the trail must equal the operating-system user name that `id -un`
        // prints.
        QProcess id;
        id.start("id", {"-un"});
        QVERIFY(id.waitForFinished());
        QCOMPARE(history[0].login, QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed());
        // The time of the entry is ISO 8601 to the second, with a numeric offset such as +02:00,
        // and no fractional seconds or 'Z'.
        QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$)")
                    .match(history[0].at)
                    .hasMatch());
        // The deleted reading is kept in the trail as it was, with its seal.
        QCOMPARE(SelectReadingHistory(m_db.get(), 9, &history), 0);
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].action, QString("delete"));
        // The kept content is in canonical form, name=length:value plus a newline. "9.00" is four
        // bytes, hence "4:".
        QVERIFY(history[0].content.contains("Line0Data=4:9.00\n"));
        // 64 characters is the length of a 32-byte value written in hex.
        QCOMPARE(history[0].readingSeal.size(), 64);
        // Marked deleted: out of the search, in the file.
        CCellTable cells;
        int rows = 0;
        // The ordinary search skips marked readings: 12 less the removed 9 and the marked 10 gives
        // 10 rows.
        QCOMPARE(SearchReadings(m_db.get(), "2024-05-01", "2024-05-31", {}, cells, &rows), 0);
        QCOMPARE(rows, 10);
        int all = 0;
        // The callback form is told with its last argument to include marked-deleted rows. The
        // callback counts each row and always returns true, and the count comes to 11: every row
        // still in the file.
        QCOMPARE(SearchReadings(
                     m_db.get(), "2024-05-01", "2024-05-31", {}, [&](const auto&) { return ++all > 0; },
                     kAllColumns, nullptr, true),
                 0);
        QCOMPARE(all, 11);
        // A correction needs a reason and a column an operator may correct.
        QVERIFY(CorrectReading(m_db.get(), 4, "UserVar1", "x", "  ") != 0);
        // Weight columns cannot be corrected.
        QVERIFY(CorrectReading(m_db.get(), 4, "Line0Data", "99", "weights are not corrected") != 0);
        // A column name not in the correctable set is refused, even one that carries SQL text.
        QVERIFY(CorrectReading(m_db.get(), 4, "UserVar1; drop table Audit", "x", "no") != 0);
        // The same value again records nothing.
        QCOMPARE(CorrectReading(m_db.get(), 5, "UserVar1", "batch B", "again"), 0);
        // The repeated correction above returned success but wrote no entry, so the count stays at
        // the fixture's four.
        qint64 entries = 0;
        QCOMPARE(CountAuditEntries(m_db.get(), &entries), 0);
        QCOMPARE(entries, qint64(4));
    }

    // Each row gives SQL that is run straight on the file, bypassing the program, and the exact
    // finding lines expected afterwards, in order.
    void outsideChanges_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("untouched") << QStringList() << QStringList();
        // A changed weight value is reported against its reading.
        QTest::newRow("a value changed") << QStringList{"update SaveData set Line0Data='9.99' where ID=4"}
                                         << QStringList{"reading 4: changed outside Tarelog"};
        // A value changed through the program earlier can still be caught when it is changed again
        // outside.
        QTest::newRow("a corrected value changed again")
            << QStringList{"update SaveData set UserVar1='batch C' where ID=5"}
            << QStringList{"reading 5: changed outside Tarelog"};
        QTest::newRow("a row removed") << QStringList{"delete from SaveData where ID=7"}
                                       << QStringList{"reading 7: removed outside Tarelog"};
        // Consecutive readings with the same finding share one line, with their IDs joined by an
        // en dash as a range.
        QTest::newRow("two rows removed") << QStringList{"delete from SaveData where ID in (2,3)"}
                                          << QStringList{"readings 2–3: removed outside Tarelog"};
        // The removal of the highest ID is caught as well, though no later row follows it.
        QTest::newRow("the last row removed") << QStringList{"delete from SaveData where ID=12"}
                                              << QStringList{"reading 12: removed outside Tarelog"};
        // A row inserted outside takes the next ID, 13, and has no seal.
        QTest::newRow("a row added")
            << QStringList{"insert into SaveData(AddTime,Line0Data) values('2024-05-20 10:00:00','5.00')"}
            << QStringList{"reading 13: not sealed by Tarelog"};
        // Putting back a removed reading under its old ID gives "not sealed", even though the
        // trail holds that reading.
        QTest::newRow("a deleted reading brought back")
            << QStringList{"insert into SaveData(ID,AddTime,Line0Data) values(9,'2024-05-09 "
                           "10:00:00','9.00')"}
            << QStringList{"reading 9: not sealed by Tarelog"};
        // Exchanging the values of two rows is reported for both rows.
        QTest::newRow("two rows swapped") << QStringList{"update SaveData set Line0Data=case ID when 2 then "
                                                         "'3.00' else '2.00' end where ID in "
                                                         "(2,3)"}
                                          << QStringList{"readings 2–3: changed outside Tarelog"};
        // Whole rows are copied with their seals through a scratch table, so each ID ends up with
        // a seal made for the other ID. Both readings are still reported as changed.
        QTest::newRow("whole rows swapped, seals and all")
            << QStringList{"create table t as select * from SaveData where ID in (2,3)",
                           "update SaveData set (AddTime,Line0Data,Line1Data,Seal)=(select AddTime,Line0Data,"
                           "Line1Data,Seal from t where t.ID=5-SaveData.ID) where ID in (2,3)",
                           "drop table t"}
            << QStringList{"readings 2–3: changed outside Tarelog"};
        // Restoring the original value leaves no finding.
        QTest::newRow("a change undone") << QStringList{"update SaveData set Line0Data='9.99' where ID=4",
                                                        "update SaveData set Line0Data='4.00' where ID=4"}
                                         << QStringList();
        // A missing seal counts as a change to the reading.
        QTest::newRow("a seal wiped") << QStringList{"update SaveData set Seal=NULL where ID=6"}
                                      << QStringList{"reading 6: changed outside Tarelog"};
        // A seal set to some other value is reported like any other change.
        QTest::newRow("a seal forged") << QStringList{"update SaveData set Seal=hex(zeroblob(32)) where ID=6"}
                                       << QStringList{"reading 6: changed outside Tarelog"};
        // The delete mark is covered too: setting it outside is a change.
        QTest::newRow("marked deleted outside") << QStringList{"update SaveData set Deleted='x' where ID=3"}
                                                << QStringList{"reading 3: changed outside Tarelog"};
        // Removing the mark from reading 10, which the program marked deleted, is reported as
        // well.
        QTest::newRow("a delete mark taken away")
            << QStringList{"update SaveData set Deleted=NULL where ID=10"}
            << QStringList{"reading 10: changed outside Tarelog"};
        // Findings from separate changes are listed in order of reading ID.
        QTest::newRow("a value changed and another row removed")
            << QStringList{"update SaveData set Line1Data='x' where ID=2", "delete from SaveData where ID=11"}
            << QStringList{"reading 2: changed outside Tarelog", "reading 11: removed outside Tarelog"};
        // Net, product and zone are covered like the line values, whether a reading had a product
        // or not.
        QTest::newRow("a net changed") << QStringList{"update SaveData set Net='500.0' where ID=11"}
                                       << QStringList{"reading 11: changed outside Tarelog"};
        QTest::newRow("a product emptied") << QStringList{"update SaveData set Product='' where ID=11"}
                                           << QStringList{"reading 11: changed outside Tarelog"};
        QTest::newRow("a zone given to a reading without a product")
            << QStringList{"update SaveData set Zone='T2' where ID=4"}
            << QStringList{"reading 4: changed outside Tarelog"};
        // The audit trail is checked as well: editing entry 4, a setting change, is reported
        // against that entry.
        QTest::newRow("the audit trail edited")
            << QStringList{"update Audit set NewValue='Weight' where ID=4"}
            << QStringList{"audit entry 4: changed outside Tarelog"};
        // Editing the correction's entry is reported twice: for the entry, and for reading 5,
        // whose current value depends on it.
        QTest::newRow("a correction's entry edited")
            << QStringList{"update Audit set Reason='no reason' where ID=1"}
            << QStringList{"audit entry 1: changed outside Tarelog", "reading 5: changed outside Tarelog"};
        // Removing the newest audit entry is detected, though no entry follows it.
        QTest::newRow("the last audit entry removed")
            << QStringList{"delete from Audit where ID=4"}
            << QStringList{"audit entry 4: removed outside Tarelog"};
        // Removing the entry of a delete also reports the deleted reading 9 as removed outside.
        QTest::newRow("a delete's entry removed")
            << QStringList{"delete from Audit where ID=2"}
            << QStringList{"audit entry 2: removed outside Tarelog", "reading 9: removed outside Tarelog"};
        // An entry inserted outside takes ID 5 and carries no seal, so it is reported as not
        // written by the program.
        QTest::newRow("an audit entry added")
            << QStringList{"insert into Audit(At,Action,Reason) "
                           "values('2024-06-01T10:00:00+00:00','delete','x')"}
            << QStringList{"audit entry 5: not written by Tarelog"};
    }
    void outsideChanges()
    {
        QFETCH(QStringList, sql);
        QFETCH(QStringList, found);
        makeFixture(m_db.get());
        // The outside statements run on the writable connection; each must succeed for the case to
        // mean anything.
        for (const QString& statement : sql)
            QCOMPARE(DbExec(statement, m_db.get()), 0);
        // The check reads only: through a read-only connection, and the file stays as it was.
        const QByteArray before = [&] {
            // The checkpoint writes the pending changes into the main file before hashing, so the
            // hash taken now matches the one taken after the check.
            DbCheckpoint(m_db.get());
            QFile f(m_path);
            return f.open(QIODevice::ReadOnly)
                       ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                       : QByteArray();
        }();
        // The check runs on a separate read-only connection, not on the writable one.
        DbConnection readOnly = DbOpenReadOnly(m_path);
        QVERIFY(readOnly);
        SIntegrityReport report;
        QCOMPARE(check(readOnly.get(), &report), found);
        // The report counts as intact exactly when no finding lines are expected.
        QCOMPARE(report.intact(), found.isEmpty());
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file's SHA-256 must be the same as before the check.
        QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), before);
    }

    // The canonical form is what docs/integrity.md says: a script of its own,
    // written from the document alone, recomputes every seal.
    void independentScriptRecomputesTheSeals()
    {
        makeFixture(m_db.get());
        // A value of the code-page era (GBK bytes, not UTF-8) sealed as stored.
        QCOMPARE(DbExec("update SaveData set Seal=NULL", m_db.get()), 0);
        QCOMPARE(DbExec("delete from SealChain", m_db.get()), 0);
        QCOMPARE(DbExec("delete from Audit", m_db.get()), 0);
        QCOMPARE(DbExec("update SaveData set Deleted=NULL", m_db.get()), 0);
        // Resetting Audit's row in sqlite_sequence makes new audit entries number from 1 again.
        // The result of this statement is not checked.
        DbExec("delete from sqlite_sequence where name='Audit'", m_db.get());
        // Code page 936 turns the text into GBK bytes, not UTF-8.
        const QByteArray gbk = CTextCodec::encode(936, QString::fromUtf8("苹果"));
        // Casting the hex blob to text stores the GBK bytes as they are, so the seal and the
        // script both have to handle a value that is not valid UTF-8.
        QCOMPARE(DbExec(QString("update SaveData set UserVar2=cast(X'%1' as text) where ID=3")
                            .arg(QString::fromLatin1(gbk.toHex())),
                        m_db.get()),
                 0);
        qint64 sealed = 0;
        QCOMPARE(SealOlderReadings(m_db.get(), {}, &sealed), 0);
        // Eleven rows remain, because reading 9 was removed in the fixture, and every one of them
        // is sealed.
        QCOMPARE(sealed, qint64(11));
        // The readings are sealed again, then changed through the program, so the script checks
        // corrections and a delete as well as sealed rows.
        QCOMPARE(CorrectReading(m_db.get(), 3, "UserVar2", "pear", "wrong fruit"), 0);
        QCOMPARE(CorrectReading(m_db.get(), 3, "UserVar2", "plum", "wrong again"), 0);
        QCOMPARE(DeleteReadings(m_db.get(), {4}, {"spilled", false}), 0);
        QCOMPARE(check(m_db.get()), QStringList());
        // The checkpoint writes everything into the main file, which the separate Python process
        // reads.
        DbCheckpoint(m_db.get());
        int exitCode = -1;
        // On success the script prints "ok" and two counts, and exits with 0.
        QCOMPARE(script(&exitCode), QString("ok 11 4"));
        QCOMPARE(exitCode, 0);
        // And it sees a change the program's check sees.
        QCOMPARE(DbExec("update SaveData set Line0Data='1.01' where ID=1", m_db.get()), 0);
        DbCheckpoint(m_db.get());
        QCOMPARE(script(&exitCode), QString("reading 1"));
        QCOMPARE(exitCode, 1);
    }

    // A product's limits and the product chosen decide the zone each reading
    // is stored with: each change is in the trail, and only a change.
    void productsAndTheirChoiceRecorded()
    {
        // The products table is created on top of the fixture, whose four audit entries are
        // skipped below.
        makeFixture(m_db.get());
        QCOMPARE(CreateProductsTable(m_db.get()), 0);
        SProduct coffee;
        coffee.name = "Coffee";
        coffee.nominal = 500;
        coffee.slot = 5;
        QCOMPARE(SaveProduct(m_db.get(), coffee), 0);
        SProduct edited = coffee;
        edited.tne = 9;
        // The third argument names the product being edited; saving under it records the change of
        // Tne from unset to 9.
        QCOMPARE(SaveProduct(m_db.get(), edited, "Coffee"), 0);
        // Saving the same values again returns success and records no entry.
        QCOMPARE(SaveProduct(m_db.get(), edited, "Coffee"), 0); // unchanged: nothing recorded
        // Editing a name that does not exist fails and writes no entry.
        QVERIFY(SaveProduct(m_db.get(), coffee, "Tea") != 0);   // no such product: nothing either
        QCOMPARE(RecordSettingInForce(m_db.get(), "Product", "Coffee"), 0);
        // Recording the setting that is already in force adds nothing.
        QCOMPARE(RecordSettingInForce(m_db.get(), "Product", "Coffee"), 0);
        bool removed = false;
        // removed reports whether a product was there to delete. The second call still succeeds
        // but sets it to false.
        QCOMPARE(DeleteProduct(m_db.get(), "Coffee", &removed), 0);
        QVERIFY(removed);
        QCOMPARE(DeleteProduct(m_db.get(), "Coffee", &removed), 0);
        QVERIFY(!removed);
        // An empty product means that none is chosen; it is recorded as a change from "Coffee".
        QCOMPARE(RecordSettingInForce(m_db.get(), "Product", ""), 0);

        QList<SAuditEntry> entries;
        QCOMPARE(SelectAuditEntries(m_db.get(), {}, {}, &entries), 0);
        QStringList recorded;
        // mid(4) skips the fixture's four entries, and each remaining entry becomes one comparable
        // line.
        for (const SAuditEntry& e : entries.mid(4))
            recorded << e.action + " " + e.field + ": " + e.oldValue + " | " + e.newValue;
        // A product is recorded as Name=value pairs joined by semicolons. Fields never set stay
        // empty, while Unit reads "g" and Tare reads 0 without being set.
        const QString defined = "Name=Coffee;Code=;Nominal=500;Unit=g;Tare=0;Slot=5;Tne=;T1=;T2=;Upper=";
        const QString withTne = "Name=Coffee;Code=;Nominal=500;Unit=g;Tare=0;Slot=5;Tne=9;T1=;T2=;Upper=";
        // Five entries, in order: the product defined, edited, chosen, deleted (new value empty)
        // and unchosen.
        QCOMPARE(recorded,
                 (QStringList{"setting Products:  | " + defined,
                              "setting Products: " + defined + " | " + withTne, "setting Product:  | Coffee",
                              "setting Products: " + withTne + " | ", "setting Product: Coffee | "}));
        QCOMPARE(check(m_db.get()), QStringList());
    }

    // A file of an earlier version: its readings are sealed once, on the first
    // write of this version, and the trail says so.
    void olderFileSealedOnce()
    {
        // Builds the table as an earlier version had it, with ID, time, ten lines, five user
        // values and a remark, but none of the columns the seals need.
        QCOMPARE(
            DbExec("CREATE TABLE SaveData(ID INTEGER PRIMARY KEY autoincrement,AddTime DATETIME,"
                   "Line0Data VARCHAR(30),Line1Data VARCHAR(30),Line2Data VARCHAR(30),Line3Data VARCHAR(30),"
                   "Line4Data VARCHAR(30),Line5Data VARCHAR(30),Line6Data VARCHAR(30),Line7Data VARCHAR(30),"
                   "Line8Data VARCHAR(30),Line9Data VARCHAR(30),UserVar1 TEXT,UserVar2 TEXT,UserVar3 TEXT,"
                   "UserVar4 TEXT,UserVar5 TEXT,remark TEXT)",
                   m_db.get()),
            0);
        // The 25000 inserts run in one transaction.
        QCOMPARE(DbExec("BEGIN", m_db.get()), 0);
        for (int i = 0; i < 25000; ++i)
            QCOMPARE(DbExec("insert into SaveData(AddTime,Line0Data,UserVar1) values(?,?,?)", m_db.get(),
                            {"2023-01-01 08:00:00", QString::number(i), i % 2 ? QString() : "x"}),
                     0);
        QCOMPARE(DbExec("COMMIT", m_db.get()), 0);
        // Before it is opened by this version, the check says what it is.
        {
            // Before the upgrade the check can read the file and count its rows, but reports it as
            // unsealed and so not intact.
            DbConnection readOnly = DbOpenReadOnly(m_path);
            const SIntegrityReport report = CheckIntegrity(readOnly.get());
            QVERIFY(report.readable);
            QVERIFY(!report.sealed);
            QVERIFY(!report.intact());
            QCOMPARE(report.readings, qint64(25000));
        }
        // Creating the table again on the old file must succeed, and it does not seal anything by
        // itself.
        QCOMPARE(CreateReadingsTable(m_db.get()), 0);
        QVERIFY(!IsSealed(m_db.get()));
        QList<QPair<qint64, qint64>> progress;
        qint64 sealed = 0;
        // The callback gets (done, total). The first call is (0, 25000), the last is (25000,
        // 25000), and at least one call comes in between.
        QCOMPARE(SealOlderReadings(
                     m_db.get(),
                     [&](qint64 done, qint64 total) {
                         progress.append({done, total});
                     },
                     &sealed),
                 0);
        QCOMPARE(sealed, qint64(25000));
        QCOMPARE(progress.first(), (QPair<qint64, qint64>(0, 25000)));
        QCOMPARE(progress.last(), (QPair<qint64, qint64>(25000, 25000)));
        QVERIFY(progress.size() >= 3); // step by step, not only at the end
        // Once only.
        QCOMPARE(SealOlderReadings(m_db.get(), {}, &sealed), 0);
        QCOMPARE(sealed, qint64(0));
        SReading r;
        r.addTime = "2024-01-01 08:00:00";
        QCOMPARE(InsertReading(m_db.get(), r), 0);
        QList<SAuditEntry> entries;
        QCOMPARE(SelectAuditEntries(m_db.get(), {}, {}, &entries), 0);
        // The sealing is one entry, "sealed", with the count as its new value and the last sealed
        // ID, 25000, as its reading.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].action, QString("sealed"));
        QCOMPARE(entries[0].newValue, QString("25000"));
        QCOMPARE(entries[0].readingId, qint64(25000));
        SIntegrityReport report;
        QCOMPARE(check(m_db.get(), &report), QStringList());
        // The 25000 sealed rows plus the reading inserted through the program.
        QCOMPARE(report.readings, qint64(25001));
        // A row an older version adds afterwards is not sealed, and stays so.
        QCOMPARE(DbExec("insert into SaveData(AddTime) values('2024-01-02 08:00:00')", m_db.get()), 0);
        QCOMPARE(InsertReading(m_db.get(), r), 0);
        QCOMPARE(check(m_db.get()), QStringList{"reading 25002: not sealed by Tarelog"});
    }

    // A reading whose insert fails leaves neither row nor seal nor a moved chain.
    void failedInsertLeavesNoLink()
    {
        makeFixture(m_db.get());
        // The trigger aborts any insert whose Line0Data is "bad", so the insert fails inside the
        // database after the program has started it.
        QCOMPARE(DbExec("create trigger refuse before insert on SaveData when new.Line0Data='bad' begin "
                        "select raise(abort,'refused'); end",
                        m_db.get()),
                 0);
        SReading bad;
        bad.addTime = "2024-05-30 10:00:00";
        bad.lineValue[0] = "bad";
        // The insert has to report the failure.
        QVERIFY(InsertReading(m_db.get(), bad) != 0);
        SReading good = bad;
        good.lineValue[0] = "good";
        qint64 id = 0;
        QCOMPARE(InsertReading(m_db.get(), good, &id), 0);
        // The good reading takes ID 13, the next after the fixture's 12; the failed insert used up
        // no ID.
        QCOMPARE(id, qint64(13));
        // No finding: no half-written row, seal or chain link was left behind.
        QCOMPARE(check(m_db.get()), QStringList());
    }

    // The command line: the same check in words and an exit status; the trail printed or as CSV.
    void verifyAndAuditCommands()
    {
        makeFixture(m_db.get());
        // The checkpoint makes the fixture visible to the separate process that reads the file.
        DbCheckpoint(m_db.get());
        // The executable is found under the build directory named by TARELOG_BINARY_DIR.
        const QString tarelog = QString(qgetenv("TARELOG_BINARY_DIR")) + "/app/tarelog";
        // Runs the executable with the given arguments and returns its exit code, or -1 if it runs
        // past 60 s. The output and error text are both placed in *out.
        const auto run = [&](const QStringList& args, QString* out) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // An empty configuration directory means the executable finds no saved settings.
            env.insert("XDG_CONFIG_HOME", m_dir.filePath("config")); // no settings: the system's language
            env.insert("LANG", "C.UTF-8");
            env.insert("LC_ALL", "C.UTF-8");
            p.setProcessEnvironment(env);
            // With the temporary directory as the working directory, "verify" with no path checks
            // the Tarelog.db created there.
            p.setWorkingDirectory(m_dir.path());
            p.start(tarelog, args);
            if (!p.waitForFinished(60000))
                return -1;
            *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
            return p.exitCode();
        };
        QString out;
        // Exit status 0 and a single summary line when nothing is found.
        QCOMPARE(run({"verify"}, &out), 0);
        QCOMPARE(out, QString("11 readings, 4 changes recorded, all intact\n"));
        QCOMPARE(DbExec("update SaveData set Line0Data='4.01' where ID=4", m_db.get()), 0);
        QCOMPARE(DbExec("delete from SaveData where ID=7", m_db.get()), 0);
        DbCheckpoint(m_db.get());
        // With findings the exit status is 1: one line per finding, then the summary with the new
        // reading count and the number of findings.
        QCOMPARE(run({"verify", m_path}, &out), 1);
        QCOMPARE(out, QString("reading 4: changed outside Tarelog\nreading 7: removed outside Tarelog\n"
                              "10 readings, 4 changes recorded, 2 findings\n"));
        // A missing file gives exit status 2, and the file is not created by opening it.
        QCOMPARE(run({"verify", m_dir.filePath("missing.db")}, &out), 2);
        QVERIFY(!QFile::exists(m_dir.filePath("missing.db")));
        // More than one path is a usage error: exit status 2.
        QCOMPARE(run({"verify", "a", "b"}, &out), 2);

        QCOMPARE(run({"audit"}, &out), 0);
        // The four fixture entries come out one line each, in the order they were written.
        const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY(
            lines[0].contains(QString::fromUtf8("reading 5: UserVar1 corrected from “batch A” to “batch B”  "
                                                "reason: typed the wrong batch")));
        QVERIFY(lines[1].contains("reading 9 deleted  reason: test weight"));
        QVERIFY(lines[2].contains("reading 10 marked deleted"));
        QVERIFY(lines[3].contains(QString::fromUtf8("setting UserName1 changed from “Batch” to “Lot”")));
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        // A range with no entries prints nothing and still exits with 0.
        QCOMPARE(run({"audit", "--from", "2000-01-01", "--to", "2000-12-31"}, &out), 0);
        QCOMPARE(out, QString());
        // The entries were written today, so today's range covers all four. Only the CSV file is
        // checked.
        QCOMPARE(run({"audit", "--from", today, "--to", today, "--csv", "trail.csv"}, &out), 0);
        QFile csv(m_dir.filePath("trail.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray content = csv.readAll();
        // Five CRLF line ends, one more than the four entries.
        QCOMPARE(content.count("\r\n"), 5);
        QVERIFY(content.contains(",typed the wrong batch,"));
        // A .sha256 file is written next to the CSV.
        QVERIFY(QFile::exists(m_dir.filePath("trail.csv.sha256")));
        // A date that does not exist, here month 13, gives exit status 2.
        QCOMPARE(run({"audit", "--from", "2024-13-01"}, &out), 2);
    }

    // The canonical form is lines of name=length:value plus a newline, where the length is the
    // value's size in bytes.
    void canonicalFormRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<bool>("valid");
        // An empty form is valid and stands for no fields.
        QTest::newRow("empty") << QByteArray() << true;
        // "A=3:" is followed by the three bytes "=:\n", then the line's own "\n". "B=0:" has an
        // empty value. A value may hold separators and newlines because the length bounds it.
        QTest::newRow("values with separators") << QByteArray("A=3:=:\n\nB=0:\n") << true;
        // A length of 9 goes past the end of the data.
        QTest::newRow("length too long") << QByteArray("A=9:x\n") << false;
        QTest::newRow("no line end") << QByteArray("A=1:xy") << false;
        QTest::newRow("no length") << QByteArray("A=:x\n") << false;
    }
    // A form that parses must come back byte for byte from CanonicalForm.
    void canonicalFormRoundTrip()
    {
        QFETCH(QByteArray, form);
        QFETCH(bool, valid);
        SealFields fields;
        QCOMPARE(ParseCanonicalForm(form, &fields), valid);
        if (valid)
            QCOMPARE(CanonicalForm(fields), form);
    }
};

// The tests need no widgets, so they run without a GUI application.
QTEST_GUILESS_MAIN(TestIntegrity)
#include "tst_integrity.moc"
