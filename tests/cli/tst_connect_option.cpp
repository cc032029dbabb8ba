// SPDX-License-Identifier: GPL-3.0-or-later
// tarelog --connect as the operator starts it: a port that cannot be opened is
// named on stderr with the reason, bad --framing / --flow values end the
// program before it starts, and a 7E1 scale is read with --framing 7E1.
#include "store/Database.h"
#include "store/Readings.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <pty.h>
#include <unistd.h>

class TestConnectOption : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString program() const
    {
        // The program path comes from TARELOG_BINARY_DIR, so the test fails to start the program
        // when that variable is not set.
        return qEnvironmentVariable("TARELOG_BINARY_DIR") + QStringLiteral("/app/tarelog");
    }

    void prepare(QProcess& p) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The program reads and writes its ini under this config directory, where initTestCase has
        // written it.
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        // The offscreen platform lets the window open without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        // sevenBitScale looks for Tarelog.db in this directory.
        p.setWorkingDirectory(m_dir.path());
        p.setProgram(program());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath("config/Tarelog")));
        QFile ini(m_dir.filePath("config/Tarelog/Tarelog.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Written once before any run; the checks on stderr match English text.
        ini.write("[SET]\nLanguage=1033\nAdvertUrl=\n"); // English, and no network
    }

    void badValuesEndTheProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("framing") << QStringList{"--connect", "COM1", "--framing", "9X1"} << "--framing wants";
        // Six data bits are refused even without --connect.
        QTest::newRow("six data bits") << QStringList{"--framing", "6N1"} << "--framing wants";
        QTest::newRow("flow") << QStringList{"--flow", "maybe"} << "--flow wants none, rtscts or xonxoff";
        QTest::newRow("capture") << QStringList{"--capture", "each"} << "--capture wants printout or stable";
        QTest::newRow("stream without the demo") << QStringList{"--stream"} << "--stream goes with --demo";
    }
    void badValuesEndTheProgram()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QProcess p;
        prepare(p);
        p.setArguments(arguments);
        p.start();
        // A bad value ends the program on its own, with exit code 2 and the message on stderr.
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(p.readAllStandardError().contains(message.toUtf8()), qPrintable(message));
    }

    // Defined after the class.
    void sevenBitScale();

    // --capture is stored, as --connect stores its port: the next start without it keeps it.
    void captureIsStored()
    {
        QProcess p;
        prepare(p);
        p.setArguments({"--capture", "stable"});
        p.start();
        QVERIFY(p.waitForStarted());
        const QString ini = m_dir.filePath("config/Tarelog/Tarelog.ini");
        // QSettings rereads the file on each try, so the value the running program stores is
        // picked up; stable is stored as 1.
        QTRY_VERIFY_WITH_TIMEOUT(QSettings(ini, QSettings::IniFormat).value("SET/CaptureMode").toInt() == 1,
                                 20000);
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        // SIGTERM ends the program in order, with exit code 0.
        QCOMPARE(p.exitCode(), 0);
        // The same QProcess starts again once the first run has finished; printout is stored as 0.
        p.setArguments({"--capture", "printout"});
        p.start();
        QTRY_VERIFY_WITH_TIMEOUT(QSettings(ini, QSettings::IniFormat).value("SET/CaptureMode").toInt() == 0,
                                 20000);
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
    }

    void failedOpenIsNamedOnStderr_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such device") << false << "the device is not present";
        // %1 is filled with the PID of the sleep process holding the port.
        QTest::newRow("held by another program") << true << "in use by sleep (PID %1)";
    }
    void failedOpenIsNamedOnStderr()
    {
        QFETCH(bool, held);
        QFETCH(QString, reason);
        int master = -1, slave = -1;
        char name[128] = {};
        QString port = QStringLiteral("/dev/no-such-tty");
        QProcess holder;
        if (held) {
            // openpty makes a terminal pair; name is the path of the slave end, which is then
            // given to sleep as its standard input.
            QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
            port = QString::fromLocal8Bit(name);
            holder.setStandardInputFile(port);
            holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
            QVERIFY(holder.waitForStarted());
            reason = reason.arg(holder.processId());
            ::close(slave); // the scale's end stays open; the device is the sleeper's alone
            slave = -1;
        }
        // The guard runs on every return, including a failed QVERIFY, so the sleeper is killed and
        // the descriptors closed.
        const auto cleanUp = qScopeGuard([&] {
            holder.kill();
            holder.waitForFinished();
            if (master >= 0)
                ::close(master);
            if (slave >= 0)
                ::close(slave);
        });

        QProcess p;
        prepare(p);
        p.setArguments({"--connect", port, "--framing", "7E1"});
        p.setReadChannel(QProcess::StandardError);
        p.start();
        const QByteArray expected =
            QStringLiteral("tarelog: cannot open %1: %2\n").arg(port, reason).toUtf8();
        QByteArray err;
        // Reads stderr until the message appears, or until 20 seconds pass with no output.
        while (!err.contains("tarelog: cannot open") && p.waitForReadyRead(20000))
            err += p.readAllStandardError();
        // The window stays up for another try; SIGTERM ends it in order.
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        err += p.readAllStandardError();
        QVERIFY2(err.contains(expected), err.constData());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // Ending by SIGTERM still counts as a normal exit with code 0.
        QCOMPARE(p.exitCode(), 0);
    }
};

void TestConnectOption::sevenBitScale()
{
    const QString link = m_dir.filePath("scale");
    const QString log = m_dir.filePath("printed.bin");
    QProcess scale;
    // The simulator prints two "net" printouts a second apart in 7E1 framing, makes its device
    // reachable at link, logs the raw bytes to log and waits for a listener.
    scale.start(qEnvironmentVariable("TARELOG_BINARY_DIR") + QStringLiteral("/tools/tarelog-sim"),
                {"--format", "net", "--framing", "7E1", "--interval", "1000", "--count", "2", "--seed", "5",
                 "--link", link, "--log", log, "--wait-listener"});
    // The simulator's first output comes before tarelog is started.
    QVERIFY(scale.waitForReadyRead(20000));

    QProcess p;
    prepare(p);
    p.setArguments({"--connect", link, "--framing", "7E1"});
    p.start();
    // The simulator exits after its two printouts, with code 0.
    QVERIFY(scale.waitForFinished(30000));
    QCOMPARE(scale.exitCode(), 0);

    // What went over the line, the eighth bit carrying the parity; the text is the seven below it.
    QFile printed(log);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QByteArray wire = printed.readAll();
    QByteArray text = wire;
    for (char& c : text)
        c = char(c & 0x7F);
    QVERIFY(text != wire); // some characters carried a parity bit
    const QList<QByteArray> lines = text.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);

    auto stored = [&] {
        DbConnection db = DbOpen(m_dir.filePath("Tarelog.db"));
        CCellTable cells;
        int rows = 0;
        // The row count comes from SearchReadings' own output parameter, not from the table.
        SearchReadings(db.get(), "2000-01-01", "2100-01-01", {}, cells, &rows);
        QStringList values;
        for (int r = 0; r < rows; ++r)
            values << cells.cell(r, ColLine0);
        return values;
    };
    QTRY_COMPARE_WITH_TIMEOUT(stored().size(), 2, 10000);
    p.terminate();
    QVERIFY(p.waitForFinished(20000));
    // "NET 12.50 kg": the label NET, then the value, read right.
    const QStringList values = stored();
    for (int r = 0; r < 2; ++r) {
        QVERIFY(lines[r].startsWith("NET "));
        // Traced: "NET 12.50 kg" gives mid(3) " 12.50 kg", trimmed "12.50 kg", then a leading
        // space: " 12.50 kg".
        QCOMPARE(values[r], QString::fromLatin1(lines[r].mid(3).trimmed().prepend(' ')));
    }
}

QTEST_GUILESS_MAIN(TestConnectOption)
#include "tst_connect_option.moc"
