// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual scale: its printouts, and its bursts read back through the port.
#include "serial/ComPort.h"
#include "store/TextCodec.h"
#include "tools/ScaleSimulator.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

QString simulatorPath()
{
    // The simulator is looked up under the build folder named by TARELOG_BINARY_DIR; with that
    // variable unset the path begins at /tools.
    return QString::fromLocal8Bit(qgetenv("TARELOG_BINARY_DIR")) + QStringLiteral("/tools/tarelog-sim");
}

// Collects what a CComPort hands to its callback: bytes is guarded by lock, while count is atomic
// so the QTRY loops can poll it without taking the lock.
struct SReceived
{
    std::mutex lock;
    QByteArray bytes;
    std::atomic<int> count{0};

    // Matches the callback given to SetCallback: user is the SReceived passed beside it, and the n
    // bytes at data are appended and added to count under the lock.
    static void onData(void* user, const unsigned char* data, int n)
    {
        auto* self = static_cast<SReceived*>(user);
        std::lock_guard guard(self->lock);
        self->bytes.append(reinterpret_cast<const char*>(data), n);
        self->count += n;
    }
    // Counts only complete CRLF-ended lines, so a burst still arriving is not counted until its
    // line end is in.
    qsizetype lines()
    {
        std::lock_guard guard(lock);
        return bytes.count("\r\n");
    }
};

// G, T and N of a ticket, in hundredths.
struct SWeights
{
    // A weight stays -1 when its line is not found, which the checks on net > 0 and tare >= 0 then
    // reject.
    int gross = -1, tare = -1, net = -1;
};

// Reads one weight per label from decoded ticket text: a line "\r\nG: 12.34kg\r\n" gives 12 * 100
// + 34 = 1234.
SWeights ticketWeights(const QString& text, const QString& g, const QString& t, const QString& n)
{
    // The CRLFs on both sides make the pattern match a whole line only, with any number of spaces
    // between the colon and the digits.
    auto hundredths = [&](const QString& label) {
        const QRegularExpression re(QStringLiteral("\r\n%1: *(\\d+)\\.(\\d\\d)kg\r\n").arg(label));
        const QRegularExpressionMatch m = re.match(text);
        return m.hasMatch() ? m.captured(1).toInt() * 100 + m.captured(2).toInt() : -1;
    };
    return {hundredths(g), hundredths(t), hundredths(n)};
}

} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    void burstsFollowTheirStyle_data();
    void burstsFollowTheirStyle();
    void ticketWeightsAddUp_data();
    void ticketWeightsAddUp();
    void fillingLineNearItsQuantity();
    void burstsArriveThroughThePort();
    void sevenBitCharacters_data();
    void sevenBitCharacters();
    void sevenBitScaleThroughThePort_data();
    void sevenBitScaleThroughThePort();
    void stopsOnTerminate();
    void waitsForItsListener();
    void answersWhenAsked();
    void askingOptionsChecked_data();
    void askingOptionsChecked();
};

void TestSimulator::burstsFollowTheirStyle_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("pattern"); // one burst, after decoding from 936
    // The date and time are matched by shape only, since their values follow the clock.
    const QString date = QStringLiteral("Date: \\d{4}-\\d\\d-\\d\\d\r\nTime: \\d\\d:\\d\\d:\\d\\d\r\n");
    // "[ \\d]\\d" admits one or two integer digits, so a weight under 10 kg keeps the same width
    // with a leading space.
    QTest::newRow("ticket") << QStringLiteral("ticket")
                            << QStringLiteral("\x02  SHOP 01\r\n") + date +
                                   QStringLiteral("G: [ \\d]\\d\\.\\d\\dkg\r\nT: [ \\d]\\d\\.\\d\\dkg\r\n"
                                                  "N: [ \\d]\\d\\.\\d\\dkg\r\n");
    QTest::newRow("ticket-cn") << QStringLiteral("ticket-cn")
                               << QStringLiteral(
                                      "\x02  称重单 01\r\n日期: \\d{4}-\\d\\d-\\d\\d\r\n时间: "
                                      "\\d\\d:\\d\\d:\\d\\d\r\n毛重: [ \\d]\\d\\.\\d\\dkg\r\n"
                                      "皮重: [ \\d]\\d\\.\\d\\dkg\r\n净重: [ \\d]\\d\\.\\d\\dkg\r\n");
    QTest::newRow("net") << QStringLiteral("net") << QStringLiteral("NET \\d+\\.\\d\\d kg\r\n");
    QTest::newRow("st") << QStringLiteral("st") << QStringLiteral("ST,GS,\\+\\d{4}\\.\\d\\dkg\r\n");
}

void TestSimulator::burstsFollowTheirStyle()
{
    QFETCH(QString, format);
    QFETCH(QString, pattern);
    // anchoredPattern makes the whole burst match, so an extra or missing line fails even when the
    // rest fits.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));

    // a and b share seed 7 and must print identical bursts; other uses seed 8 and must differ
    // somewhere over the five.
    CScaleSimulator a(format, true, 7);
    CScaleSimulator b(format, true, 7);
    CScaleSimulator other(format, true, 8);
    QVERIFY(a.IsValid());
    QByteArrayList fromA, fromOther;
    for (int i = 0; i < 5; ++i) {
        const QByteArray burst = a.NextBurst();
        QCOMPARE(b.NextBurst(), burst); // the same seed prints the same
        fromA << burst;
        fromOther << other.NextBurst();
        // Every style is decoded from code page 936, which reads the Chinese labels of ticket-cn
        // and leaves ASCII unchanged.
        const QString text = CTextCodec::decode(936, burst);
        QVERIFY2(re.match(text).hasMatch(), qPrintable(text));
    }
    QVERIFY(fromA != fromOther);
    QVERIFY(QSet<QByteArray>(fromA.begin(), fromA.end()).size() > 1); // the weight changes
}

void TestSimulator::ticketWeightsAddUp_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("ticket") << QStringLiteral("ticket") << QStringList{"G", "T", "N"};
    QTest::newRow("ticket-cn") << QStringLiteral("ticket-cn") << QStringList{"毛重", "皮重", "净重"};
}

void TestSimulator::ticketWeightsAddUp()
{
    QFETCH(QString, format);
    QFETCH(QStringList, labels);
    CScaleSimulator scale(format, true, 42);
    QString lastTime;
    for (int i = 0; i < 200; ++i) {
        const QString text = CTextCodec::decode(936, scale.NextBurst());
        const SWeights w = ticketWeights(text, labels[0], labels[1], labels[2]);
        QVERIFY2(w.net > 0 && w.tare >= 0, qPrintable(text));
        QCOMPARE(w.gross - w.tare, w.net);
        // The printed width holds two integer digits, so gross must stay below 10000 hundredths,
        // at most 99.99 kg.
        QVERIFY(w.gross < 10000); // fits the printed width
        // Section 2 of the CRLF-split text is the time line, after the heading (0) and the date
        // (1).
        const QString time = text.section(QStringLiteral("\r\n"), 2, 2);
        QVERIFY(time != lastTime); // the clock moves on
        lastTime = time;
    }
}

// The demo's packing line: nets a little above the fill, now and then below
// 1 % under it (T1 of 25 kg), never 2 % under (T2), no tare.
void TestSimulator::fillingLineNearItsQuantity()
{
    CScaleSimulator scale(QStringLiteral("ticket"), true, 7);
    // 2500 hundredths is a 25.00 kg fill.
    scale.SetFill(2500);
    const int n = 2000;
    double sum = 0;
    int belowT1 = 0;
    for (int i = 0; i < n; ++i) {
        // Ticket labels are ASCII, so code page 1252 reads them as well as 936 does.
        const QString text = CTextCodec::decode(1252, scale.NextBurst());
        const SWeights w = ticketWeights(text, QStringLiteral("G"), QStringLiteral("T"), QStringLiteral("N"));
        QCOMPARE(w.tare, 0);
        QCOMPARE(w.gross, w.net);
        // 2450 is 2 % under 2500, the T2 limit no net may cross.
        QVERIFY2(w.net >= 2450, qPrintable(text));
        sum += w.net;
        // 2475 is 1 % under 2500; nets below it count against T1.
        belowT1 += w.net < 2475 ? 1 : 0;
    }
    const double mean = sum / n;
    QVERIFY2(mean > 2505 && mean < 2515, qPrintable(QString::number(mean)));
    // With n = 2000 the bounds are 10 and 100: between 0.5 % and 5 % of the nets fall below T1,
    // some but not many.
    QVERIFY2(belowT1 > n / 200 && belowT1 < n / 20, qPrintable(QString::number(belowT1)));
}

void TestSimulator::burstsArriveThroughThePort()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    const QString logPath = dir.filePath(QStringLiteral("sent.bin"));
    QProcess sim;
    // --log makes the simulator record what it sent, so the bytes received can be checked against
    // that log and the log against a local simulator.
    sim.start(simulatorPath(), {"--count", "2", "--interval", "700", "--baud", "115200", "--seed", "7",
                                "--format", "ticket", "--link", link, "--log", logPath});
    QVERIFY2(sim.waitForReadyRead(10000), qPrintable(sim.errorString()));
    // The simulator's first output line names the pseudo-terminal it made, and the link must point
    // at it.
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY(device.startsWith(QStringLiteral("/dev/pts/")));
    QCOMPARE(QFileInfo(link).symLinkTarget(), device);

    SReceived got;
    CComPort port;
    port.SetCallback(&SReceived::onData, &got);
    QVERIFY(port.Open(link, 115200));
    QVERIFY(sim.waitForFinished(20000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    // exists() follows the link and so misses a dangling one; isSymLink checks that the link
    // itself is gone.
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink()); // removed on the way out

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray sent = log.readAll();
    // A local simulator with the same format and seed 7 must reproduce the two bursts byte for
    // byte.
    CScaleSimulator expected(QStringLiteral("ticket"), true, 7);
    QByteArray twoBursts = expected.NextBurst();
    twoBursts += expected.NextBurst();
    QCOMPARE(sent, twoBursts);
    // Waits until the callback has counted as many bytes as the log holds.
    QTRY_COMPARE_WITH_TIMEOUT(got.count.load(), int(sent.size()), 5000);
    port.Close();
    QCOMPARE(got.bytes, sent);
}

void TestSimulator::sevenBitCharacters_data()
{
    QTest::addColumn<QString>("framing");
    QTest::addColumn<QByteArray>("wire"); // what an 8N1 receiver takes for "AC1"
    // 'A' 0x41 has two one-bits, 'C' 0x43 and '1' 0x31 three.
    QTest::newRow("8N1") << "8N1" << QByteArray("AC1");
    // With eight data bits the characters arrive whole; the parity bit is checked by the receiver
    // and never shows in the bytes.
    QTest::newRow("8E1: the receiver's own business") << "8E1" << QByteArray("AC1");
    // Even parity sets the eighth bit when a character's one-bits are odd: 'A' stays 0x41, 'C'
    // becomes 0xC3 and '1' 0xB1.
    QTest::newRow("7E1") << "7E1" << QByteArray("\x41\xC3\xB1");
    // Odd parity does the reverse: 'A' with two one-bits becomes 0xC1, while 'C' and '1' stay 0x43
    // and 0x31.
    QTest::newRow("7O1") << "7O1" << QByteArray("\xC1\x43\x31");
    // With no parity the first stop bit, always a 1, falls into the eighth bit, so each byte gains
    // 0x80.
    QTest::newRow("7N2: the stop bit") << "7N2" << QByteArray("\xC1\xC3\xB1");
}

void TestSimulator::sevenBitCharacters()
{
    QFETCH(QString, framing);
    QFETCH(QByteArray, wire);
    SPortSettings settings;
    QVERIFY(ParseFraming(framing, settings));
    // OnTheWire gives what an 8N1 receiver reads from "AC1" sent with the parsed framing.
    QCOMPARE(CScaleSimulator::OnTheWire("AC1", settings), wire);
}

void TestSimulator::sevenBitScaleThroughThePort_data()
{
    QTest::addColumn<QString>("portFraming");
    QTest::addColumn<bool>("readable");
    QTest::newRow("port set to 7E1 like the scale") << "7E1" << true;
    QTest::newRow("port left at 8N1") << "8N1" << false;
}

void TestSimulator::sevenBitScaleThroughThePort()
{
    QFETCH(QString, portFraming);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    QProcess sim;
    // The simulator always sends 7E1 here; only the port's framing changes between the rows.
    sim.start(simulatorPath(), {"--count", "1", "--interval", "500", "--baud", "115200", "--seed", "3",
                                "--format", "st", "--framing", "7E1", "--link", link});
    QVERIFY2(sim.waitForReadyRead(10000), qPrintable(sim.errorString()));

    SReceived got;
    CComPort port;
    port.SetCallback(&SReceived::onData, &got);
    SPortSettings settings;
    settings.baud = 115200;
    QVERIFY(ParseFraming(portFraming, settings));
    QVERIFY(port.Open(link, settings));
    QVERIFY(sim.waitForFinished(20000));
    QCOMPARE(sim.exitCode(), 0);
    CScaleSimulator expected(QStringLiteral("st"), true, 3);
    const QByteArray text = expected.NextBurst();
    // Either framing yields one byte per character, so both rows wait for the length of the plain
    // burst.
    QTRY_COMPARE_WITH_TIMEOUT(got.count.load(), int(text.size()), 5000);
    port.Close();
    // Read as 8N1, the parity bit of a 7E1 scale lands in the eighth bit: garbled text.
    SPortSettings scale;
    QVERIFY(ParseFraming(QStringLiteral("7E1"), scale));
    const QByteArray garbled = CScaleSimulator::OnTheWire(text, scale);
    // The two rows must expect different bytes, or neither would show anything about the framing.
    QVERIFY(garbled != text);
    // The bytes are read under the same lock the callback takes.
    std::lock_guard guard(got.lock);
    QCOMPARE(got.bytes, readable ? text : garbled);
}

void TestSimulator::stopsOnTerminate()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    QProcess sim;
    // Without --count the simulator keeps printing every 100 ms until it is stopped.
    sim.start(simulatorPath(), {"--interval", "100", "--link", link});
    QVERIFY(sim.waitForReadyRead(10000));
    QVERIFY(QFileInfo(link).isSymLink());
    // terminate() sends SIGTERM; the simulator must still exit normally with code 0 and remove its
    // link.
    sim.terminate();
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink());
}

// With --wait-listener the first interval runs from when the device is opened:
// nothing is printed while nobody listens, the weighing comes once someone does.
void TestSimulator::waitsForItsListener()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    const QString log = dir.filePath(QStringLiteral("printed.bin"));
    QProcess sim;
    sim.start(simulatorPath(), {"--interval", "100", "--count", "1", "--format", "net", "--baud", "115200",
                                "--link", link, "--log", log, "--wait-listener"});
    QVERIFY(sim.waitForReadyRead(10000));
    QTest::qWait(1000); // ten intervals with nobody listening
    // An empty log after ten intervals shows nothing was printed while the device was unopened.
    QCOMPARE(QFileInfo(log).size(), 0);
    // O_NONBLOCK lets read return at once when nothing has arrived, and O_NOCTTY keeps the pty
    // from becoming the test's controlling terminal.
    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    QByteArray got;
    // The expression is evaluated again until true, each time appending whatever has arrived,
    // until got ends with the burst's CRLF.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
            return got.endsWith("\r\n");
        }(),
        10000);
    ::close(fd);
    QVERIFY2(got.startsWith("NET "), got.constData());
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 0);
}

// A scale that prints only when asked: one weighing per request, whole, and
// nothing in between; a request cut in two by the line still counts once.
void TestSimulator::answersWhenAsked()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    QProcess sim;
    // The request is given with literal backslash escapes, and --interval 0 turns off timed
    // printing, so output comes only from requests.
    sim.start(simulatorPath(), {"--answer", R"(SI\r\n)", "--interval", "0", "--format", "net", "--baud",
                                "115200", "--seed", "4", "--link", link});
    QVERIFY2(sim.waitForReadyRead(10000), qPrintable(sim.errorString()));
    SReceived got;
    CComPort port;
    port.SetCallback(&SReceived::onData, &got);
    QVERIFY(port.Open(link, 115200));
    QTest::qWait(600);
    QCOMPARE(got.count.load(), 0); // silent until asked

    QVERIFY(port.Write("SI\r\n"));
    // Counting CRLF lines rather than bytes waits for the whole answer.
    QTRY_COMPARE_WITH_TIMEOUT(got.lines(), 1, 5000);
    // The request split into "S" and "I\r\n" 100 ms apart must still give exactly one answer.
    QVERIFY(port.Write("S"));
    QTest::qWait(100);
    QVERIFY(port.Write("I\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(got.lines(), 2, 5000);
    QVERIFY(port.Write("P\r\n")); // not its command
    QTest::qWait(500);
    {
        std::lock_guard guard(got.lock);
        QCOMPARE(got.bytes.count("\r\n"), 2);
        // Splitting on '\n' leaves each line ending in '\r'; only the first two pieces are lines,
        // the third is what follows the last '\n'.
        for (const QByteArray& line : got.bytes.split('\n').mid(0, 2))
            QVERIFY2(line.startsWith("NET ") && line.endsWith(" kg\r"), line.constData());
    }
    port.Close();
    sim.terminate();
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 0);
}

void TestSimulator::askingOptionsChecked_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Timed printing off with no --answer would make a scale that never prints, which the
    // simulator refuses.
    QTest::newRow("never prints, never asked") << QStringList({"--interval", "0"});
    QTest::newRow("bad escape") << QStringList({"--answer", R"(SI\q)"});
    QTest::newRow("empty command") << QStringList({"--answer", ""});
}

void TestSimulator::askingOptionsChecked()
{
    QFETCH(QStringList, arguments);
    QProcess sim;
    sim.start(simulatorPath(), arguments);
    QVERIFY(sim.waitForFinished(10000));
    // Exit code 2 marks a rejected option in every row.
    QCOMPARE(sim.exitCode(), 2);
    QVERIFY(sim.readAllStandardOutput().isEmpty()); // no device was made
    QVERIFY(sim.readAllStandardError().startsWith("tarelog-sim: --"));
}

QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
