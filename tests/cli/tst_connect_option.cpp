// tarelog --connect as the operator starts it: a port that cannot be opened is
// named on stderr with the reason, and bad --framing / --flow values end the
// program before it starts.
#include <QProcess>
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
        return qEnvironmentVariable("TARELOG_BINARY_DIR") + QStringLiteral("/app/tarelog");
    }

    void prepare(QProcess& p) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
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
        ini.write("[SET]\nLanguage=1033\nAdvertUrl=\n"); // English, and no network
    }

    void badValuesEndTheProgram_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("framing") << QStringList{"--connect", "COM1", "--framing", "9X1"} << "--framing wants";
        QTest::newRow("six data bits") << QStringList{"--framing", "6N1"} << "--framing wants";
        QTest::newRow("flow") << QStringList{"--flow", "maybe"} << "--flow wants none, rtscts or xonxoff";
    }
    void badValuesEndTheProgram()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QProcess p;
        prepare(p);
        p.setArguments(arguments);
        p.start();
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(p.readAllStandardError().contains(message.toUtf8()), qPrintable(message));
    }

    void failedOpenIsNamedOnStderr_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such device") << false << "the device is not present";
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
            QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
            port = QString::fromLocal8Bit(name);
            holder.setStandardInputFile(port);
            holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
            QVERIFY(holder.waitForStarted());
            reason = reason.arg(holder.processId());
            ::close(slave); // the scale's end stays open; the device is the sleeper's alone
            slave = -1;
        }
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
        while (!err.contains("tarelog: cannot open") && p.waitForReadyRead(20000))
            err += p.readAllStandardError();
        // The window stays up for another try; SIGTERM ends it in order.
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        err += p.readAllStandardError();
        QVERIFY2(err.contains(expected), err.constData());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestConnectOption)
#include "tst_connect_option.moc"
