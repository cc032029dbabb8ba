// SPDX-License-Identifier: GPL-3.0-or-later
// The printout the operator sees: the raw bursts kept as they arrive, and a
// burst replayed line by line through a decoder of its own.
#include "capture/BurstReplay.h"
#include "capture/PrintoutHistory.h"
#include "capture/ScaleDecoder.h"

#include <QtTest>

namespace {

void append(CPrintoutHistory& history, const QByteArray& bytes)
{
    history.append(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
}

// A host as the main window is one: the gate, a decoder, the history.
class CHistoryHost final : public IDecoderHost
{
public:
    CHistoryHost()
        : decoder(layout, reading, 1252)
    {
    }
    bool isPortOpen() const override { return portOpen; }
    void restartCommitTimer() override { pendingAtLineEnd << history.pending().bytes; }
    CScaleDecoder& scaleDecoder() override { return decoder; }
    CPrintoutHistory* printoutHistory() override { return &history; }

    SLineLayout layout;
    SReading reading;
    CScaleDecoder decoder;
    CPrintoutHistory history;
    bool portOpen = true;
    QList<QByteArray> pendingAtLineEnd;
};

// One replayed line as "-" (skipped) or "slot:label=value", "~" standing for no label.
QString describe(const SReplayedLine& line)
{
    if (line.slot < 0)
        return QStringLiteral("-");
    return QStringLiteral("%1:%2=%3")
        .arg(line.slot)
        .arg(line.hasLabel ? line.label : QStringLiteral("~"), line.value);
}

QStringList describe(const SReplayedBurst& burst)
{
    QStringList lines;
    for (const SReplayedLine& line : burst.lines)
        lines << describe(line);
    return lines;
}

QByteArray numberedLines(const char* label, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += label + QByteArray(": ") + QByteArray::number(i) + "\r\n";
    return bytes;
}

} // namespace

class TestPrintout : public QObject
{
    Q_OBJECT

private slots:
    void burstsEndAtTheirLastLineEnd_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<QByteArray>("ended");   // empty: no burst ended
        QTest::addColumn<QByteArray>("pending"); // what stays for the next burst

        QTest::newRow("whole lines") << QByteArray("\x02 SHOP\r\nG: 1kg\r\n")
                                     << QByteArray("\x02 SHOP\r\nG: 1kg\r\n") << QByteArray();
        QTest::newRow("a line begun")
            << QByteArray("G: 1kg\r\nN: 2") << QByteArray("G: 1kg\r\n") << QByteArray("N: 2");
        QTest::newRow("no line end") << QByteArray("G: 1kg\r") << QByteArray() << QByteArray("G: 1kg\r");
        QTest::newRow("empty lines") << QByteArray("\n\n") << QByteArray("\n\n") << QByteArray();
    }
    void burstsEndAtTheirLastLineEnd()
    {
        QFETCH(QByteArray, received);
        QFETCH(QByteArray, ended);
        QFETCH(QByteArray, pending);
        CPrintoutHistory history;
        QSignalSpy changed(&history, &CPrintoutHistory::changed);
        for (char c : received) // one byte a chunk: chunks do not matter
            append(history, QByteArray(1, c));
        QCOMPARE(changed.count(), received.size());
        QCOMPARE(history.pending().bytes, received);
        history.endBurst();
        QCOMPARE(history.last().bytes, ended);
        QCOMPARE(history.last().serial, ended.isEmpty() ? 0u : 1u);
        QCOMPARE(history.printouts().size(), ended.isEmpty() ? 0 : 1);
        QCOMPARE(history.pending().bytes, pending);
        QCOMPARE(changed.count(), received.size() + (ended.isEmpty() ? 0 : 1));

        // What stayed begins the next burst.
        append(history, "\n");
        history.endBurst();
        QCOMPARE(history.last().bytes, pending + "\n");
        QVERIFY(history.pending().bytes.isEmpty());
    }

    void historyIsBounded()
    {
        CPrintoutHistory history;
        // By count: the newest kMaxBursts stay, oldest first.
        for (int i = 1; i <= CPrintoutHistory::kMaxBursts + 2; ++i) {
            append(history, "N: " + QByteArray::number(i) + "\r\n");
            history.endBurst();
        }
        QList<CPrintoutHistory::SPrintout> kept = history.printouts();
        QCOMPARE(kept.size(), CPrintoutHistory::kMaxBursts);
        QCOMPARE(kept.first().serial, 3u);
        QCOMPARE(kept.first().bytes, QByteArray("N: 3\r\n"));
        QCOMPARE(history.last().serial, quint64(CPrintoutHistory::kMaxBursts + 2));

        // By bytes: bursts of 6 kB, of which two fit.
        const QByteArray sixKb = QByteArray(6 * 1024 - 1, 'x') + "\n";
        for (int i = 0; i < 4; ++i) {
            append(history, sixKb);
            history.endBurst();
        }
        kept = history.printouts();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.first().bytes.size() + kept.last().bytes.size(), 2 * sixKb.size());

        // A burst longer than the bound keeps its head and counts the rest; it
        // ends whole, as its last line end was not kept, and alone.
        QByteArray huge;
        for (int i = 0; huge.size() < CPrintoutHistory::kMaxBytes + 5000; ++i)
            huge += "Line " + QByteArray::number(i) + "\r\n";
        append(history, huge.left(100));
        append(history, huge.mid(100));
        QCOMPARE(history.pending().bytes.size(), CPrintoutHistory::kMaxBytes);
        history.endBurst();
        const CPrintoutHistory::SPrintout last = history.last();
        QCOMPARE(last.bytes, huge.left(CPrintoutHistory::kMaxBytes));
        QCOMPARE(last.droppedBytes, huge.size() - CPrintoutHistory::kMaxBytes);
        QCOMPARE(history.printouts().size(), 1);
        QVERIFY(history.pending().bytes.isEmpty());
        QCOMPARE(history.pending().droppedBytes, 0);
    }

    // The port's bytes reach the history past the gate, and before the decoder
    // completes a line with them: a commit that follows a line finds its bytes kept.
    void portBytesAreKeptBeforeTheyAreDecoded()
    {
        CHistoryHost host;
        host.portOpen = false;
        OnScaleData(&host, reinterpret_cast<const unsigned char*>("G: 1\r\n"), 6);
        QVERIFY(host.history.pending().bytes.isEmpty());
        host.portOpen = true;
        const QByteArray bytes("G: 1\r\nN: 2\r\n");
        OnScaleData(&host, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
        QCOMPARE(host.pendingAtLineEnd, QList<QByteArray>({bytes, bytes}));
        QCOMPARE(host.reading.lineValue[1], QString(" 2"));
    }

    void replayMarksEveryLine_data()
    {
        QTest::addColumn<QByteArray>("burst");
        QTest::addColumn<int>("skip");
        QTest::addColumn<QString>("types");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("ticket, one line skipped")
            << QByteArray(
                   "\x02  SHOP 01\r\nDate: 05/06/2024\r\nTime: 10:20:30\r\nG: 12.50kg\r\nT:  0.50kg\r\n"
                   "N: 12.00kg\r\n")
            << 1 << "001111111" << QStringList{"-",          "0:Date= 05/06/2024", "1:Time= 10:20:30",
                                               "2:G= 12.50", "3:T=  0.50",         "4:N= 12.00"};
        QTest::newRow("a line without a label") << QByteArray("G: 1\n  12.34 kg\n:5\n") << 0 << "000111111"
                                                << QStringList{"0:G= 1", "1:~=  12.34 kg", "2:~=5"};
        // Lines 9 and 10 start a new cycle and are skipped again; line 11 fills
        // slot 0 once more and brings its label anew.
        QTest::newRow("twelve lines, two skipped")
            << numberedLines("X", 12) << 2 << "111111111"
            << QStringList{"-",      "-",      "0:X= 2", "1:X= 3", "2:X= 4", "3:X= 5",
                           "4:X= 6", "5:X= 7", "6:X= 8", "-",      "-",      "0:X= 11"};
        // The tenth line fills slot 0 again, without a label this time.
        QTest::newRow("a slot's second line without a label")
            << QByteArray("A: 1\n" + numberedLines("B", 8) + "  7 kg\n") << 0 << "111111111"
            << QStringList{"0:A= 1", "1:B= 0", "2:B= 1", "3:B= 2", "4:B= 3",
                           "5:B= 4", "6:B= 5", "7:B= 6", "8:B= 7", "0:~=  7"};
    }
    void replayMarksEveryLine()
    {
        QFETCH(QByteArray, burst);
        QFETCH(int, skip);
        QFETCH(QString, types);
        QFETCH(QStringList, lines);
        SLineLayout layout;
        layout.skipLines = skip;
        for (int k = 0; k < kSlotCount; ++k)
            layout.lineType[k] = types.at(k).digitValue();
        for (int chunk : {0, 1, 5}) {
            CBurstReplay replay(layout, 1252);
            const SReplayedBurst result = replay.replay(burst, chunk);
            QCOMPARE(describe(result), lines);
            // What the commit takes: each slot's last value and last label.
            for (int k = 0; k < kSlotCount; ++k) {
                QString value, label;
                for (const SReplayedLine& line : result.lines) {
                    if (line.slot != k)
                        continue;
                    value = line.value;
                    if (line.hasLabel)
                        label = line.label;
                }
                QCOMPARE(result.committed.lineValue[k], value);
                QCOMPARE(result.committed.lineNameAuto[k], label);
            }
        }
    }

    void replayShowsTheLineAsDecoded()
    {
        CBurstReplay replay(SLineLayout(), 936);
        // STX drops what came before it, one CR before LF goes, the text is decoded.
        const SReplayedBurst result = replay.replay(QByteArray("noise\x02\xc3\xab\xd6\xd8: 5\r\r\n"));
        QCOMPARE(result.lines.size(), 1);
        QCOMPARE(result.lines[0].bytes, QByteArray("\xc3\xab\xd6\xd8: 5\r"));
        QCOMPARE(result.lines[0].text, QString::fromUtf8("毛重: 5\r"));
        QCOMPARE(result.lines[0].label, QString::fromUtf8("毛重"));
    }
};

QTEST_GUILESS_MAIN(TestPrintout)
#include "tst_printout.moc"
