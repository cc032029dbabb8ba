// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/ReadingCommitter.h"
#include "capture/ReadingJournal.h"
#include "capture/ScaleDecoder.h"
#include "store/Readings.h"

#include <QtTest>

namespace {

// The capture side as the main window holds it, storing into a real file.
struct SCapture
{
    SCapture()
        : decoder(layout, reading, 1252)
    {
        layout.lineType.fill(Text);
        QObject::connect(&committer, &CReadingCommitter::readingStored, &committer,
                         [this](qint64, const SReading& r) { stored << r.lineValue[0]; });
        QObject::connect(
            &committer, &CReadingCommitter::storeStateChanged, &committer,
            [this](int waiting, const QString& error, int, int) { states << qMakePair(waiting, error); });
    }
    void line(const QByteArray& text)
    {
        const QByteArray bytes = text + "\r\n";
        decoder.feed(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), nullptr);
        committer.lineCompleted();
    }

    SLineLayout layout;
    SReading reading;
    CScaleDecoder decoder;
    CReadingCommitter committer{decoder};
    QStringList stored;
    QList<QPair<int, QString>> states;
};

// Each stored row's value, product, net and zone, joined by '|'.
QStringList storedFilling(const QString& file)
{
    DbConnection db = DbOpen(file);
    CCellTable cells;
    SearchReadings(db.get(), "2000-01-01", "2100-01-01", {}, cells, nullptr);
    QStringList rows;
    for (int r = 0; r < cells.rowCount(); ++r)
        rows << QStringList{cells.cell(r, ColLine0), cells.cell(r, ColProduct), cells.cell(r, ColNet),
                            cells.cell(r, ColZone)}
                    .join('|');
    return rows;
}

SProduct coffee()
{
    SProduct p;
    p.name = QStringLiteral("Coffee");
    p.nominal = 500; // T1 485, T2 470
    p.tare = 10;
    return p;
}

QStringList storedValues(const QString& file)
{
    DbConnection db = DbOpen(file);
    CCellTable cells;
    SearchReadings(db.get(), "2000-01-01", "2100-01-01", {}, cells, nullptr);
    QStringList values;
    for (int r = 0; r < cells.rowCount(); ++r)
        values << cells.cell(r, ColLine0);
    return values;
}

} // namespace

class TestCommitter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;
    QString m_file;

private slots:
    void init()
    {
        m_file = m_dir.filePath(QStringLiteral("%1.db").arg(++m_case));
        DbConnection db = DbOpen(m_file);
        QCOMPARE(CreateReadingsTable(db.get()), 0);
    }

    // Another program holds the file past the busy timeout: the readings wait,
    // the window is told, and once the file is free they are stored in order, each once.
    void lockedFileKeepsReadingsUntilFree()
    {
        SCapture capture;
        capture.committer.start(DbOpen(m_file));
        DbConnection other = DbOpen(m_file);
        QCOMPARE(DbExec(QStringLiteral("BEGIN EXCLUSIVE"), other.get()), 0);

        capture.line("V:first");
        QTRY_VERIFY_WITH_TIMEOUT(!capture.states.isEmpty(), 5000);
        QCOMPARE(capture.states.first().first, 1);
        QVERIFY(!capture.states.first().second.isEmpty());
        // More weighings end behind it, each its own reading.
        QTest::qWait(150);
        capture.line("V:second");
        QTest::qWait(150);
        capture.line("V:third");
        QTRY_COMPARE_WITH_TIMEOUT(capture.committer.waiting(), 3, 5000);
        QVERIFY(capture.stored.isEmpty());

        QCOMPARE(DbExec(QStringLiteral("COMMIT"), other.get()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(capture.stored.size(), 3, 10000);
        QCOMPARE(capture.stored, QStringList({"first", "second", "third"}));
        QCOMPARE(storedValues(m_file), QStringList({"first", "second", "third"}));
        QTRY_COMPARE(capture.states.last(), qMakePair(0, QString()));
        QCOMPARE(capture.committer.waiting(), 0);
    }

    // Closing ends the burst in progress and stores it: the last weighing before
    // the program ends is not lost.
    void stopStoresTheBurstInProgress()
    {
        SCapture capture;
        capture.committer.start(DbOpen(m_file));
        capture.line("V:last");
        QVERIFY(capture.committer.stop().empty());
        QCOMPARE(storedValues(m_file), QStringList({"last"}));
    }

    // A reading takes the product chosen when its burst ended, and stores its
    // net and zone; without a product it stores what it always stored.
    void productInForceWhenTheReadingEnded()
    {
        SCapture capture;
        capture.committer.start(DbOpen(m_file));
        capture.decoder.setProduct(coffee());
        capture.line("N:505.5g");
        QTRY_COMPARE_WITH_TIMEOUT(capture.stored.size(), 1, 5000);
        capture.line("N:480.0g");
        // Chosen after the last line but before the burst ended: it counts.
        capture.decoder.setProduct(SProduct());
        QTRY_COMPARE_WITH_TIMEOUT(capture.stored.size(), 2, 5000);
        capture.decoder.setProduct(coffee());
        capture.line("N:470.0g");
        QTRY_COMPARE_WITH_TIMEOUT(capture.stored.size(), 3, 5000);
        capture.line("N:none");
        QTRY_COMPARE_WITH_TIMEOUT(capture.stored.size(), 4, 5000);
        QCOMPARE(storedFilling(m_file), QStringList({"505.5g|Coffee|495.5|OK", "480.0g|||",
                                                     "470.0g|Coffee|460.0|T2", "none|Coffee||"}));
    }

    // The journal keeps a reading's product, net and zone; a record of the
    // version before products (without those keys) is a reading without one.
    void journalKeepsTheProduct()
    {
        SJournalEntry withProduct;
        withProduct.key = 11;
        withProduct.reading.addTime = "2024-05-06 10:00:00";
        withProduct.reading.lineValue[0] = "512.0";
        withProduct.reading.product = "Coffee";
        withProduct.reading.net = "502.0";
        withProduct.reading.zone = "OK";
        SJournalEntry earlier;
        earlier.key = 12;
        earlier.reading.addTime = "2024-05-06 10:00:01";
        earlier.reading.lineValue[0] = "77";
        const QByteArray earlierRecord = CReadingJournal::encodeEntry(earlier);
        QVERIFY(!earlierRecord.contains("product"));
        QFile file(CReadingJournal::besidePath(m_file));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(CReadingJournal::encodeEntry(withProduct) + earlierRecord);
        file.close();
        SCapture capture;
        capture.committer.start(DbOpen(m_file), m_file);
        QTRY_COMPARE_WITH_TIMEOUT(storedFilling(m_file).size(), 2, 5000);
        QVERIFY(capture.committer.stop().empty());
        QCOMPARE(storedFilling(m_file), QStringList({"512.0|Coffee|502.0|OK", "77|||"}));
    }

    // A file that holds another program's SaveData takes no reading: it is
    // reported once, kept aside (not retried by itself), and the readings after
    // it are not held back.
    void refusalForGoodIsNotRetried()
    {
        const QString file = m_dir.filePath(QStringLiteral("other.db"));
        {
            DbConnection db = DbOpen(file);
            QCOMPARE(DbExec(QStringLiteral("create table SaveData(x)"), db.get()), 0);
        }
        SCapture capture;
        QStringList refused;
        QObject::connect(&capture.committer, &CReadingCommitter::readingRefused, &capture.committer,
                         [&](const SReading& r, const QString&) { refused << r.lineValue[0]; });
        capture.committer.start(DbOpen(file));
        capture.line("V:one");
        QTRY_COMPARE(refused, QStringList({"one"}));
        QTest::qWait(300);
        capture.line("V:two");
        QTRY_COMPARE(refused, QStringList({"one", "two"}));
        QTest::qWait(600); // no retry comes by itself
        QCOMPARE(refused.size(), 2);
        QCOMPARE(capture.committer.waiting(), 2);
        QCOMPARE(capture.states.last().first, 2);
    }
};

QTEST_GUILESS_MAIN(TestCommitter)
#include "tst_committer.moc"
