// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/ScaleDecoder.h"
#include "store/TextCodec.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Test double for IDecoderHost: it hands the decoder back to OnScaleData, reports a port state the
// test can switch, and counts commit-timer restarts, which the tests compare with the number of
// completed lines.
class CTestHost final : public IDecoderHost
{
public:
    // Holds only a reference, so the decoder must outlive the host; SRig ensures this by declaring
    // its decoder before its host.
    explicit CTestHost(CScaleDecoder& d)
        : decoder(d)
    {
    }
    // When false, the tests expect OnScaleData to leave the decoder as it was: no line buffered,
    // none completed, no timer restart.
    bool isPortOpen() const override { return portOpen; }
    // The tests expect one restart per completed line, empty lines included, so this count tracks
    // completed lines.
    void restartCommitTimer() override { ++timerRestarts; }
    CScaleDecoder& scaleDecoder() override { return decoder; }

    CScaleDecoder& decoder;
    bool portOpen = true;
    // Atomic because handOverUnderLoad feeds this host from a second thread.
    std::atomic<int> timerRestarts{0};
};

// A decoder with its layout, reading and host, as the main window holds them.
struct SRig
{
    // Members are built in declaration order, so layout and reading exist before the decoder is
    // given them, and the host is built last since it needs the decoder. The default code page
    // 1252 is what the framing row with bytes E9 E8 relies on to read back as "éè".
    explicit SRig(int codePage = 1252)
        : decoder(layout, reading, codePage)
        , host(decoder)
    {
    }
    void send(const QByteArray& bytes)
    {
        // Goes through OnScaleData, the same entry the port uses, so the open-port check and the
        // host callbacks are exercised; feed() is called directly only where a test must choose
        // the arrival time.
        OnScaleData(&host, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    }
    // chunk must be positive or the loop never advances; a 6-byte input with chunk 4 is sent as 4
    // bytes, then 2.
    void sendInChunks(const QByteArray& bytes, int chunk)
    {
        for (qsizetype off = 0; off < bytes.size(); off += chunk)
            send(bytes.mid(off, chunk));
    }
    SLineLayout layout;
    SReading reading;
    CScaleDecoder decoder;
    CTestHost host;
};

// Put into slot 0's name before the line arrives; where a worked example expects it back, the
// decoder did not touch the name.
const QString kUnchanged = QStringLiteral("<previous>");

QByteArray burstExample()
{
    // A ticket of six CR LF lines: an STX and a header line, then five labelled lines.
    // burstExampleInEveryChunking drops the header with skipLines = 1.
    return QByteArray("\x02  SHOP 01\r\nDate: 05/06/2024\r\nTime: 10:20:30\r\nG: 12.50kg\r\nT:  0.50kg\r\n"
                      "N: 12.00kg\r\n");
}

// Copies the nine slot values into a QStringList so one comparison can check them all.
QStringList values(const SRig& rig)
{
    QStringList list;
    for (const QString& v : rig.reading.lineValue)
        list << v;
    return list;
}

QStringList names(const SRig& rig)
{
    QStringList list;
    for (const QString& v : rig.layout.lineNameAuto)
        list << v;
    return list;
}

} // namespace

// QtTest runs each private slot as a test, and a slot named X_data supplies the rows for X.
class TestDecoder : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives one line, the name expected in slot 0, and slot 0's value when the slot is
    // typed Text and when it is typed Number. For "Gross: 12.34 kg", the name becomes "Gross",
    // Text keeps " 12.34 kg", and Number keeps " 12.34", with the leading space but not the unit.
    // "  12.34 kg" leaves the name unchanged, while "12.34 kg" with no separator becomes the name
    // and leaves the value empty.
    void workedExamples_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("textValue");
        QTest::addColumn<QString>("numberValue");
        // The row's name is the line itself, so a failing row shows its input.
        auto row = [](const char* line, const QString& label, const char* text, const char* number) {
            QTest::newRow(line) << QByteArray(line) << label << QString::fromLatin1(text)
                                << QString::fromLatin1(number);
        };
        row("Gross:12.34kg", "Gross", "12.34kg", "12.34");
        row("Gross: 12.34 kg", "Gross", " 12.34 kg", " 12.34");
        row("N.W.:  -1.5kg", "N.W.", "  -1.5kg", "  -1.5");
        row("NET 12.5 kg", "NET", " 12.5 kg", " 12.5");
        row("TOTAL  3 pcs", "TOTAL", "  3 pcs", "  3");
        row("U.P. 1.25/kg", "U.P.", " 1.25/kg", " 1.25");
        row("  12.34 kg", kUnchanged, "  12.34 kg", "  12.34");
        row("12.34 kg", "12.34 kg", "", "");
        row("GROSS", "GROSS", "", "");
        row("Tare: .5", "Tare", " .5", " .5");
        row("No.: 0012", "No.", " 0012", " 0012");
        row("Item 1: 5", "Item", " 1: 5", " 1");
        row("Date: 2024-05-06", "Date", " 2024-05-06", " 2024");
        row("W:12.3.4", "W", "12.3.4", "12.3.4");
        row("T: 12. kg", "T", " 12. kg", " 12. kg");
        row("A: +5 -3", "A", " +5 -3", "+5");
        row("G +5kg", "G", " +5kg", "+5");
        row("Wt :-5kg", "Wt ", "-5kg", "-5");
        row("Product: Apple", "Product", " Apple", "");
        row("Count:5", "Count", "5", "");
        row("Count:5kg", "Count", "5kg", "");
        row("Count:15kg", "Count", "15kg", "15");
        row("Qty:5 pcs", "Qty", "5 pcs", "5");
        row(":5", kUnchanged, "5", "");
    }
    void workedExamples()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, label);
        QFETCH(QString, textValue);
        QFETCH(QString, numberValue);
        // Each row runs once for each slot type, on a fresh rig, so both expectations come from
        // the same line; the appended CR LF completes it.
        for (int type : {int(Text), int(Number)}) {
            SRig rig;
            rig.layout.lineType[0] = type;
            rig.layout.lineNameAuto[0] = kUnchanged;
            rig.reading.lineValue[0] = QStringLiteral("old");
            rig.send(line + "\r\n");
            QCOMPARE(rig.layout.lineNameAuto[0], label);
            QCOMPARE(rig.reading.lineValue[0], type == Text ? textValue : numberValue);
            // Exactly one completed line each time, even where the value comes out empty.
            QCOMPARE(rig.decoder.lineCounter(), 1);
        }
    }

    // Feeds the same ticket whole, byte by byte, and split at many pairs of cut points, and
    // expects identical slots each time: the result must not depend on how the bytes are chunked.
    void burstExampleInEveryChunking()
    {
        const QByteArray burst = burstExample();
        // The header is skipped and the five labelled lines fill slots 0 to 4 in order; slots 5 to
        // 8 keep the values seeded below because no line reaches them.
        const QStringList expectedValues{" 05/06/2024", " 10:20:30", " 12.50", "  0.50", " 12.00",
                                         "five",        "six",       "seven",  "eight"};
        const QStringList expectedNames{"Date", "Time", "G", "T", "N", "", "", "", ""};
        auto check = [&](const std::function<void(SRig&)>& feed, const char* how) {
            SRig rig;
            rig.layout.skipLines = 1;
            rig.reading.lineValue[5] = "five";
            rig.reading.lineValue[6] = "six";
            rig.reading.lineValue[7] = "seven";
            rig.reading.lineValue[8] = "eight";
            feed(rig);
            QVERIFY2(values(rig) == expectedValues, how);
            QVERIFY2(names(rig) == expectedNames, how);
            // Six lines count, the skipped header among them, and each restarts the commit timer
            // once.
            QVERIFY2(rig.decoder.lineCounter() == 6, how);
            QVERIFY2(rig.host.timerRestarts == 6, how);
        };
        check([&](SRig& r) { r.send(burst); }, "whole");
        check([&](SRig& r) { r.sendInChunks(burst, 1); }, "byte by byte");
        // The three pieces are [0, cut1), [cut1, cut2] and (cut2, end], so the middle one is never
        // empty; for cut1 = 3 and cut2 = 10 they are 3 bytes, 8 bytes and the rest. Stepping cut2
        // by 7 keeps the number of runs bounded.
        for (int cut1 = 1; cut1 < burst.size(); ++cut1)
            for (int cut2 = cut1; cut2 < burst.size(); cut2 += 7)
                check(
                    [&](SRig& r) {
                        r.send(burst.left(cut1));
                        r.send(burst.mid(cut1, cut2 - cut1 + 1));
                        r.send(burst.mid(cut2 + 1));
                    },
                    qPrintable(QStringLiteral("cuts %1,%2").arg(cut1).arg(cut2)));
    }

    void framing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // slot 0 value, slot 0 type Text
        QTest::addColumn<int>("lines");
        QTest::newRow("CR LF") << QByteArray("A:x\r\n") << "x" << 1;
        QTest::newRow("LF alone") << QByteArray("A:x\n") << "x" << 1;
        // Only a single CR before the LF is removed; the other stays in the value.
        QTest::newRow("CR CR LF keeps one CR") << QByteArray("A:x\r\r\n") << "x\r" << 1;
        // The literal is split in two because "\x02A" would otherwise be read as a single hex
        // escape.
        QTest::newRow("STX mid-line drops the start") << QByteArray("B:junk\x02"
                                                                    "A:x\r\n")
                                                      << "x" << 1;
        // The explicit size is needed because the literal holds a NUL, at which a size-less
        // QByteArray would stop.
        QTest::newRow("NUL ends the text") << QByteArray("A:x\0yz\r\n", 9) << "x" << 1;
        // Without an LF the line stays buffered, so slot 0 keeps "old" and the timer never
        // restarts.
        QTest::newRow("line without LF never completes") << QByteArray("A:x") << "old" << 0;
        QTest::newRow("high bytes kept (1252)")
            << QByteArray("A:\xe9\xe8\r\n") << QString::fromUtf8("éè") << 1;
    }
    void framing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, lines);
        SRig rig;
        rig.reading.lineValue[0] = "old";
        rig.send(bytes);
        QCOMPARE(rig.reading.lineValue[0], text);
        QCOMPARE(int(rig.host.timerRestarts), lines);
    }

    void emptyLineCountsAndClearsValue()
    {
        SRig rig;
        rig.layout.lineNameAuto[1] = "keep";
        rig.reading.lineValue[1] = "old";
        // The second, empty line reaches slot 1: it clears that slot's value, keeps its name, and
        // still counts as a line.
        rig.send("A:1\r\n\r\n");
        QCOMPARE(rig.reading.lineValue[1], QString());
        QCOMPARE(rig.layout.lineNameAuto[1], QString("keep"));
        QCOMPARE(rig.decoder.lineCounter(), 2);
        QCOMPARE(int(rig.host.timerRestarts), 2);
        rig.send("\x02\n"); // right after STX: a line too
        QCOMPARE(rig.decoder.lineCounter(), 3);
    }

    // Expects a line buffer of 100 bytes that wraps, so with no separator among the bytes left,
    // "abcde" becomes the name and the value is empty.
    void overlongLineWraps()
    {
        SRig rig;
        QByteArray line(100, 'x');
        line += "abcde"; // 105 bytes: the last five remain
        rig.send(line + "\r\n");
        QCOMPARE(rig.layout.lineNameAuto[0], QString("abcde"));
        QCOMPARE(rig.reading.lineValue[0], QString());
    }

    void counterWraps_data()
    {
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("counter");
        // Lines are "L<i>:v<i>"; slot k shows the last line that reached it.
        QTest::newRow("eleven lines, skip 0")
            << 0 << 11 << QStringList{"v9", "v10", "v2", "v3", "v4", "v5", "v6", "v7", "v8"} << 2;
        QTest::newRow("twelve lines, skip 2")
            << 2 << 12 << QStringList{"v11", "v3", "v4", "v5", "v6", "v7", "v8", "-", "-"} << 3;
        QTest::newRow("skip 9: nothing reaches a slot")
            << 9 << 9 << QStringList{"-", "-", "-", "-", "-", "-", "-", "-", "-"} << 0;
        // With skip -3, counters 0 to 5 reach slots 3 to 8, and counters 6 to 8 would give slots 9
        // to 11, which are dropped.
        QTest::newRow("negative skip stays within the slots")
            << -3 << 9 << QStringList{"-", "-", "-", "v0", "v1", "v2", "v3", "v4", "v5"} << 0;
    }
    void counterWraps()
    {
        QFETCH(int, skip);
        QFETCH(int, lineCount);
        QFETCH(QStringList, expected);
        QFETCH(int, counter);
        SRig rig;
        rig.layout.skipLines = skip;
        rig.layout.lineType.fill(Text);
        rig.reading.lineValue.fill("-");
        QByteArray burst;
        for (int i = 0; i < lineCount; ++i)
            burst += QByteArray("L") + QByteArray::number(i) + ":v" + QByteArray::number(i) + "\r\n";
        rig.send(burst);
        QCOMPARE(values(rig), expected);
        QCOMPARE(rig.decoder.lineCounter(), counter);
    }

    void closedPortChangesNothing()
    {
        SRig rig;
        rig.send("A:part");
        rig.host.portOpen = false;
        rig.send("ial\r\nB:2\r\n");
        QCOMPARE(rig.decoder.lineCounter(), 0);
        // 6 is the length of "A:part": the buffered partial line survives while the port is
        // closed, but the bytes that came while it was closed are discarded, so the line completes
        // as "A:part".
        QCOMPARE(rig.decoder.state().writePos, 6);
        QCOMPARE(int(rig.host.timerRestarts), 0);
        rig.host.portOpen = true;
        rig.send("\r\n");
        QCOMPARE(rig.layout.lineNameAuto[0], QString("A"));
        QCOMPARE(rig.reading.lineValue[0], QString("part"));
    }

    void doubleByteLabel_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("label");
        // Each code page gets the label encoded in its own bytes; CTextCodec::encode produces them
        // and the decoder must read the same label back.
        QTest::newRow("936") << 936 << QString::fromUtf8("毛重");
        QTest::newRow("950") << 950 << QString::fromUtf8("毛重");
        QTest::newRow("65001") << 65001 << QString::fromUtf8("净重");
    }
    void doubleByteLabel()
    {
        QFETCH(int, codePage);
        QFETCH(QString, label);
        SRig rig(codePage);
        rig.layout.lineType[0] = Number;
        // 0x20 or 0x3A can be a trail byte in neither code page, so the byte tests stay single-byte safe.
        rig.send(CTextCodec::encode(codePage, label) + ": 12.5kg\r\n");
        QCOMPARE(rig.layout.lineNameAuto[0], label);
        // Same Number rule as the worked examples: the leading space is kept and the unit is
        // dropped.
        QCOMPARE(rig.reading.lineValue[0], QString(" 12.5"));
    }

    void takeBurstResetsCounterOnly()
    {
        SRig rig;
        rig.send("A:1\r\nB:2\r\n");
        // takeBurst copies values and names and resets only the line counter, so the next line, C,
        // goes to slot 0 again.
        const SBurstCopy copy = rig.decoder.takeBurst();
        QCOMPARE(copy.lineValue[1], QString("2"));
        QCOMPARE(copy.lineNameAuto[0], QString("A"));
        QCOMPARE(rig.decoder.lineCounter(), 0);
        rig.send("C:3\r\n");
        QCOMPARE(rig.reading.lineValue[0], QString("3"));
        QCOMPARE(rig.reading.lineValue[1], QString("2")); // not cleared between bursts
    }

    // Live capture: a burst ends 100 ms after its last completed line, on the
    // decoder's clock, whoever takes it and however late. Each row: lines as
    // "ms:text" fed at those times, the moment the commit looks, and the readings
    // it must get (slot 0's value of each, and its end in ms).
    void burstEnds_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("takeAt");
        QTest::addColumn<QStringList>("values");
        // Expected end of each taken burst, in ms after the test start, read from its wall-clock
        // stamp.
        QTest::addColumn<QList<int>>("ends");
        QTest::addColumn<int>("openFor");       // ms until the burst still open ends; 0 none
        QTest::addColumn<QString>("openValue"); // slot 0 of the open burst

        // The burst ends at its last line plus 100 ms: 30 + 100 = 130, so a take at 130 gets it.
        QTest::newRow("one burst, taken on time")
            << QStringList{"0:A", "30:B"} << 130 << QStringList{"A"} << QList<int>{130} << 0 << QString();
        // At 100 ms the burst still has 130 - 100 = 30 ms to run, so nothing is taken; slot 0
        // holds A, as B went to slot 1.
        QTest::newRow("taken early: still open")
            << QStringList{"0:A", "30:B"} << 100 << QStringList{} << QList<int>{} << 30 << "A";
        QTest::newRow("five tickets while nobody takes them")
            << QStringList{"0:T1", "300:T2", "600:T3", "900:T4", "1200:T5"} << 1500
            << QStringList{"T1", "T2", "T3", "T4", "T5"} << QList<int>{100, 400, 700, 1000, 1300} << 0
            << QString();
        // A's burst ends at 100 ms, exactly when B arrives; B's burst then runs until 200, so a
        // take at 150 leaves 50 ms.
        QTest::newRow("a gap of exactly 100 ms ends the burst")
            << QStringList{"0:A", "100:B"} << 150 << QStringList{"A"} << QList<int>{100} << 50 << "B";
        // B arrives within the gap, so both lines form one burst that ends at 99 + 100 = 199.
        QTest::newRow("a gap of 99 ms does not")
            << QStringList{"0:A", "99:B"} << 300 << QStringList{"A"} << QList<int>{199} << 0 << QString();
    }
    void burstEnds()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, takeAt);
        QFETCH(QStringList, values);
        QFETCH(QList<int>, ends);
        QFETCH(int, openFor);
        QFETCH(QString, openValue);

        SRig rig;
        rig.layout.lineType.fill(Text);
        rig.decoder.setBurstEnd(std::chrono::milliseconds(100));
        // Times come from the decoder's own Clock so at() is comparable with its burst ends; wall0
        // is read right after to turn the bursts' wall-clock stamps into offsets.
        const auto t0 = CScaleDecoder::Clock::now();
        const QDateTime wall0 = QDateTime::currentDateTime();
        auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
        int k = 0;
        for (const QString& line : lines) {
            const int ms = line.section(':', 0, 0).toInt();
            // Set before every line, each time to a new value, so every sealed burst must carry a
            // non-empty parameter.
            rig.decoder.setOperatorParameter(0, QStringLiteral("lot %1").arg(++k));
            const QByteArray bytes = "V:" + line.section(':', 1).toLatin1() + "\r\n";
            // feed() takes an explicit time, so the test sets arrival times without sleeping.
            rig.decoder.feed(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()),
                             &rig.host, at(ms));
        }
        CScaleDecoder::Clock::duration remaining{};
        // A non-forced take returns only bursts whose end has passed, and writes to remaining the
        // time left until the open burst ends.
        const std::vector<SSealedBurst> taken = rig.decoder.takeEndedBursts(at(takeAt), false, &remaining);
        QCOMPARE(int(taken.size()), int(values.size()));
        for (size_t i = 0; i < taken.size(); ++i) {
            QCOMPARE(taken[i].lineValue[0], values[int(i)]);
            QCOMPARE(taken[i].lineNameAuto[0], QString("V"));
            // The operator parameter as it was when the burst's last line came.
            QCOMPARE(taken[i].userVar[0].isEmpty(), false);
            // Stamped with the end of its burst (within the test's own wall/steady clock drift).
            const qint64 end = wall0.msecsTo(taken[i].time);
            QVERIFY2(qAbs(end - ends[int(i)]) < 50, qPrintable(QString::number(end)));
        }
        // Both times are built from t0, so the remaining time is exact; in the second row it is
        // 130 - 100 = 30 ms.
        QCOMPARE(std::chrono::ceil<std::chrono::milliseconds>(remaining).count(), qint64(openFor));
        QCOMPARE(rig.decoder.burstInProgress(), openFor > 0);
        if (openFor > 0) {
            // Forced (the device went away): the open burst ends now.
            const auto rest = rig.decoder.takeEndedBursts(at(takeAt), true);
            QCOMPARE(int(rest.size()), 1);
            QCOMPARE(rest[0].lineValue[0], openValue);
            QVERIFY(!rig.decoder.burstInProgress());
        }
        // Nothing is taken twice.
        QVERIFY(rig.decoder.takeEndedBursts(at(takeAt + 1000), true).empty());
    }

    void sealedBurstKeepsItsParameters()
    {
        SRig rig;
        rig.decoder.setBurstEnd(std::chrono::milliseconds(100));
        const auto t0 = CScaleDecoder::Clock::now();
        rig.decoder.setOperatorParameter(1, "first");
        rig.decoder.feed(reinterpret_cast<const unsigned char*>("A:1\n"), 4, &rig.host, t0);
        // A burst sealed by a late line keeps what the field held at that moment; the
        // next one takes what the field holds when it ends.
        rig.decoder.feed(reinterpret_cast<const unsigned char*>("A:2\n"), 4, &rig.host,
                         t0 + std::chrono::milliseconds(500));
        // Set after the second line but before its burst ends at 600 ms, so that burst, taken at
        // 700, carries it.
        rig.decoder.setOperatorParameter(1, "second");
        const auto taken = rig.decoder.takeEndedBursts(t0 + std::chrono::milliseconds(700), false);
        QCOMPARE(int(taken.size()), 2);
        QCOMPARE(taken[0].userVar[1], QString("first"));
        QCOMPARE(taken[1].userVar[1], QString("second"));
    }

    // The decoder on one thread and the commit's hand-over on another: every
    // completed line lands in exactly one taken burst, in order.
    void handOverUnderLoad()
    {
        SRig rig;
        rig.layout.lineType.fill(Text);
        constexpr int kLines = 20000;
        std::atomic<bool> done{false};
        // The producer feeds lines through OnScaleData while this thread keeps taking bursts, and
        // it waits whenever the counter shows a full set of slots is pending.
        std::thread producer([&] {
            for (int seq = 0; seq < kLines; ++seq) {
                // Never more than nine lines between two hand-overs, so no slot is overwritten.
                while (rig.decoder.lineCounter() >= kSlotCount - 1)
                    std::this_thread::yield();
                rig.send("S:" + QByteArray::number(seq) + "\n");
            }
            done = true;
        });
        std::vector<int> seen;
        SBurstCopy previous;
        // Lines fill slots from 0 upward, so the slots that differ from the previous copy are the
        // new lines. This relies on every line having a distinct sequence number, so a new value
        // never equals the old one in its slot.
        auto collect = [&](const SBurstCopy& copy) {
            for (int k = 0; k < kSlotCount; ++k) {
                if (copy.lineValue[k] == previous.lineValue[k])
                    break; // the changed slots form a prefix
                seen.push_back(copy.lineValue[k].toInt());
            }
            previous = copy;
        };
        // The take after join collects lines sent after the loop's last take.
        while (!done)
            collect(rig.decoder.takeBurst());
        producer.join();
        collect(rig.decoder.takeBurst());
        // Every line must be seen once, and in the order it was sent.
        QCOMPARE(int(seen.size()), kLines);
        for (int i = 0; i < kLines; ++i)
            QCOMPARE(seen[size_t(i)], i);
    }
};

// Runs the test slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDecoder)
#include "tst_decoder.moc"
