// SPDX-License-Identifier: GPL-3.0-or-later
// The port map: which COM number each serial device gets and keeps.
#include "PtyPair.h"

#include "serial/ComPort.h"
#include "serial/EnumSerialPorts.h"
#include "serial/PortMap.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

const QString kPorts = QStringLiteral("Ports");
const QString kFtdiById = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");

struct SDiscovery
{
    QStringList names;
    QList<int> numbers;
};

SDiscovery discover(CSettingsStore& store, const QList<SSerialDevice>& devices)
{
    SDiscovery d;
    EnumSerialPorts(store, devices, d.names, d.numbers);
    return d;
}

} // namespace

class TestPortDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void deviceKeepsItsNumber();
    void handWrittenLineForAKnownDevice();
    void handWrittenLinesForUnlistedDevices();
    void resolveAssignsOnFirstUse();
    void pseudoTerminalsAreForThisRunOnly();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CSettingsStore> m_store;
};

void TestPortDiscovery::init()
{
    CPortMap::ForgetSessionPorts();
    m_store.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<CSettingsStore>(m_dir->filePath(QStringLiteral("Tarelog.ini")));
}

void TestPortDiscovery::deviceKeepsItsNumber()
{
    // COM1 and COM3 are taken by lines for devices not present now.
    m_store->WriteProfileString(kPorts, QStringLiteral("COM1"), m_dir->filePath(QStringLiteral("ttyS0")));
    m_store->WriteProfileString(kPorts, QStringLiteral("COM3"), m_dir->filePath(QStringLiteral("ttyACM7")));

    const SSerialDevice ftdi{QStringLiteral("/dev/ttyUSB0"), kFtdiById, QStringLiteral("FT232R USB UART")};
    SDiscovery d = discover(*m_store, {ftdi});
    QCOMPARE(d.numbers, QList<int>{2});
    QCOMPARE(d.names, QStringList{QStringLiteral("FT232R USB UART (ttyUSB0) (COM2)")});
    // Offering a number writes nothing (an operator may only look and cancel);
    // opening the port there keeps it, under the stable path.
    QCOMPARE(CPortMap(*m_store).Entries().size(), 2);
    QCOMPARE(ResolvePortPath(*m_store, 2, {ftdi}), kFtdiById);
    QVERIFY(CPortMap(*m_store).Remember(2, kFtdiById));
    QCOMPARE(m_store->GetProfileString(kPorts, QStringLiteral("COM2")), kFtdiById);

    // Replugged, it comes back as ttyUSB1 behind the same by-id link; a second
    // adapter without one takes ttyUSB0 and the next free number.
    const SSerialDevice ftdiAgain{QStringLiteral("/dev/ttyUSB1"), kFtdiById,
                                  QStringLiteral("FT232R USB UART")};
    const SSerialDevice ch340{QStringLiteral("/dev/ttyUSB0"), QString(), QString()};
    d = discover(*m_store, {ftdiAgain, ch340});
    QCOMPARE(d.numbers, (QList<int>{2, 4}));
    QCOMPARE(d.names, (QStringList{QStringLiteral("FT232R USB UART (ttyUSB1) (COM2)"),
                                   QStringLiteral("ttyUSB0 (COM4)")}));
    QCOMPARE(ResolvePortPath(*m_store, 4, {ftdiAgain, ch340}), QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(CPortMap(*m_store).Remember(4, QStringLiteral("/dev/ttyUSB0")));

    // Another run, devices listed in another order: nothing moves, nothing is added.
    d = discover(*m_store, {ch340, ftdiAgain});
    QCOMPARE(d.numbers, (QList<int>{2, 4}));
    QCOMPARE(CPortMap(*m_store).Entries().size(), 4);
    // A number that has its line keeps it.
    QVERIFY(CPortMap(*m_store).Remember(4, QStringLiteral("/dev/ttyUSB9")));
    QCOMPARE(m_store->GetProfileString(kPorts, QStringLiteral("COM4")), QStringLiteral("/dev/ttyUSB0"));

    // A fresh store and two new devices: numbers in the devices' natural order.
    init();
    d = discover(*m_store, {{QStringLiteral("/dev/ttyS10"), {}, {}}, {QStringLiteral("/dev/ttyS2"), {}, {}}});
    QCOMPARE(d.numbers, (QList<int>{1, 2}));
    QCOMPARE(d.names, (QStringList{QStringLiteral("ttyS2 (COM1)"), QStringLiteral("ttyS10 (COM2)")}));
    QVERIFY(!QFile::exists(m_store->fileName()) || CPortMap(*m_store).Entries().isEmpty());
}

void TestPortDiscovery::handWrittenLineForAKnownDevice()
{
    // Someone wrote the plain device name by hand; the device keeps that number
    // even though discovery would have preferred its by-id link.
    m_store->WriteProfileString(kPorts, QStringLiteral("COM5"), QStringLiteral("/dev/ttyUSB0"));
    const SSerialDevice ftdi{QStringLiteral("/dev/ttyUSB0"), kFtdiById, QStringLiteral("FT232R USB UART")};
    const SDiscovery d = discover(*m_store, {ftdi});
    QCOMPARE(d.numbers, QList<int>{5});
    QCOMPARE(CPortMap(*m_store).Entries().size(), 1);
}

void TestPortDiscovery::handWrittenLinesForUnlistedDevices()
{
    SPtyPair a;
    SPtyPair b;
    QVERIFY(a.ok() && b.ok());
    const QString link = m_dir->filePath(QStringLiteral("scale"));
    QVERIFY(QFile::link(b.path, link));
    m_store->WriteProfileString(kPorts, QStringLiteral("COM7"), a.path);
    m_store->WriteProfileString(kPorts, QStringLiteral("COM12"), link);
    m_store->WriteProfileString(kPorts, QStringLiteral("COM9"), m_dir->filePath(QStringLiteral("unplugged")));
    m_store->WriteProfileString(kPorts, QStringLiteral("Scale"), a.path); // not a COM line

    const SDiscovery d = discover(*m_store, {});
    QCOMPARE(d.numbers, (QList<int>{7, 12}));
    QCOMPARE(d.names,
             (QStringList{a.path.mid(5) + QStringLiteral(" (COM7)"), link + QStringLiteral(" (COM12)")}));

    // The line is what COM12 opens.
    struct SReceived
    {
        QByteArray bytes; // written by the reader thread only
        std::atomic<int> count{0};
    } got;
    auto onData = [](void* user, const unsigned char* bytes, int count) {
        auto* r = static_cast<SReceived*>(user);
        r->bytes.append(reinterpret_cast<const char*>(bytes), count);
        r->count += count;
    };
    CComPort port;
    port.SetPortMapStore(m_store.get());
    port.SetCallback(onData, &got);
    QVERIFY(port.Open(12, 9600));
    QCOMPARE(port.PortNumber(), 12);
    QCOMPARE(port.DevicePath(), link);
    QVERIFY(b.write("NET 12.5 kg\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(got.count.load(), 13, 5000);
    port.Close();
    QCOMPARE(got.bytes, QByteArray("NET 12.5 kg\r\n"));
}

void TestPortDiscovery::resolveAssignsOnFirstUse()
{
    const QList<SSerialDevice> devices{{QStringLiteral("/dev/ttyUSB0"), kFtdiById, QStringLiteral("FT232R")}};
    QCOMPARE(ResolvePortPath(*m_store, 0, devices), QString());
    QCOMPARE(ResolvePortPath(*m_store, 1, devices), kFtdiById);
    QCOMPARE(ResolvePortPath(*m_store, 2, devices), QString());
    QCOMPARE(CPortMap(*m_store).Entries().size(), 0); // given once it is opened
}

void TestPortDiscovery::pseudoTerminalsAreForThisRunOnly()
{
    SPtyPair pty;
    QVERIFY(pty.ok());
    const QString link = m_dir->filePath(QStringLiteral("scale"));
    QVERIFY(QFile::link(pty.path, link));
    QVERIFY(CPortMap::IsPseudoTerminal(pty.path));
    QVERIFY(CPortMap::IsPseudoTerminal(link));
    QVERIFY(!CPortMap::IsPseudoTerminal(QStringLiteral("/dev/ttyUSB0")));

    CPortMap map(*m_store);
    QCOMPARE(map.FreeNumber(), 1);
    QVERIFY(map.Remember(1, link));
    QVERIFY(map.Remember(2, pty.path));
    QVERIFY(!map.HasLine(1) && !map.HasLine(2));
    QCOMPARE(map.DevicePath(1), link);
    QCOMPARE(map.Find({pty.path}), 1); // the link leads there too
    QCOMPARE(map.FreeNumber(), 3);
    const SDiscovery d = discover(*m_store, {});
    QCOMPARE(d.numbers, QList<int>{1}); // both name one device: listed once
    QCOMPARE(d.names, QStringList{link + QStringLiteral(" (COM1)")});
    // Nothing reached the file.
    CSettingsStore reread(m_store->fileName());
    QVERIFY(CPortMap(reread).HasLine(1) == false);
    reread.settings().beginGroup(kPorts);
    QCOMPARE(reread.settings().childKeys(), QStringList());
    reread.settings().endGroup();

    CPortMap::ForgetSessionPorts();
    QVERIFY(CPortMap(*m_store).Entries().isEmpty());
}

QTEST_GUILESS_MAIN(TestPortDiscovery)
#include "tst_portdiscovery.moc"
