// SPDX-License-Identifier: GPL-3.0-or-later
// Scales that stream their weight: the stable rule sample by sample, then whole
// streams through a pseudo-terminal, the real port delivering line by line, the
// decoder in stable-load mode and the committer storing into a real file.
#include "../serial/PtyPair.h"
#include "capture/ReadingCommitter.h"
#include "capture/ScaleDecoder.h"
#include "capture/StableLoadDetector.h"
#include "capture/WeightText.h"
#include "serial/ComPort.h"
#include "serial/PortLock.h"
#include "store/Readings.h"

#include <QtTest>

#include <thread>

namespace {

// A load of weight w on a marker scale: motion on the way up, then n stable samples.
QStringList markerLoad(const QString& w, int stable = 4)
{
    // Two samples marked US on the way up, then the stable samples with w inserted as given, so
    // markerLoad("0012.34") yields six lines: two US lines and four "ST,GS,+0012.34kg".
    QStringList lines{QStringLiteral("US,GS,+0003.10kg"), QStringLiteral("US,GS,+0011.90kg")};
    for (int i = 0; i < stable; ++i)
        lines << QStringLiteral("ST,GS,+%1kg").arg(w);
    return lines;
}
// The empty scale, stable at zero.
QStringList markerEmpty(int n = 3)
{
    // Zero samples marked stable; the stable rule never takes them as a load, so they serve as the
    // unloaded scale between loads.
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("ST,GS,+0000.00kg");
    return lines;
}

SStableSettings markers()
{
    // Only the two markers are set; every other field keeps the default of SStableSettings.
    SStableSettings s;
    s.stableMarker = QStringLiteral("ST");
    s.unstableMarker = QStringLiteral("US");
    return s;
}

QStringList storedWeights(const QString& file)
{
    // Opens the database file again on each call, so rows written by the committer's own
    // connection are seen as they land.
    DbConnection db = DbOpen(file);
    CCellTable cells;
    // The date range is wide enough to hold any reading made during the test, and there is no
    // filter, so every stored row is returned.
    SearchReadings(db.get(), "2000-01-01", "2100-01-01", {}, cells, nullptr);
    QStringList values;
    for (int r = 0; r < cells.rowCount(); ++r)
        values << cells.cell(r, ColLine0);
    return values;
}

// The capture side as the main window holds it, its port delivering line by line.
struct SCapture : public IDecoderHost
{
    // Members are built in declaration order, so layout and reading exist before the decoder is
    // built from them, and the decoder exists before the committer takes it.
    explicit SCapture(bool stable, const SStableSettings& settings = markers())
        : decoder(layout, reading, 1252)
    {
        layout.lineType.fill(Text);
        decoder.setStableLoad(stable, settings);
        // The lambda reads the port, which is declared after the committer; that works only
        // because the committer calls it later, not while it is being built.
        committer.setLineActivity([this] { return port.LineActivity(); });
        // Line-by-line delivery is switched on only in stable-load mode; the default mode keeps
        // the port's usual delivery.
        port.SetDeliverLines(stable);
    }
    ~SCapture() override
    {
        // The port closes before the committer stops, so no scale data is still arriving while the
        // committer shuts down.
        port.Close();
        committer.stop();
    }
    bool isPortOpen() const override { return port.IsOpen(); }
    // Each completed line restarts the committer's timer through lineCompleted.
    void restartCommitTimer() override { committer.lineCompleted(); }
    CScaleDecoder& scaleDecoder() override { return decoder; }
    // Counts each sample the decoder reports; streamThroughThePort compares this count with the
    // number of lines written.
    void sampleArrived() override { ++samples; }

    SLineLayout layout;
    SReading reading;
    CScaleDecoder decoder;
    CReadingCommitter committer{decoder};
    CComPort port;
    // Atomic because the scale thread in streamThroughThePort reads it while the port's callback
    // increments it.
    std::atomic<int> samples{0};
};

} // namespace

// QTest data columns need a registered metatype, and stableRule_data uses SStableSettings as a
// column.
Q_DECLARE_METATYPE(SStableSettings)

class TestStableLoad : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Port lock files go into this temporary directory, set in initTestCase, rather than the
    // system's lock directory.
    QTemporaryDir m_locks;
    // Numbers the streaming rows, so each row gets its own subdirectory and its own database file.
    int m_case = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        CPortLock::SetDirectory(m_locks.path());
        // Points the program's state directory into the temporary directory before any capture
        // object is built.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
    }

    void weightOfALine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // The text is the number as printed, with its sign and leading zeros, while the value is
        // the parsed number.
        QTest::newRow("marker") << "ST,GS,+0012.34kg"
                                << "+0012.34" << 12.34;
        QTest::newRow("S S") << "S S     12.34 g"
                             << "12.34" << 12.34;
        QTest::newRow("plain") << "   12.34 kg"
                               << "12.34" << 12.34;
        QTest::newRow("negative") << "ST,GS,-0000.50kg"
                                  << "-0000.50" << -0.5;
        // The comma stays in the text, yet the value reads it as a decimal separator: "1,5" gives
        // 1.5.
        QTest::newRow("decimal comma") << "N 1,5 kg"
                                       << "1,5" << 1.5;
        QTest::newRow("no decimals") << "W 250 g"
                                     << "250" << 250.0;
        // A dot with no digits after it is left out of the text, so "12." gives "12" and 12.0.
        QTest::newRow("a dot that ends it") << "12. kg"
                                            << "12" << 12.0;
        // "OL" holds no digits, so nothing is found: the text is empty and the value is 0.
        QTest::newRow("none") << "OL" << QString() << 0.0;
    }
    void weightOfALine()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(double, value);
        const SWeightText w = FindWeight(line);
        // found must be false exactly in the row whose expected text is empty.
        QCOMPARE(w.found, !text.isEmpty());
        QCOMPARE(w.text, text);
        QCOMPARE(w.value, value);
    }

    // The stable rule, sample by sample: which samples are taken as readings.
    void stableRule_data()
    {
        QTest::addColumn<SStableSettings>("settings");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("taken");

        const SStableSettings m = markers();
        // With the default settings three equal stable samples in a row make a reading, so the
        // four stable samples give one row and the zeros around the load give none.
        QTest::newRow("marker stream, one load, motion first")
            << m << markerEmpty() + markerLoad("0012.34") + markerEmpty() << QStringList{"+0012.34"};
        QTest::newRow("the same weight twice, unloaded between")
            << m << markerLoad("0012.34") + markerEmpty() + markerLoad("0012.34")
            << QStringList{"+0012.34", "+0012.34"};
        // The two US samples of the second load are positive, so they do not count as unloading,
        // and the second load is not taken again.
        QTest::newRow("the same weight twice, not unloaded")
            << m << markerLoad("0012.34") + markerLoad("0012.34") << QStringList{"+0012.34"};
        // 12.34 and 12.35 alternate, so no three samples in a row agree as printed.
        QTest::newRow("a load that never settles")
            << m
            << QStringList{"ST,GS,+0012.34kg", "ST,GS,+0012.35kg", "ST,GS,+0012.34kg", "ST,GS,+0012.35kg"}
            << QStringList{};
        QTest::newRow("marked in motion though the numbers agree")
            << m
            << QStringList{"US,GS,+0012.34kg", "US,GS,+0012.34kg", "US,GS,+0012.34kg", "US,GS,+0012.34kg"}
            << QStringList{};
        // After the US sample only two stable samples follow, one short of the three the rule
        // needs.
        QTest::newRow("a motion sample breaks the run")
            << m
            << QStringList{"ST,GS,+0012.34kg", "ST,GS,+0012.34kg", "US,GS,+0012.34kg", "ST,GS,+0012.34kg",
                           "ST,GS,+0012.34kg"}
            << QStringList{};
        // "OL" carries no weight, so it neither counts toward the run nor breaks it: the three ST
        // samples around it still make a reading.
        QTest::newRow("a line without a weight is no sample")
            << m << QStringList{"ST,GS,+0012.34kg", "OL", "ST,GS,+0012.34kg", "ST,GS,+0012.34kg"}
            << QStringList{"+0012.34"};
        QTest::newRow("negative weights are never a load")
            << m << QStringList{"ST,GS,-0000.50kg", "ST,GS,-0000.50kg", "ST,GS,-0000.50kg"} << QStringList{};

        SStableSettings plain;
        // Without markers the run is judged on the printed text: 12.31 and 12.36 differ, then
        // three "12.34" in a row make the reading.
        QTest::newRow("plain stream, equal as printed")
            << plain << QStringList{"   12.31 kg", "   12.36 kg", "   12.34 kg", "   12.34 kg", "   12.34 kg"}
            << QStringList{"12.34"};
        // The texts "12.34" and "12.340" differ, so no two neighbouring samples match.
        QTest::newRow("plain, 12.34 and 12.340 are not equal as printed")
            << plain << QStringList{"   12.34 kg", "  12.340 kg", "   12.34 kg"} << QStringList{};
        SStableSettings band = plain;
        band.band = 0.02;
        // The three values span 12.34 to 12.36, a spread of 0.02, which stays inside the band; the
        // reading taken is "12.35".
        QTest::newRow("noise within the band")
            << band << QStringList{"   12.34 kg", "   12.36 kg", "   12.35 kg"} << QStringList{"12.35"};
        // 12.34 and 12.37 are 0.03 apart, beyond the 0.02 band, so the run never reaches three.
        QTest::newRow("noise beyond the band")
            << band << QStringList{"   12.34 kg", "   12.37 kg", "   12.34 kg", "   12.37 kg"}
            << QStringList{};
        SStableSettings five = plain;
        five.count = 5;
        QTest::newRow("five in a row")
            << five << QStringList{"8.00 kg", "8.00 kg", "8.00 kg", "8.00 kg", "8.00 kg"}
            << QStringList{"8.00"};
        QTest::newRow("four are not five")
            << five << QStringList{"8.00 kg", "8.00 kg", "8.00 kg", "8.00 kg"} << QStringList{};

        SStableSettings min = plain;
        min.minLoad = 0.5;
        // A weight equal to minLoad is not a load; it must be above 0.5.
        QTest::newRow("at the least load: no load")
            << min << QStringList{"0.50 kg", "0.50 kg", "0.50 kg"} << QStringList{};
        QTest::newRow("above the least load")
            << min << QStringList{"0.51 kg", "0.51 kg", "0.51 kg"} << QStringList{"0.51"};
        // The single 0.40 sample is at or below minLoad, so it counts as unloading, and the next
        // three 5.00 samples make a second reading.
        QTest::newRow("at the least load counts as unloaded")
            << min << QStringList{"5.00 kg", "5.00 kg", "5.00 kg", "0.40 kg", "5.00 kg", "5.00 kg", "5.00 kg"}
            << QStringList{"5.00", "5.00"};

        // 10, then 15, then 10 again, with no unload in between.
        const QStringList pallet{"10.00 kg", "10.00 kg", "10.00 kg", "15.00 kg", "15.00 kg",
                                 "15.00 kg", "15.00 kg", "10.00 kg", "10.00 kg", "10.00 kg"};
        // With recapture off, the first reading holds until the scale is unloaded, so 15.00 and
        // the second 10.00 are not taken.
        QTest::newRow("a new stable weight, recapture off") << plain << pallet << QStringList{"10.00"};
        SStableSettings recapture = plain;
        recapture.recaptureOnChange = true;
        QTest::newRow("a new stable weight, recapture on")
            << recapture << pallet << QStringList{"10.00", "15.00", "10.00"};

        SStableSettings sd;
        sd.stableMarker = QStringLiteral("S S");
        sd.unstableMarker = QStringLiteral("S D");
        // Markers may contain spaces; the "S D" sample is in motion and opens no run, so the three
        // "S S" samples that follow make the reading.
        QTest::newRow("S S and S D") << sd
                                     << QStringList{"S D     12.31 g", "S S     12.34 g", "S S     12.34 g",
                                                    "S S     12.34 g", "S S     12.34 g"}
                                     << QStringList{"12.34"};
    }
    void stableRule()
    {
        QFETCH(SStableSettings, settings);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, taken);
        // A fresh detector for each row, so no run carries over from the previous row.
        CStableLoadDetector detector(settings);
        QStringList got;
        // Feeds the lines in order and keeps the text of each result marked taken.
        for (const QString& line : lines)
            if (const auto r = detector.addLine(line); r.taken)
                got << r.text;
        QCOMPARE(got, taken);
    }

    // Whole streams through a pseudo-terminal, 5 and 50 samples a second: one
    // row per load, stamped when the rule was met; the default mode stores a row
    // per printout as always (at 5 a second every line is its own printout).
    void streamThroughThePort_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("stable");
        QTest::addColumn<QStringList>("expected");
        const QStringList twoLoads{"+0012.34", "+0008.20"};
        QTest::newRow("5 a second") << 5 << true << twoLoads;
        QTest::newRow("50 a second") << 50 << true << twoLoads;
        QStringList everyLine;
        for (const QString& line : markerEmpty(2) + markerLoad("0012.34", 3) + markerEmpty(2) +
                                       markerLoad("0008.20", 3) + markerEmpty(2))
            everyLine << line;
        // In the default mode every one of the 16 lines (2+5+2+5+2) is a printout, but only the
        // number of rows is compared.
        QTest::newRow("default mode, 5 a second") << 5 << false << everyLine;
    }
    void streamThroughThePort()
    {
        QFETCH(int, rate);
        QFETCH(bool, stable);
        QFETCH(QStringList, expected);
        // For example, the second row's file is "<tmp>/2/Tarelog.db".
        const QString file = m_dir.filePath(QStringLiteral("%1/Tarelog.db").arg(++m_case));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        {
            DbConnection db = DbOpen(file);
            // The table is created and that connection closed before the committer opens its own
            // connection.
            QCOMPARE(CreateReadingsTable(db.get()), 0);
        }
        SPtyPair pty;
        QVERIFY(pty.ok());
        SCapture capture(stable);
        capture.committer.start(DbOpen(file), file);
        // The callback is set before the port opens, so the first line written already has a host
        // to reach.
        capture.port.SetCallback(&OnScaleData, static_cast<IDecoderHost*>(&capture));
        QVERIFY(capture.port.Open(pty.path, 9600));

        const QStringList lines = markerEmpty(2) + markerLoad("0012.34", 3) + markerEmpty(2) +
                                  markerLoad("0008.20", 3) + markerEmpty(2);
        // Set a second early, and the check at the end allows another second, because the stored
        // times are whole seconds.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // Samples counted just before the last line is written; -1 until the thread reaches it.
        int samplesBeforeLast = -1; // a line goes on as it completes, not when the line falls silent
        std::thread scale([&] {
            // Sleeping until absolute times keeps a slow write from delaying later lines: at 5 a
            // second each step is 200000 µs, at 50 it is 20000 µs.
            auto at = std::chrono::steady_clock::now();
            for (qsizetype i = 0; i < lines.size(); ++i) {
                std::this_thread::sleep_until(at);
                if (i == lines.size() - 1)
                    samplesBeforeLast = capture.samples.load();
                pty.write(lines[i].toLatin1() + "\r\n");
                at += std::chrono::microseconds(1'000'000 / rate);
            }
        });
        scale.join();
        // Waits up to five seconds for the expected row count; the pause after it gives any extra
        // row time to appear, so a surplus fails the comparison below.
        QTRY_COMPARE_WITH_TIMEOUT(storedWeights(file).size(), expected.size(), 5000);
        QTest::qWait(300);
        const QStringList weights = storedWeights(file);
        if (stable) {
            QCOMPARE(weights, expected);
            QCOMPARE(capture.samples.load(), lines.size());
            // At least 12 of the 16 samples must have arrived before the last line was written,
            // allowing four lines of lag; a decoder that waited for silence would show fewer.
            QVERIFY2(samplesBeforeLast >= lines.size() - 4, qPrintable(QString::number(samplesBeforeLast)));
        } else {
            // Each line a reading: the weight is the value after the label's separator.
            QCOMPARE(weights.size(), expected.size());
        }
        DbConnection db = DbOpen(file);
        CCellTable cells;
        SearchReadings(db.get(), "2000-01-01", "2100-01-01", {}, cells, nullptr);
        for (int r = 0; r < cells.rowCount(); ++r) {
            const QDateTime t =
                QDateTime::fromString(cells.cell(r, ColAddTime), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // Each stored time must lie between the start of the stream, less the slack, and now.
            QVERIFY(t >= before.addSecs(-1) && t <= QDateTime::currentDateTime());
        }
    }

    // The live read-out's sample follows the stream, with its state.
    void liveSample()
    {
        SLineLayout layout;
        SReading reading;
        CScaleDecoder decoder(layout, reading, 1252);
        decoder.setStableLoad(true, markers());
        // Serial 0 means no sample has been seen yet.
        QCOMPARE(decoder.liveSample().serial, quint64(0));
        const auto feed = [&](const QString& line) {
            const QByteArray bytes = line.toLatin1() + "\r\n";
            decoder.feed(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()),
                         nullptr);
            return decoder.liveSample();
        };
        QCOMPARE(feed("US,GS,+0003.10kg").state, ELoadState::Motion);
        // The first stable sample after motion is still Motion: the run has only begun.
        QCOMPARE(feed("ST,GS,+0012.34kg").state, ELoadState::Motion);
        QCOMPARE(feed("ST,GS,+0012.34kg").state, ELoadState::Motion);
        const CScaleDecoder::SLiveSample taken = feed("ST,GS,+0012.34kg");
        QCOMPARE(taken.state, ELoadState::Taken);
        QCOMPARE(taken.text, QStringLiteral("+0012.34"));
        // The fourth line fed gives serial 4, and the third stable sample in a row makes the
        // reading.
        QCOMPARE(taken.serial, quint64(4));
        // Further equal samples keep the state Taken and make no second reading.
        QCOMPARE(feed("ST,GS,+0012.34kg").state, ELoadState::Taken);
        feed("ST,GS,+0000.00kg");
        feed("ST,GS,+0000.00kg");
        // Three zeros in a row make the state Stable, not Taken, since zero is no load.
        QCOMPARE(feed("ST,GS,+0000.00kg").state, ELoadState::Stable);
        const std::vector<SSealedBurst> sealed = decoder.takeEndedBursts(CScaleDecoder::Clock::now(), false);
        QCOMPARE(sealed.size(), size_t(1));
        // The taken weight is sealed into line slot 0 of the one ended burst.
        QCOMPARE(sealed.front().lineValue[0], QStringLiteral("+0012.34"));
    }
};

QTEST_GUILESS_MAIN(TestStableLoad)
#include "tst_stableload.moc"
