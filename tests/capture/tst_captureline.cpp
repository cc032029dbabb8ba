// SPDX-License-Identifier: GPL-3.0-or-later
// The capture side from the wire to the file, without a window: a pseudo-terminal
// plays the scale (its bytes paced at the line's rate), the real port and reader
// thread, the decoder and the committer store into a real SQLite file, with the
// journal of readings not yet stored beside it.
#include "../serial/PtyPair.h"
#include "capture/ReadingCommitter.h"
#include "capture/ReadingJournal.h"
#include "capture/ScaleDecoder.h"
#include "serial/ComPort.h"
#include "serial/PortLock.h"
#include "store/Readings.h"
#include "store/StoredKeys.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The capture side as the main window holds it.
struct SCapture : public IDecoderHost
{
    SCapture()
        : decoder(layout, reading, 1252)
    {
        layout.lineType.fill(Text);
        committer.setLineActivity([this] { return port.LineActivity(); });
        QObject::connect(&committer, &CReadingCommitter::readingRefused, &committer,
                         [this](const SReading& r, const QString& error) {
                             refused << r.lineValue[0];
                             refusals << error;
                         });
        QObject::connect(&committer, &CReadingCommitter::storeStateChanged, &committer,
                         [this](int w, const QString&, int r, int u) {
                             waiting = w;
                             refusedNow = r;
                             unkept = u;
                         });
    }
    ~SCapture() override
    {
        port.Close();
        committer.stop();
    }
    bool isPortOpen() const override { return port.IsOpen(); }
    void restartCommitTimer() override { committer.lineCompleted(); }
    CScaleDecoder& scaleDecoder() override { return decoder; }

    bool open(const QString& path, const SPortSettings& settings)
    {
        port.SetCallback(&OnScaleData, static_cast<IDecoderHost*>(this));
        return port.Open(path, settings, 0);
    }
    // A line fed as if the reader had just delivered it.
    void line(const QByteArray& text)
    {
        const QByteArray bytes = text + "\r\n";
        decoder.feed(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), this);
    }

    SLineLayout layout;
    SReading reading;
    CScaleDecoder decoder;
    CReadingCommitter committer{decoder};
    CComPort port;
    QStringList refused;
    QStringList refusals; // the database's reasons
    std::atomic<int> waiting{0};
    std::atomic<int> refusedNow{0};
    std::atomic<int> unkept{0};
};

struct SRow
{
    QStringList values; // slots 0..4
    QString param;      // UserVar1
};

QList<SRow> storedRows(const QString& file)
{
    DbConnection db = DbOpen(file);
    CCellTable cells;
    SearchReadings(db.get(), "2000-01-01", "2100-01-01", {}, cells, nullptr);
    QList<SRow> rows;
    for (int r = 0; r < cells.rowCount(); ++r) {
        SRow row;
        for (int k = 0; k < 5; ++k)
            row.values << cells.cell(r, ColLine0 + k);
        row.param = cells.cell(r, ColUserVar1);
        rows << row;
    }
    return rows;
}

QStringList firstValues(const QString& file)
{
    QStringList values;
    for (const SRow& r : storedRows(file))
        values << r.values.first();
    return values;
}

// Writes bytes to the scale's end as a line at `baud` carries them (8N1: ten
// bits a byte), from a thread of its own, each byte at its moment on the clock
// so that a late wake-up does not shift the rest.
class CPacedScale
{
public:
    CPacedScale(int master, int baud)
        : m_master(master)
        , m_byte(std::chrono::microseconds(10'000'000 / baud))
    {
    }
    // Text to print, with pauses: an entry of the plan is bytes or a pause.
    struct SStep
    {
        QByteArray bytes;
        milliseconds pause{0};
    };
    // Returns the longest the line was silent between two of the plan's bytes,
    // as it was, not as planned: on a busy machine a late wake-up stretches a pause.
    milliseconds print(const std::vector<SStep>& plan)
    {
        Clock::time_point at = Clock::now();
        Clock::time_point last{};
        Clock::duration longest{};
        for (const SStep& step : plan) {
            for (const char c : step.bytes) {
                std::this_thread::sleep_until(at);
                if (::write(m_master, &c, 1) != 1)
                    return std::chrono::duration_cast<milliseconds>(longest);
                const Clock::time_point now = Clock::now();
                if (last != Clock::time_point{})
                    longest = std::max(longest, now - last);
                last = now;
                at += m_byte;
            }
            at += step.pause;
        }
        std::this_thread::sleep_until(at);
        return std::chrono::duration_cast<milliseconds>(longest);
    }

private:
    int m_master;
    Clock::duration m_byte;
};

} // namespace

class TestCaptureLine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_locks;
    int m_case = 0;
    QString m_file;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        CPortLock::SetDirectory(m_locks.path());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
    }

    void init()
    {
        const QString folder = m_dir.filePath(QString::number(++m_case));
        QVERIFY(QDir().mkpath(folder));
        m_file = folder + QStringLiteral("/Tarelog.db");
        DbConnection db = DbOpen(m_file);
        QCOMPARE(CreateReadingsTable(db.get()), 0);
    }

    // A printer that pauses between the lines of its ticket prints one reading,
    // whatever its rate, as long as no pause reaches the burst end; a longer
    // pause ends the reading there, and what follows is a reading of its own.
    void pacedTicketIsOneRow_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<bool>("split");
        for (const int baud : {1200, 2400, 9600}) {
            for (const int pause : {0, 60, 80})
                QTest::addRow("%d baud, %d ms", baud, pause) << baud << pause << false;
            QTest::addRow("%d baud, 130 ms", baud) << baud << 130 << true;
        }
    }
    void pacedTicketIsOneRow()
    {
        QFETCH(int, baud);
        QFETCH(int, pauseMs);
        QFETCH(bool, split);
        SPtyPair pty;
        QVERIFY(pty.ok());
        SCapture capture;
        capture.committer.start(DbOpen(m_file), m_file);
        SPortSettings settings;
        settings.baud = baud;
        QVERIFY(capture.open(pty.path, settings));

        CPacedScale scale(pty.master, baud);
        constexpr int kTickets = 2;
        std::vector<milliseconds> silences(kTickets);
        std::thread printer([&] {
            for (int t = 1; t <= kTickets; ++t) {
                silences[t - 1] = scale.print(
                    {{QStringLiteral("No:%1\r\nA:1.0\r\n").arg(t).toLatin1(), milliseconds(pauseMs)},
                     {"B:2.0\r\nC:3.0\r\nD:4.0\r\n", milliseconds(0)}});
                std::this_thread::sleep_for(milliseconds(400)); // the ticket's end
            }
        });
        printer.join();
        // What the line carried decides: a ticket whose pause was stretched past the
        // burst end by a busy machine is two readings, rightly. Within a few
        // milliseconds of the end either is right (the reader's clock is its own).
        constexpr milliseconds kBurstEnd{100};
        constexpr milliseconds kEdge{10};
        int expected = 0;
        for (int t = 0; t < kTickets; ++t) {
            if (split)
                QVERIFY2(silences[t] >= kBurstEnd, "the test's printer did not pause");
            expected += silences[t] >= kBurstEnd + kEdge ? 2 : 1;
        }
        QTRY_VERIFY_WITH_TIMEOUT(storedRows(m_file).size() >= expected, 5000);
        QTest::qWait(300); // nothing more comes
        const QList<SRow> rows = storedRows(m_file);
        int r = 0;
        for (int t = 1; t <= kTickets; ++t) {
            const QString number = QString::number(t);
            const milliseconds silence = silences[t - 1];
            const QString context =
                QStringLiteral("ticket %1, the line silent %2 ms at most").arg(t).arg(silence.count());
            QVERIFY2(r < rows.size(), qPrintable(context));
            const bool wasSplit = r + 1 < rows.size() && rows[r + 1].values.value(0) == QStringLiteral("2.0");
            if (silence >= kBurstEnd + kEdge)
                QVERIFY2(wasSplit, qPrintable(context));
            else if (silence < kBurstEnd - kEdge)
                QVERIFY2(!wasSplit, qPrintable(context));
            if (wasSplit) {
                // The slots a reading's lines do not reach keep the values of the last.
                QCOMPARE(rows[r].values.mid(0, 2), QStringList({number, "1.0"}));
                QCOMPARE(rows[r + 1].values.mid(0, 3), QStringList({"2.0", "3.0", "4.0"}));
                r += 2;
            } else {
                QCOMPARE(rows[r].values, QStringList({number, "1.0", "2.0", "3.0", "4.0"}));
                r += 1;
            }
        }
        QCOMPARE(rows.size(), r); // nothing else was stored
    }

    // A ticket that arrives just before the port closes (the window closed, a
    // signal) is in the reader's hands, not yet a chunk: it is handed over and
    // stored.
    void ticketArrivingAtCloseIsStored()
    {
        SPtyPair pty;
        QVERIFY(pty.ok());
        SCapture capture;
        capture.committer.start(DbOpen(m_file), m_file);
        QVERIFY(capture.open(pty.path, SPortSettings()));
        QVERIFY(pty.write("No:7\r\nA:1.0\r\n"));
        QTest::qWait(25); // received, well inside the 50 ms that end a chunk
        capture.port.Close();
        QVERIFY(capture.committer.stop().empty());
        QCOMPARE(firstValues(m_file), QStringList({"7"}));
    }

    // The operator changes a parameter field while an earlier reading's insert
    // waits on a locked file: a reading that ended before the change stores the
    // text in force when it ended, however late it is sealed.
    void parameterOfTheMomentTheReadingEnded()
    {
        SCapture capture;
        capture.committer.start(DbOpen(m_file), m_file);
        DbConnection other = DbOpen(m_file);
        QCOMPARE(DbExec(QStringLiteral("BEGIN EXCLUSIVE"), other.get()), 0);
        capture.decoder.setOperatorParameter(0, QStringLiteral("OLD"));
        capture.line("V:first");
        // The committer's thread now waits inside the first insert (the busy
        // timeout); the second reading ends while it waits.
        QTest::qWait(300);
        capture.line("V:second");
        QTest::qWait(250);
        capture.decoder.setOperatorParameter(0, QStringLiteral("NEW"));
        QTest::qWait(200);
        capture.line("V:third");
        QTest::qWait(300);
        QCOMPARE(DbExec(QStringLiteral("COMMIT"), other.get()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(storedRows(m_file).size(), 3, 15000);
        const QList<SRow> rows = storedRows(m_file);
        QCOMPARE(rows[0].param, QStringLiteral("OLD"));
        QCOMPARE(rows[1].param, QStringLiteral("OLD"));
        QCOMPARE(rows[2].param, QStringLiteral("NEW"));
    }

    // A reading the database refuses for good is kept in the journal and shown;
    // the readings after it are stored; once the cause is gone it is stored,
    // once: on a retry the operator asks for, or at the next start.
    void refusedReadingIsKeptAndStoredLater_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("retry asked for") << false;
        QTest::newRow("next start") << true;
    }
    void refusedReadingIsKeptAndStoredLater()
    {
        QFETCH(bool, restart);
        {
            DbConnection db = DbOpen(m_file);
            QCOMPARE(
                DbExec(QStringLiteral("create trigger refuse before insert on SaveData "
                                      "when new.Line0Data = 'bad' begin select raise(abort, 'no bad'); end"),
                       db.get()),
                0);
        }
        auto capture = std::make_unique<SCapture>();
        capture->committer.start(DbOpen(m_file), m_file);
        capture->line("V:good1");
        QTest::qWait(150);
        capture->line("V:bad");
        QTest::qWait(150);
        capture->line("V:good2");
        QTRY_COMPARE_WITH_TIMEOUT(firstValues(m_file), QStringList({"good1", "good2"}), 5000);
        QCOMPARE(capture->refused, QStringList({"bad"}));
        QVERIFY2(capture->refusals.first().contains(QStringLiteral("no bad")),
                 qPrintable(capture->refusals.first()));
        QTRY_COMPARE(capture->refusedNow.load(), 1);
        QCOMPARE(capture->waiting.load(), 1);
        QCOMPARE(capture->unkept.load(), 0); // in the journal
        QCOMPARE(CReadingJournal::readFile(CReadingJournal::besidePath(m_file)).size(), size_t(1));

        // The retry while the cause is still there changes nothing.
        capture->committer.retryRefused();
        QTRY_COMPARE(capture->refused.size(), 2);
        {
            DbConnection db = DbOpen(m_file);
            QCOMPARE(DbExec(QStringLiteral("drop trigger refuse"), db.get()), 0);
        }
        if (restart) {
            QVERIFY(capture->committer.stop().empty());
            capture = std::make_unique<SCapture>();
            capture->committer.start(DbOpen(m_file), m_file);
        } else {
            capture->committer.retryRefused();
        }
        QTRY_COMPARE_WITH_TIMEOUT(firstValues(m_file), QStringList({"good1", "good2", "bad"}), 5000);
        QTRY_COMPARE(capture->waiting.load(), 0);
        QVERIFY(capture->committer.stop().empty());
        QCOMPARE(QFileInfo(CReadingJournal::besidePath(m_file)).size(), 0);
    }

    // Readings that wait on a locked file when the program ends are in the
    // journal, and the next start stores them, in order, each once.
    void waitingReadingsSurviveTheEnd()
    {
        auto capture = std::make_unique<SCapture>();
        capture->committer.start(DbOpen(m_file), m_file);
        DbConnection other = DbOpen(m_file);
        QCOMPARE(DbExec(QStringLiteral("BEGIN EXCLUSIVE"), other.get()), 0);
        capture->line("V:one");
        QTest::qWait(150);
        capture->line("V:two");
        QTRY_COMPARE_WITH_TIMEOUT(capture->waiting.load(), 2, 5000);
        QVERIFY(capture->committer.stop().empty()); // kept, not lost
        capture.reset();
        QCOMPARE(CReadingJournal::readFile(CReadingJournal::besidePath(m_file)).size(), size_t(2));
        QCOMPARE(DbExec(QStringLiteral("COMMIT"), other.get()), 0);

        capture = std::make_unique<SCapture>();
        capture->committer.start(DbOpen(m_file), m_file);
        QTRY_COMPARE_WITH_TIMEOUT(firstValues(m_file), QStringList({"one", "two"}), 5000);
        QVERIFY(capture->committer.stop().empty());
        QVERIFY(CReadingJournal::readFile(CReadingJournal::besidePath(m_file)).empty());
    }

    // What a crash leaves behind at each point, and the next start: every
    // reading the journal kept is stored exactly once.
    void journalAfterACrash_data()
    {
        QTest::addColumn<QStringList>("storedBefore"); // in the file, with their keys
        QTest::addColumn<QStringList>("journal"); // records: "+name" kept, "-name" marked, "~name" cut short
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("after the insert's commit, before the mark")
            << QStringList{"a"} << QStringList{"+a", "+b"} << QStringList{"a", "b"};
        QTest::newRow("during an append") << QStringList{} << QStringList{"+a", "~b"} << QStringList{"a"};
        QTest::newRow("marked, then a crash before the file was emptied")
            << QStringList{"a"} << QStringList{"+a", "-a", "+b"} << QStringList{"a", "b"};
        QTest::newRow("the same reading kept twice")
            << QStringList{} << QStringList{"+a", "+a"} << QStringList{"a"};
    }
    void journalAfterACrash()
    {
        QFETCH(QStringList, storedBefore);
        QFETCH(QStringList, journal);
        QFETCH(QStringList, expected);
        const auto keyOf = [](const QString& name) { return qint64(1000 + name.at(0).unicode()); };
        const auto entryOf = [&](const QString& name) {
            SJournalEntry e;
            e.key = keyOf(name);
            e.reading.time = QDateTime::currentDateTime();
            e.reading.addTime = formatTimestamp(e.reading.time);
            e.reading.lineValue[0] = name;
            return e;
        };
        {
            DbConnection db = DbOpen(m_file);
            QCOMPARE(CreateStoredKeysTable(db.get()), 0);
            for (const QString& name : storedBefore)
                QCOMPARE(InsertReadingOnce(db.get(), entryOf(name).reading, keyOf(name)), 0);
        }
        QFile file(CReadingJournal::besidePath(m_file));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (const QString& record : journal) {
            const QString name = record.mid(1);
            if (record.startsWith('-')) {
                file.write(CReadingJournal::encodeMark(keyOf(name)));
            } else {
                QByteArray line = CReadingJournal::encodeEntry(entryOf(name));
                if (record.startsWith('~'))
                    line.chop(line.size() / 2);
                file.write(line);
            }
        }
        file.close();

        SCapture capture;
        capture.committer.start(DbOpen(m_file), m_file);
        QTRY_COMPARE_WITH_TIMEOUT(firstValues(m_file).size(), expected.size(), 5000);
        QTRY_COMPARE(capture.waiting.load(), 0);
        QVERIFY(capture.committer.stop().empty());
        QCOMPARE(firstValues(m_file), expected);
        QCOMPARE(QFileInfo(file).size(), 0);
    }

    // Neither the database nor the journal takes anything (a full disk): the
    // readings are counted as not kept, and the end hands them over as lost.
    void fullDiskLeavesReadingsUnkept()
    {
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), CReadingJournal::besidePath(m_file)));
        SCapture capture;
        capture.committer.start(DbOpen(m_file), m_file);
        DbConnection other = DbOpen(m_file);
        QCOMPARE(DbExec(QStringLiteral("BEGIN EXCLUSIVE"), other.get()), 0);
        capture.line("V:lost");
        QTRY_COMPARE_WITH_TIMEOUT(capture.unkept.load(), 1, 5000);
        QCOMPARE(capture.committer.unkept(), 1);
        const std::vector<SReading> lost = capture.committer.stop();
        QCOMPARE(lost.size(), size_t(1));
        QCOMPARE(lost.front().lineValue[0], QStringLiteral("lost"));
        QCOMPARE(DbExec(QStringLiteral("ROLLBACK"), other.get()), 0);
    }

    // Requests on an interval against a scale printing slowly: none goes out
    // while a ticket arrives, and every ticket is its own row.
    void requestNeverCutsATicket()
    {
        SPtyPair pty;
        QVERIFY(pty.ok());
        SCapture capture;
        capture.committer.start(DbOpen(m_file), m_file);
        SPortSettings settings;
        settings.baud = 1200;
        QVERIFY(capture.open(pty.path, settings));

        // The scale's ear: when each command arrived (the program never echoes,
        // so only the commands come back this way).
        std::vector<Clock::time_point> heard;
        std::atomic<bool> done{false};
        std::thread ear([&] {
            while (!done) {
                pollfd p{pty.master, POLLIN, 0};
                if (::poll(&p, 1, 2) <= 0)
                    continue;
                char c = 0;
                if (::read(pty.master, &c, 1) == 1 && c == 'P')
                    heard.push_back(Clock::now());
            }
        });
        CPacedScale scale(pty.master, 1200);
        constexpr int kTickets = 6;
        std::vector<std::pair<Clock::time_point, Clock::time_point>> tickets; // first and last byte
        std::thread printer([&] {
            for (int t = 1; t <= kTickets; ++t) {
                const Clock::time_point start = Clock::now();
                scale.print(
                    {{QStringLiteral("No:%1\r\nA:1.0\r\nB:2.0\r\n").arg(t).toLatin1(), milliseconds(0)}});
                tickets.emplace_back(start, Clock::now());
                std::this_thread::sleep_for(milliseconds(350));
            }
        });
        int sent = 0;
        for (int i = 0; i < 20; ++i) {
            sent += capture.port.Write("P\r\n") ? 1 : 0;
            QTest::qWait(150);
        }
        printer.join();
        QTRY_COMPARE_WITH_TIMEOUT(storedRows(m_file).size(), kTickets, 5000);
        QTest::qWait(1200); // the last commands go out or time out
        done = true;
        ear.join();
        QVERIFY2(!heard.empty(), "no command went out between the tickets");
        // A command heard inside a ticket (past the moment the ear may need to
        // notice one sent just before the ticket began) was written into it.
        constexpr milliseconds kEarLatency(30);
        for (const Clock::time_point at : heard)
            for (const auto& [first, last] : tickets)
                QVERIFY2(!(at > first + kEarLatency && at < last), "a command went out inside a ticket");
        QCOMPARE(storedRows(m_file).size(), kTickets);
        for (const SRow& row : storedRows(m_file))
            QCOMPARE(row.values.mid(1, 2), QStringList({"1.0", "2.0"}));
    }

    // A scale that holds XOFF keeps a command from going out; the reading goes
    // on all the while, every ticket its own row.
    void xoffDelaysTheCommandNotTheReading()
    {
        SPtyPair pty;
        QVERIFY(pty.ok());
        SCapture capture;
        capture.committer.start(DbOpen(m_file), m_file);
        SPortSettings settings;
        settings.flow = EFlowControl::XonXoff;
        QVERIFY(capture.open(pty.path, settings));
        QVERIFY(pty.write(QByteArray(1, '\x13'))); // XOFF
        QTest::qWait(100);
        QVERIFY(capture.port.Write("P\r\n"));
        constexpr int kTickets = 12;
        for (int t = 1; t <= kTickets; ++t) {
            QVERIFY(pty.write(QStringLiteral("No:%1\r\nA:1.0\r\n").arg(t).toLatin1()));
            QTest::qWait(120 + 30); // each ticket ends before the next begins
        }
        QTRY_COMPARE_WITH_TIMEOUT(storedRows(m_file).size(), kTickets, 5000);
        QStringList numbers;
        for (const SRow& row : storedRows(m_file))
            numbers << row.values.first();
        QCOMPARE(numbers.size(), kTickets);
        QCOMPARE(numbers.first(), QStringLiteral("1"));
        QCOMPARE(numbers.last(), QStringLiteral("12"));
    }

    // The cable comes back and the scale prints at once: the port opens again
    // within moments of the device's return and keeps what arrived.
    void reopenKeepsWhatArrivesAtOnce()
    {
        QTemporaryDir links;
        const QString link = links.filePath(QStringLiteral("scale"));
        auto first = std::make_unique<SPtyPair>();
        QVERIFY(first->ok());
        QVERIFY(QFile::link(first->path, link));
        SCapture capture;
        capture.committer.start(DbOpen(m_file), m_file);
        QVERIFY(capture.open(link, SPortSettings()));
        QVERIFY(first->write("No:1\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(firstValues(m_file), QStringList({"1"}), 5000);

        first.reset(); // pulled
        QVERIFY(QFile::remove(link));
        QTRY_COMPARE_WITH_TIMEOUT(capture.port.State(), EComState::Waiting, 5000);
        SPtyPair second;
        QVERIFY(second.ok());
        QVERIFY(QFile::link(second.path, link));
        // Printed right after the cable is back, before the port has opened it.
        QVERIFY(second.write("No:2\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(firstValues(m_file), QStringList({"1", "2"}), 5000);
        QCOMPARE(capture.port.State(), EComState::Connected);
    }
};

QTEST_GUILESS_MAIN(TestCaptureLine)
#include "tst_captureline.moc"
