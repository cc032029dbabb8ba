// SPDX-License-Identifier: GPL-3.0-or-later
// The serial port, its reader thread and the data callback, on real
// pseudo-terminals.
#include "PtyPair.h"
#include "Termios2ReadBack.h"

#include "serial/ComPort.h"
#include "serial/PortLock.h"
#include "serial/PortOpenError.h"
#include "serial/ReadComThread.h"
#include "serial/SerialException.h"
#include "serial/SerialPort.h"
#include "settings/SettingsStore.h"

#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/file.h>
#include <sys/ioctl.h>

namespace {

// Collects the chunks the reader delivers.
struct SCollector
{
    std::mutex lock;
    QList<QByteArray> chunks;

    static void onData(void* user, const unsigned char* bytes, int count)
    {
        auto* self = static_cast<SCollector*>(user);
        std::lock_guard guard(self->lock);
        self->chunks.append(QByteArray(reinterpret_cast<const char*>(bytes), count));
    }
    qsizetype count()
    {
        std::lock_guard guard(lock);
        return chunks.size();
    }
    qsizetype bytes()
    {
        std::lock_guard guard(lock);
        qsizetype n = 0;
        for (const QByteArray& c : chunks)
            n += c.size();
        return n;
    }
    QByteArray all()
    {
        std::lock_guard guard(lock);
        return chunks.join();
    }
    QList<int> sizes()
    {
        std::lock_guard guard(lock);
        QList<int> s;
        for (const QByteArray& c : chunks)
            s << int(c.size());
        return s;
    }
};

QByteArray pattern(qsizetype size, int seed = 0)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char((i * 7 + seed) & 0xFF);
    return b;
}

// What the port reported, data and state changes in one sequence, as they came.
struct SEvents
{
    std::mutex lock;
    QStringList events; // "data:<bytes>" or "Waiting" / "Connected"

    static void onData(void* user, const unsigned char* bytes, int count)
    {
        auto* self = static_cast<SEvents*>(user);
        std::lock_guard guard(self->lock);
        self->events << QStringLiteral("data:") +
                            QString::fromLatin1(reinterpret_cast<const char*>(bytes), count);
    }
    static void onState(void* user, EComState state)
    {
        auto* self = static_cast<SEvents*>(user);
        std::lock_guard guard(self->lock);
        self->events << (state == EComState::Waiting ? QStringLiteral("Waiting")
                                                     : QStringLiteral("Connected"));
    }
    QStringList all()
    {
        std::lock_guard guard(lock);
        return events;
    }
    QString last()
    {
        std::lock_guard guard(lock);
        return events.value(events.size() - 1);
    }
};

// The lock file a device gets in dir.
QString lockFileOf(const QString& device, const QDir& dir)
{
    return dir.filePath(QStringLiteral("LCK..") + device.mid(5).replace(QLatin1Char('/'), QLatin1Char('_')));
}

bool isExclusive(int fd)
{
    int exclusive = -1;
    return ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

} // namespace

class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unreadSeesBytesOnTheirWay();

    void chunking_data();
    void chunking();
    void everyByteArrivesUnchanged();
    void bytesBeforeTheCallbackAreDropped();

    void missingDeviceLeavesThePortClosed();
    void refusedSettingsRaise_data();
    void refusedSettingsRaise();
    void errorMessageOnlyForKnownCodes();

    void lineSettingsAfterOpen_data();
    void lineSettingsAfterOpen();
    void standardRateAfterCustomRate();
    void framingAndFlowOnTheLine_data();
    void framingAndFlowOnTheLine();
    void openIsExclusive();
    void deviceHeldByAnotherProgramIsRefused();
    void lockFiles();
    void openErrorTexts_data();
    void openErrorTexts();

    void openOnAnOpenPortClosesTheOldOne();
    void closeStopsCallbacksAndReopenWorks();
    void closeReturnsWhileACallbackHangs();
    void farEndClosingEndsTheReader();
    void writesGoOutBetweenReads();
    void replugBehindALink();
    void closingEndsTheWaiting();
    void goneTerminalsNumberIsNotTakenAgain();

private:
    QTemporaryDir m_config;
    QTemporaryDir m_locks;
};

void TestSerialPort::initTestCase()
{
    // Nothing here may touch the user's own settings or the system's lock files.
    QVERIFY(m_config.isValid() && m_locks.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    CPortLock::SetDirectory(m_locks.path());
}

void TestSerialPort::unreadSeesBytesOnTheirWay()
{
    // The serial tests judge "the reader took the bytes" by what is left unread.
    // FIONREAD alone says 0 for bytes still on their way from the master to the
    // line discipline (one write in a dozen, here), which once let a check pass
    // before the bytes had arrived and fail on a second look while the reader was
    // taking them. With nobody reading, every byte written must be counted at once.
    for (int i = 0; i < 200; ++i) {
        SPtyPair pty;
        QVERIFY(pty.ok());
        termios t{};
        QVERIFY(::tcgetattr(pty.slave, &t) == 0);
        ::cfmakeraw(&t);
        QVERIFY(::tcsetattr(pty.slave, TCSANOW, &t) == 0);
        QVERIFY(pty.write("no callback yet\r\n"));
        QCOMPARE(pty.unread(), 17);
    }
}

void TestSerialPort::chunking_data()
{
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<QList<int>>("chunks");

    QTest::newRow("5000 bytes at once") << QList<int>{5000} << 0 << QList<int>{2048, 2048, 904};
    QTest::newRow("exactly one full buffer") << QList<int>{2048} << 0 << QList<int>{2048};
    QTest::newRow("three bursts with pauses") << QList<int>{40, 17, 90} << 200 << QList<int>{40, 17, 90};
    // Single bytes, a write each, one after the other. Sleeps of 2 ms between
    // them made this a timed test: on a busy machine a sleep once lasted past the
    // 50 ms of silence that end a chunk, and the reader rightly cut there.
    QTest::newRow("byte by byte") << QList<int>(25, 1) << 0 << QList<int>{25};
}

void TestSerialPort::chunking()
{
    QFETCH(QList<int>, writes);
    QFETCH(int, gapMs);
    QFETCH(QList<int>, chunks);

    SPtyPair pty;
    QVERIFY(pty.ok());
    SCollector got;
    CComPort port;
    port.SetCallback(&SCollector::onData, &got);
    QVERIFY(port.Open(pty.path, 9600));

    QByteArray sent;
    for (int i = 0; i < writes.size(); ++i) {
        if (i > 0 && gapMs > 0)
            QThread::msleep(gapMs);
        const QByteArray part = pattern(writes[i], i);
        QVERIFY(pty.write(part));
        sent += part;
    }
    QTRY_COMPARE_WITH_TIMEOUT(got.bytes(), sent.size(), 10000);
    QTest::qWait(150); // room for a chunk that should not come
    QCOMPARE(got.sizes(), chunks);
    QCOMPARE(got.all(), sent);
}

void TestSerialPort::everyByteArrivesUnchanged()
{
    // The slave starts in the cooked mode a new pty has: echo, canonical lines,
    // CR to LF, signal characters. Open must undo all of it.
    SPtyPair pty;
    QVERIFY(pty.ok());
    SCollector got;
    CComPort port;
    port.SetCallback(&SCollector::onData, &got);
    QVERIFY(port.Open(pty.path, 115200));

    QByteArray sent("\x02  SHOP 01\r\n\r\r\n\n", 16);
    for (int b = 0; b < 256; ++b)
        sent += char(b);
    sent += QByteArray("\x00\x03\x04\x11\x13\x1a\x1c\x7f\x15\x80\xff", 11);
    QVERIFY(pty.write(sent));
    QTRY_COMPARE_WITH_TIMEOUT(got.bytes(), sent.size(), 10000);
    QCOMPARE(got.all(), sent);
}

void TestSerialPort::bytesBeforeTheCallbackAreDropped()
{
    SPtyPair pty;
    QVERIFY(pty.ok());
    QVERIFY(pty.write("before open\n")); // flushed by Open
    QCOMPARE(pty.unread(), 12);
    CComPort port;
    QVERIFY(port.Open(pty.path, 9600));
    QCOMPARE(pty.unread(), 0);
    QVERIFY(pty.write("no callback yet\r\n"));
    // The reader takes them off the line and, once the chunk completes, drops them.
    QTRY_COMPARE_WITH_TIMEOUT(pty.unread(), 0, 5000);
    QTest::qWait(500);

    SCollector got;
    port.SetCallback(&SCollector::onData, &got);
    QVERIFY(pty.write("G: 12.50kg\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(got.count(), 1, 5000);
    QCOMPARE(got.all(), QByteArray("G: 12.50kg\r\n"));
}

void TestSerialPort::missingDeviceLeavesThePortClosed()
{
    QTemporaryDir dir;
    CSettingsStore store(dir.filePath(QStringLiteral("t.ini")));
    store.WriteProfileString(QStringLiteral("Ports"), QStringLiteral("COM4"),
                             dir.filePath(QStringLiteral("gone")));

    CComPort port;
    port.SetPortMapStore(&store);
    QVERIFY(!port.Open(QStringLiteral("/dev/no-such-tty"), 9600));
    QVERIFY(!port.IsOpen());
    QCOMPARE(port.OpenError().failure, EPortOpenFailure::NotPresent);
    QCOMPARE(port.State(), EComState::Closed);
    QVERIFY(!port.Open(0, 9600)); // COM0 stands for nothing
    QVERIFY(!port.Open(4, 9600)); // mapped, but the device is not there
    QVERIFY(!port.IsOpen());
    QVERIFY(!port.IsReceiving());

    QCOMPARE(port.OpenError().failure, EPortOpenFailure::NotPresent);

    CSerialPort raw;
    raw.Open(QStringLiteral("/dev/no-such-tty"), 9600);
    QVERIFY(!raw.IsOpen());
    QCOMPARE(raw.OpenError().failure, EPortOpenFailure::NotPresent);
}

void TestSerialPort::refusedSettingsRaise_data()
{
    QTest::addColumn<bool>("usePty");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("error");

    QTest::newRow("not a terminal") << false << QStringLiteral("/dev/null") << 9600 << ENOTTY;
    QTest::newRow("rate 0") << true << QString() << 0 << EINVAL;
    QTest::newRow("negative rate") << true << QString() << -9600 << EINVAL;
}

void TestSerialPort::refusedSettingsRaise()
{
    QFETCH(bool, usePty);
    QFETCH(QString, path);
    QFETCH(int, baud);
    QFETCH(int, error);

    SPtyPair pty;
    if (usePty) {
        QVERIFY(pty.ok());
        path = pty.path;
    }
    CComPort port;
    bool raised = false;
    try {
        port.Open(path, baud);
    } catch (const CSerialException& e) {
        raised = true;
        QCOMPARE(e.m_dwError, unsigned(error));
        QString text;
        QVERIFY(e.GetErrorMessage(text));
        QVERIFY(!text.isEmpty());
    }
    QVERIFY(raised);
    QVERIFY(!port.IsOpen());
    if (usePty) {
        // The refused device was released again.
        CSerialPort other;
        other.Open(path, 9600);
        QVERIFY(other.IsOpen());
    }
}

void TestSerialPort::errorMessageOnlyForKnownCodes()
{
    QString text = QStringLiteral("stale");
    QVERIFY(CSerialException(ENOENT).GetErrorMessage(text));
    QVERIFY(!text.isEmpty());

    text = QStringLiteral("stale");
    QVERIFY(!CSerialException(123456).GetErrorMessage(text));
    QVERIFY(text.isEmpty());
    text = QStringLiteral("stale");
    QVERIFY(!CSerialException(0).GetErrorMessage(text));
    QVERIFY(text.isEmpty());
}

void TestSerialPort::lineSettingsAfterOpen_data()
{
    QTest::addColumn<int>("baud");
    for (int baud : {1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200})
        QTest::addRow("%d", baud) << baud;
}

void TestSerialPort::lineSettingsAfterOpen()
{
    QFETCH(int, baud);
    SPtyPair pty;
    QVERIFY(pty.ok());
    // Whatever framing the line had before...
    termios t{};
    QVERIFY(::tcgetattr(pty.slave, &t) == 0);
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB | CRTSCTS;
    t.c_iflag |= IXON | IXOFF | ICRNL | INLCR;
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_oflag |= OPOST;
    QVERIFY(::tcsetattr(pty.slave, TCSANOW, &t) == 0);

    CComPort port;
    QVERIFY(port.Open(pty.path, baud));

    // ...the kernel now holds the requested rate and raw 8N1.
    SLineRates rates;
    QVERIFY(readLineRates(pty.slave, rates));
    QCOMPARE(rates.output, unsigned(baud));
    QCOMPARE(rates.input, unsigned(baud));
    QVERIFY(::tcgetattr(pty.slave, &t) == 0);
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QCOMPARE(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR), tcflag_t(0));
    QCOMPARE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));
    QCOMPARE(int(t.c_cc[VMIN]), 1);
    QCOMPARE(int(t.c_cc[VTIME]), 0);
}

void TestSerialPort::standardRateAfterCustomRate()
{
    // A custom rate sets a separate input rate; a later standard one must not keep it.
    SPtyPair pty;
    QVERIFY(pty.ok());
    CComPort port;
    QVERIFY(port.Open(pty.path, 56000));
    port.Close();
    QVERIFY(port.Open(pty.path, 9600));
    SLineRates rates;
    QVERIFY(readLineRates(pty.slave, rates));
    QCOMPARE(rates.output, 9600u);
    QCOMPARE(rates.input, 9600u);
}

void TestSerialPort::framingAndFlowOnTheLine_data()
{
    QTest::addColumn<QString>("framing");
    QTest::addColumn<QString>("flow");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<int>("parity"); // 0 none, 1 even, 2 odd
    QTest::addColumn<bool>("twoStopBits");
    QTest::addColumn<bool>("rtsCts");
    QTest::addColumn<bool>("xonXoff");

    QTest::newRow("8N1") << "8N1"
                         << "none" << 9600 << 8 << 0 << false << false << false;
    QTest::newRow("7E1") << "7E1"
                         << "none" << 9600 << 7 << 1 << false << false << false;
    QTest::newRow("7O1") << "7o1"
                         << "none" << 2400 << 7 << 2 << false << false << false;
    QTest::newRow("8N2") << "8N2"
                         << "none" << 9600 << 8 << 0 << true << false << false;
    QTest::newRow("8E1, RTS/CTS") << "8E1"
                                  << "rtscts" << 19200 << 8 << 1 << false << true << false;
    QTest::newRow("7E2, XON/XOFF") << "7E2"
                                   << "xonxoff" << 4800 << 7 << 1 << true << false << true;
    QTest::newRow("7E1 at a custom rate") << "7E1"
                                          << "none" << 56000 << 7 << 1 << false << false << false;
}

void TestSerialPort::framingAndFlowOnTheLine()
{
    QFETCH(QString, framing);
    QFETCH(QString, flow);
    QFETCH(int, baud);
    QFETCH(int, dataBits);
    QFETCH(int, parity);
    QFETCH(bool, twoStopBits);
    QFETCH(bool, rtsCts);
    QFETCH(bool, xonXoff);

    SPortSettings settings;
    settings.baud = baud;
    QVERIFY(ParseFraming(framing, settings));
    QVERIFY(ParseFlowControl(flow, settings));
    QCOMPARE(FramingText(settings), framing.toUpper());

    // What is asked of the line, from a line that had every other setting.
    termios t{};
    t.c_cflag = CS5 | PARENB | PARODD | CSTOPB | CRTSCTS;
    t.c_iflag = IXON | IXOFF | IXANY | ISTRIP | INPCK | PARMRK | ICRNL;
    t.c_lflag = ICANON | ECHO | ISIG;
    QVERIFY(CSerialPort::ApplyLineSettings(t, settings));
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(dataBits == 7 ? CS7 : CS8));
    QCOMPARE(bool(t.c_cflag & PARENB), parity != 0);
    QCOMPARE(bool(t.c_cflag & PARODD), parity == 2);
    QCOMPARE(bool(t.c_cflag & CSTOPB), twoStopBits);
    QCOMPARE(bool(t.c_cflag & CRTSCTS), rtsCts);
    QCOMPARE(t.c_iflag & (IXON | IXOFF | IXANY), xonXoff ? tcflag_t(IXON | IXOFF) : tcflag_t(0));
    // Seven data bits: an eighth bit the line hands on anyway is stripped.
    QCOMPARE(bool(t.c_iflag & ISTRIP), dataBits == 7);
    QCOMPARE(t.c_iflag & (INPCK | PARMRK | ICRNL), tcflag_t(0));
    QCOMPARE(t.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
    QCOMPARE(t.c_cflag & (CREAD | CLOCAL), tcflag_t(CREAD | CLOCAL));

    // On a pseudo-terminal. Linux keeps CS8 and no parity on one whatever it is
    // told; the rest must hold as asked.
    SPtyPair pty;
    QVERIFY(pty.ok());
    CComPort port;
    QVERIFY(port.Open(pty.path, settings));
    QVERIFY(port.Settings() == settings);
    QVERIFY(::tcgetattr(pty.slave, &t) == 0);
    QCOMPARE(bool(t.c_cflag & CSTOPB), twoStopBits);
    QCOMPARE(bool(t.c_cflag & CRTSCTS), rtsCts);
    QCOMPARE(t.c_iflag & (IXON | IXOFF), xonXoff ? tcflag_t(IXON | IXOFF) : tcflag_t(0));
    QCOMPARE(bool(t.c_iflag & ISTRIP), dataBits == 7);
    SLineRates rates;
    QVERIFY(readLineRates(pty.slave, rates));
    QCOMPARE(rates.output, unsigned(baud));

    // What arrives is the scale's text, whatever the eighth bit carried.
    SCollector got;
    port.SetCallback(&SCollector::onData, &got);
    QVERIFY(pty.write(dataBits == 7 ? QByteArray("\xC7: \xB1.00kg\r\n") : QByteArray("G: 1.00kg\r\n")));
    QTRY_COMPARE_WITH_TIMEOUT(got.all(), QByteArray("G: 1.00kg\r\n"), 5000);
}

void TestSerialPort::openIsExclusive()
{
    SPtyPair pty;
    QVERIFY(pty.ok());
    CSerialPort first;
    first.Open(pty.path, 9600, 3);
    QVERIFY(first.IsOpen());
    QCOMPARE(first.PortNumber(), 3);
    QVERIFY(isExclusive(pty.slave));

    CSerialPort second;
    second.Open(pty.path, 9600);
    QVERIFY(!second.IsOpen());
    QCOMPARE(second.OpenError().failure, EPortOpenFailure::InUse);
    QCOMPARE(second.OpenError().holder.pid, qint64(::getpid())); // its lock file names us
    CComPort third;
    QVERIFY(!third.Open(pty.path, 9600));

    // Another program that locks the device is kept out as well.
    const int fd = ::open(QFile::encodeName(pty.path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) { // root passes TIOCEXCL; the lock still holds
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), -1);
        ::close(fd);
    }

    first.Close();
    first.Close(); // harmless
    QVERIFY(!first.IsOpen());
    // The exclusive flag lives in the tty and would outlast us if not cleared.
    QVERIFY(!isExclusive(pty.slave));
    second.Open(pty.path, 9600);
    QVERIFY(second.IsOpen());
}

void TestSerialPort::deviceHeldByAnotherProgramIsRefused()
{
    // cat takes no lock and sets nothing exclusive: only its descriptor shows it.
    SPtyPair pty;
    QVERIFY(pty.ok());
    QProcess cat;
    cat.setStandardInputFile(pty.path);
    cat.start(QStringLiteral("cat"), QStringList());
    QVERIFY(cat.waitForStarted());

    CComPort port;
    QVERIFY(!port.Open(pty.path, 9600));
    const SPortOpenError error = port.OpenError();
    QCOMPARE(error.failure, EPortOpenFailure::InUse);
    QCOMPARE(error.holder.pid, cat.processId());
    QCOMPARE(error.holder.name, QStringLiteral("cat"));
    QCOMPARE(PortOpenErrorText(error), QStringLiteral("in use by cat (PID %1)").arg(cat.processId()));
    QVERIFY(!isExclusive(pty.slave)); // refused before anything was changed on the line
    QVERIFY(QDir(m_locks.path()).entryList(QDir::Files).isEmpty());

    cat.kill();
    QVERIFY(cat.waitForFinished());
    QVERIFY(port.Open(pty.path, 9600));
}

void TestSerialPort::lockFiles()
{
    const QDir locks(m_locks.path());
    SPtyPair pty;
    QVERIFY(pty.ok());
    const QString lockFile = lockFileOf(pty.path, locks); // LCK..pts_N
    QVERIFY(lockFile.contains(QStringLiteral("LCK..pts_")));
    auto writeLock = [&](const QByteArray& content) {
        QFile f(lockFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    };
    auto lockContent = [&] {
        QFile f(lockFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // Ours while open: ten characters of PID and a newline; gone after Close.
    {
        CComPort port;
        QVERIFY(port.Open(pty.path, 9600));
        QCOMPARE(lockContent(), QByteArray::number(::getpid()).rightJustified(10, ' ') + '\n');
        port.Close();
        QVERIFY(!QFile::exists(lockFile));
    }

    // A live process's lock refuses the device, naming it.
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(sleeper.waitForStarted());
    writeLock(QByteArray::number(sleeper.processId()).rightJustified(10, ' ') + '\n');
    {
        CComPort port;
        QVERIFY(!port.Open(pty.path, 9600));
        QCOMPARE(port.OpenError().failure, EPortOpenFailure::InUse);
        QCOMPARE(port.OpenError().holder.pid, sleeper.processId());
        QCOMPARE(port.OpenError().holder.name, QStringLiteral("sleep"));
        QVERIFY(QFile::exists(lockFile)); // theirs stays
    }
    const qint64 gone = sleeper.processId();
    sleeper.kill();
    QVERIFY(sleeper.waitForFinished());

    // Stale locks (the process is gone, the file names none, or it names this
    // process, which does not hold the port: a container started again gives its
    // first processes the same numbers) are cleared.
    const QByteArray ours = QByteArray::number(::getpid()).rightJustified(10, ' ') + '\n';
    for (const QByteArray& stale : {QByteArray::number(gone).rightJustified(10, ' ') + '\n',
                                    QByteArray("junk\n"), QByteArray(), ours}) {
        writeLock(stale);
        CComPort port;
        QVERIFY2(port.Open(pty.path, 9600), stale.constData());
        QCOMPARE(lockContent().trimmed().toLongLong(), qint64(::getpid()));
    }
    QVERIFY(!QFile::exists(lockFile));

    // While this process holds the port, its own lock still keeps a second open out.
    {
        CComPort first;
        QVERIFY(first.Open(pty.path, 9600));
        CComPort second;
        QVERIFY(!second.Open(pty.path, 9600));
        QCOMPARE(second.OpenError().failure, EPortOpenFailure::InUse);
        QCOMPARE(lockContent(), ours);
    }
}

void TestSerialPort::openErrorTexts_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("systemError");
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("text");

    using F = EPortOpenFailure;
    QTest::newRow("not present") << int(F::NotPresent) << ENOENT << qint64(0) << ""
                                 << ""
                                 << "the device is not present";
    QTest::newRow("no permission") << int(F::NoPermission) << EACCES << qint64(0) << ""
                                   << "dialout"
                                   << "no permission to use the device; add yourself to the group dialout "
                                      "(sudo adduser $USER dialout) and log in again";
    QTest::newRow("no permission, group uucp")
        << int(F::NoPermission) << EACCES << qint64(0) << ""
        << "uucp"
        << "no permission to use the device; add yourself to the group uucp (sudo adduser $USER uucp) and "
           "log in again";
    QTest::newRow("in use, holder seen") << int(F::InUse) << EBUSY << qint64(4242) << "minicom"
                                         << ""
                                         << "in use by minicom (PID 4242)";
    QTest::newRow("in use, only a lock") << int(F::InUse) << EBUSY << qint64(77) << ""
                                         << ""
                                         << "in use by another program (PID 77)";
    QTest::newRow("in use, unseen") << int(F::InUse) << EBUSY << qint64(0) << ""
                                    << ""
                                    << "in use by another program";
    QTest::newRow("settings refused") << int(F::Refused) << EINVAL << qint64(0) << ""
                                      << "" << QString::fromLocal8Bit(strerror(EINVAL));
}

void TestSerialPort::openErrorTexts()
{
    QFETCH(int, failure);
    QFETCH(int, systemError);
    QFETCH(qint64, pid);
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(QString, text);
    SPortOpenError e;
    e.failure = static_cast<EPortOpenFailure>(failure);
    e.systemError = systemError;
    e.holder = {pid, name};
    e.group = group;
    QCOMPARE(PortOpenErrorText(e), text);
}

void TestSerialPort::openOnAnOpenPortClosesTheOldOne()
{
    SPtyPair a;
    SPtyPair b;
    QVERIFY(a.ok() && b.ok());
    SCollector got;
    CComPort port;
    port.SetCallback(&SCollector::onData, &got);
    QVERIFY(port.Open(a.path, 9600));
    QVERIFY(port.Open(b.path, 19200));
    QCOMPARE(port.DevicePath(), b.path);

    CSerialPort other;
    other.Open(a.path, 9600);
    QVERIFY(other.IsOpen()); // a was released
    QVERIFY(b.write("N: 3.00kg\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(got.all(), QByteArray("N: 3.00kg\r\n"), 5000);
}

void TestSerialPort::closeStopsCallbacksAndReopenWorks()
{
    SPtyPair pty;
    QVERIFY(pty.ok());
    SCollector got;
    CComPort port;
    port.SetCallback(&SCollector::onData, &got);
    QVERIFY(port.Open(pty.path, 9600));
    QVERIFY(pty.write("one\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(got.count(), 1, 5000);

    port.Close();
    QVERIFY(!port.IsOpen());
    QVERIFY(!port.IsReceiving());
    port.Close(); // harmless
    QVERIFY(pty.write("while closed\r\n"));
    QTest::qWait(200);
    QCOMPARE(got.count(), 1);

    QVERIFY(port.Open(pty.path, 9600));
    QVERIFY(pty.write("two\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(got.count(), 2, 5000);
    QCOMPARE(got.all(), QByteArray("one\r\ntwo\r\n"));
}

namespace {
// A callback that does not return until the test lets it.
struct SHangingCallback
{
    QSemaphore release;
    std::atomic<int> calls{0};
    std::atomic<bool> returned{false};
    std::atomic<bool> releasedInTime{false};

    static void onData(void* user, const unsigned char*, int)
    {
        auto* self = static_cast<SHangingCallback*>(user);
        ++self->calls;
        self->releasedInTime = self->release.tryAcquire(1, 30000);
        self->returned = true;
    }
};
} // namespace

void TestSerialPort::closeReturnsWhileACallbackHangs()
{
    SPtyPair pty;
    QVERIFY(pty.ok());
    SHangingCallback hang;
    {
        CComPort port;
        port.SetCallback(&SHangingCallback::onData, &hang);
        QVERIFY(port.Open(pty.path, 9600));
        QVERIFY(pty.write("x"));
        QTRY_COMPARE_WITH_TIMEOUT(hang.calls.load(), 1, 5000);

        port.Close(); // would wait for the callback for ever without its deadline
        QVERIFY(!port.IsOpen());
        QVERIFY(!hang.returned);
        // Data that is already on the line must not bring a second call.
        QVERIFY(pty.write("more"));
    }
    hang.release.release();
    QTRY_VERIFY_WITH_TIMEOUT(hang.returned.load(), 5000);
    QVERIFY(hang.releasedInTime); // Close returned before the callback did
    QTest::qWait(300);
    QCOMPARE(hang.calls.load(), 1);

    // Once the abandoned reader has ended, the device is free again.
    CSerialPort again;
    QTRY_VERIFY_WITH_TIMEOUT((again.Open(pty.path, 9600), again.IsOpen()), 5000);
}

// What the scale's end of the cable received within ms.
static QByteArray receivedAtMaster(const SPtyPair& pty, int ms)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        pollfd p{pty.master, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            char buffer[256];
            const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
    }
    return got;
}

// A request goes to the scale from the reader's side, byte for byte, once the
// printout arriving has ended (the line silent for 100 ms), and the reading goes
// on meanwhile; what cannot go is refused, not queued for later.
void TestSerialPort::writesGoOutBetweenReads()
{
    SPtyPair pty;
    QVERIFY(pty.ok());
    SCollector got;
    CComPort port;
    port.SetCallback(&SCollector::onData, &got);
    QVERIFY(!port.Write("SI\r\n")); // closed
    QVERIFY(port.Open(pty.path, 9600));
    QVERIFY(!port.Write(QByteArray()));
    QVERIFY(!port.Write(QByteArray(CReadComThread::kMaxWriteSize + 1, 'x')));

    QVERIFY(pty.write("G: 1.0"));
    QVERIFY(port.Write("SI\r\n"));
    QVERIFY(port.Write(QByteArray("\x1B"
                                  "P\0",
                                  3)));
    QVERIFY(pty.write("0kg\r\n"));
    QCOMPARE(receivedAtMaster(pty, 500), QByteArray("SI\r\n\x1B"
                                                    "P\0",
                                                    7));
    QTRY_COMPARE_WITH_TIMEOUT(got.all(), QByteArray("G: 1.00kg\r\n"), 5000);

    // The device goes away: nothing is taken for it, nor for the one that comes next.
    ::close(pty.slave);
    pty.slave = -1;
    pty.closeMaster();
    QTRY_COMPARE_WITH_TIMEOUT(port.State(), EComState::Waiting, 5000);
    QVERIFY(!port.Write("SI\r\n"));
}

void TestSerialPort::farEndClosingEndsTheReader()
{
    SCollector got;
    CComPort port;
    port.SetCallback(&SCollector::onData, &got);
    {
        SPtyPair pty;
        QVERIFY(pty.ok());
        QVERIFY(port.Open(pty.path, 9600));
        QVERIFY(pty.write("G: 1.00kg\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(got.count(), 1, 5000);
        QVERIFY(pty.write("G: 2.0")); // the cable is pulled mid-line
        QTRY_COMPARE_WITH_TIMEOUT(pty.unread(), 0, 5000);
        ::close(pty.slave);
        pty.slave = -1;
        pty.closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(!port.IsReceiving(), 5000);
    }
    // What arrived before the device went is delivered.
    QTRY_COMPARE_WITH_TIMEOUT(got.all(), QByteArray("G: 1.00kg\r\nG: 2.0"), 5000);
    QVERIFY(port.IsOpen()); // waiting for the device, until the operator closes it
    QCOMPARE(port.State(), EComState::Waiting);
    port.Close();
    QVERIFY(!port.IsOpen());

    SPtyPair fresh;
    QVERIFY(fresh.ok());
    QVERIFY(port.Open(fresh.path, 9600));
    QVERIFY(fresh.write("G: 3.00kg\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(got.all().endsWith("G: 3.00kg\r\n"), 5000);
}

void TestSerialPort::replugBehindALink()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    auto first = std::make_unique<SPtyPair>();
    QVERIFY(first->ok());
    QVERIFY(QFile::link(first->path, link));
    const QString firstLock = lockFileOf(first->path, QDir(m_locks.path()));

    SEvents events;
    CComPort port;
    port.SetCallback(&SEvents::onData, &events);
    port.SetStateCallback(&SEvents::onState, &events);
    SPortSettings settings;
    settings.baud = 19200;
    QVERIFY(ParseFraming(QStringLiteral("7E1"), settings));
    QVERIFY(port.Open(link, settings, 5));
    QCOMPARE(port.ReopenPath(), link);
    QCOMPARE(port.State(), EComState::Connected);
    QVERIFY(QFile::exists(firstLock));

    // Unplugged in the middle of a line: what came is delivered, then the state.
    QVERIFY(first->write("N: 1.00kg\r\nN: 2.0"));
    QTRY_COMPARE_WITH_TIMEOUT(first->unread(), 0, 5000);
    first.reset();
    QVERIFY(QFile::remove(link));
    QTRY_COMPARE_WITH_TIMEOUT(port.State(), EComState::Waiting, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(events.all(), (QStringList{"data:N: 1.00kg\r\nN: 2.0", "Waiting"}), 5000);
    QVERIFY(port.IsOpen());
    QVERIFY(port.DevicePath().isEmpty());
    QVERIFY(!QFile::exists(firstLock)); // the device was released

    // Another device at the path, but another program holds it: not taken.
    SPtyPair second;
    QVERIFY(second.ok());
    QProcess holder;
    holder.setStandardInputFile(second.path);
    holder.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(holder.waitForStarted());
    QVERIFY(QFile::link(second.path, link));
    QTest::qWait(3 * CReadComThread::kReopenIntervalMs);
    QCOMPARE(port.State(), EComState::Waiting);
    QVERIFY(!isExclusive(second.slave));

    // Once it is free, the port opens it by itself, with the same settings.
    holder.kill();
    QVERIFY(holder.waitForFinished());
    QTRY_COMPARE_WITH_TIMEOUT(port.State(), EComState::Connected, 10000);
    QCOMPARE(events.last(), QStringLiteral("Connected"));
    QCOMPARE(port.DevicePath(), link);
    QCOMPARE(port.PortNumber(), 5);
    QVERIFY(isExclusive(second.slave));
    QVERIFY(QFile::exists(lockFileOf(second.path, QDir(m_locks.path()))));
    termios t{};
    QVERIFY(::tcgetattr(second.slave, &t) == 0);
    QVERIFY(t.c_iflag & ISTRIP); // seven data bits (all a pseudo-terminal keeps of 7E1)
    SLineRates rates;
    QVERIFY(readLineRates(second.slave, rates));
    QCOMPARE(rates.output, 19200u);

    QVERIFY(second.write("N: 3.00kg\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(events.last(), QStringLiteral("data:N: 3.00kg\r\n"), 5000);
    port.Close();
    QCOMPARE(port.State(), EComState::Closed);
}

void TestSerialPort::closingEndsTheWaiting()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    SEvents events;
    CComPort port;
    port.SetStateCallback(&SEvents::onState, &events);
    {
        SPtyPair pty;
        QVERIFY(pty.ok());
        QVERIFY(QFile::link(pty.path, link));
        QVERIFY(port.Open(link, 9600));
    }
    QVERIFY(QFile::remove(link));
    QTRY_COMPARE_WITH_TIMEOUT(port.State(), EComState::Waiting, 5000);
    port.Close();
    QVERIFY(!port.IsOpen());
    QCOMPARE(port.State(), EComState::Closed);

    // A device that turns up afterwards is left alone.
    SPtyPair again;
    QVERIFY(again.ok());
    QVERIFY(QFile::link(again.path, link));
    QTest::qWait(3 * CReadComThread::kReopenIntervalMs);
    QVERIFY(!isExclusive(again.slave));
    QCOMPARE(events.all(), QStringList{"Waiting"});
}

void TestSerialPort::goneTerminalsNumberIsNotTakenAgain()
{
    SEvents events;
    CComPort port;
    port.SetStateCallback(&SEvents::onState, &events);
    QString path;
    {
        SPtyPair first;
        QVERIFY(first.ok());
        path = first.path;
        QVERIFY(port.Open(first.path, 9600)); // by its own path, no link
    }
    QTRY_COMPARE_WITH_TIMEOUT(port.State(), EComState::Waiting, 5000);
    // The number is free once the port has let go; the next terminals made (here
    // by this process, which the port does not count as another holder) get it.
    std::vector<std::unique_ptr<SPtyPair>> made;
    while (made.size() < 50 && (made.empty() || made.back()->path != path))
        made.push_back(std::make_unique<SPtyPair>());
    QTest::qWait(3 * CReadComThread::kReopenIntervalMs);
    QCOMPARE(port.State(), EComState::Waiting);
    for (const auto& pty : made)
        QVERIFY2(!isExclusive(pty->slave), qPrintable(pty->path));
    QCOMPARE(events.all(), QStringList{"Waiting"});
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
