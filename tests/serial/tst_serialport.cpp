// The serial port, its reader thread and the data callback, on real
// pseudo-terminals.
#include "PtyPair.h"
#include "Termios2ReadBack.h"

#include "serial/ComPort.h"
#include "serial/SerialException.h"
#include "serial/SerialPort.h"
#include "settings/SettingsStore.h"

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

// Bytes received by the tty that nobody has read yet.
int queuedBytes(int fd)
{
    int queued = -1;
    if (::ioctl(fd, FIONREAD, &queued) != 0)
        qWarning("FIONREAD: %s", strerror(errno));
    return queued;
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
    void openIsExclusive();

    void openOnAnOpenPortClosesTheOldOne();
    void closeStopsCallbacksAndReopenWorks();
    void closeReturnsWhileACallbackHangs();
    void farEndClosingEndsTheReader();

private:
    QTemporaryDir m_config;
};

void TestSerialPort::initTestCase()
{
    // Nothing here may touch the user's own settings.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestSerialPort::chunking_data()
{
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<QList<int>>("chunks");

    QTest::newRow("5000 bytes at once") << QList<int>{5000} << 0 << QList<int>{2048, 2048, 904};
    QTest::newRow("exactly one full buffer") << QList<int>{2048} << 0 << QList<int>{2048};
    QTest::newRow("three bursts with pauses") << QList<int>{40, 17, 90} << 200 << QList<int>{40, 17, 90};
    QTest::newRow("byte-by-byte trickle") << QList<int>(25, 1) << 2 << QList<int>{25};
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
    QVERIFY(pty.write("before open\r\n")); // flushed by Open
    CComPort port;
    QVERIFY(port.Open(pty.path, 9600));
    QVERIFY(pty.write("no callback yet\r\n"));
    // The reader takes them off the line and, once the chunk completes, drops them.
    QTRY_COMPARE_WITH_TIMEOUT(queuedBytes(pty.slave), 0, 5000);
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
    QVERIFY(!port.Open(0, 9600)); // COM0 stands for nothing
    QVERIFY(!port.Open(4, 9600)); // mapped, but the device is not there
    QVERIFY(!port.IsOpen());
    QVERIFY(!port.IsReceiving());

    CSerialPort raw;
    raw.Open(QStringLiteral("/dev/no-such-tty"), 9600);
    QVERIFY(!raw.IsOpen());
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
        ::close(pty.slave);
        pty.slave = -1;
        pty.closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(!port.IsReceiving(), 5000);
    }
    QVERIFY(port.IsOpen()); // until the operator closes it
    port.Close();
    QVERIFY(!port.IsOpen());

    SPtyPair fresh;
    QVERIFY(fresh.ok());
    QVERIFY(port.Open(fresh.path, 9600));
    QVERIFY(fresh.write("G: 3.00kg\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(got.all().endsWith("G: 3.00kg\r\n"), 5000);
}

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
