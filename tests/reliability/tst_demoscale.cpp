// SPDX-License-Identifier: GPL-3.0-or-later
// "tarelog --demo" starts a virtual scale as its child. When the program dies
// without its close sequence (SIGKILL), the scale must not outlive it.
#include "store/Readings.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

// The first child of pid, from /proc; 0 when there is none.
qint64 firstChild(qint64 pid)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    return children.readAll().trimmed().split(' ').value(0).toLongLong();
}

// Running or sleeping: neither gone nor a zombie waiting to be reaped.
bool isAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}

// Starts "tarelog --demo" with the given arguments, its data and settings under
// dir, and waits until it says where its virtual scale is.
void startDemo(QProcess& tarelog, const QTemporaryDir& dir, const QStringList& arguments)
{
    const QString program = qEnvironmentVariable("TARELOG_BINARY_DIR") + QStringLiteral("/app/tarelog");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    tarelog.setProcessEnvironment(env);
    tarelog.start(program, QStringList{"--demo"} + arguments);
    QVERIFY(tarelog.waitForStarted());
    QByteArray out;
    while (!out.contains("virtual scale on") && tarelog.waitForReadyRead(10000))
        out += tarelog.readAllStandardOutput();
    QVERIFY2(out.contains("virtual scale on"), out.constData());
}

} // namespace

class TestDemoScale : public QObject
{
    Q_OBJECT

private slots:
    void scaleEndsWithTheProgram()
    {
        QTemporaryDir dir;
        QProcess tarelog;
        startDemo(tarelog, dir, {});
        if (QTest::currentTestFailed())
            return;

        const qint64 scale = firstChild(tarelog.processId());
        QVERIFY(scale > 0);
        QVERIFY(isAlive(scale));
        // A failing run leaves no scale behind either.
        const auto reap = qScopeGuard([scale] {
            if (isAlive(scale))
                ::kill(static_cast<pid_t>(scale), SIGKILL);
        });
        ::kill(static_cast<pid_t>(tarelog.processId()), SIGKILL);
        QVERIFY(tarelog.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(!isAlive(scale), 10000);
    }
    void requestOnlyDemoLogsAtTheInterval();
    void streamingDemoLogsOneRowPerLoad();
};

// With --request-only the demo's scale prints only when asked: a request every
// second, set in the demo's settings, logs a weighing every second.
void TestDemoScale::requestOnlyDemoLogsAtTheInterval()
{
    QTemporaryDir dir;
    const QString demo = dir.filePath("data/Tarelog/demo");
    QVERIFY(QDir().mkpath(demo + "/Tarelog"));
    {
        QFile ini(demo + "/Tarelog/Tarelog.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[SET]\nScaleRequestInterval=1\n");
    }
    QProcess tarelog;
    startDemo(tarelog, dir, {"--request-only"});
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(4500);
    tarelog.terminate(); // the close sequence
    QVERIFY(tarelog.waitForFinished(15000));
    QCOMPARE(tarelog.exitCode(), 0);

    DbConnection db = DbOpen(demo + "/Tarelog.db");
    QVERIFY(db);
    CCellTable cells;
    QCOMPARE(SearchReadings(db.get(), "2000-01-01", "2100-01-01", {}, cells, nullptr), 0);
    QVERIFY2(cells.rowCount() >= 2 && cells.rowCount() <= 6, qPrintable(QString::number(cells.rowCount())));
    for (int r = 0; r < cells.rowCount(); ++r)
        QVERIFY(!cells.cell(r, ColLine0 + 2).trimmed().isEmpty()); // G of each answered ticket
}

// With --stream the demo's scale sends its weight ten times a second while loads
// come and go (one every 4.5 s): one row per load, never one per sample.
void TestDemoScale::streamingDemoLogsOneRowPerLoad()
{
    QTemporaryDir dir;
    const QString demo = dir.filePath("data/Tarelog/demo");
    QProcess tarelog;
    startDemo(tarelog, dir, {"--stream"});
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(10000);
    tarelog.terminate();
    QVERIFY(tarelog.waitForFinished(15000));
    QCOMPARE(tarelog.exitCode(), 0);

    DbConnection db = DbOpen(demo + "/Tarelog.db");
    QVERIFY(db);
    CCellTable cells;
    QCOMPARE(SearchReadings(db.get(), "2000-01-01", "2100-01-01", {}, cells, nullptr), 0);
    // About 90 samples went by; the loads settled twice.
    QVERIFY2(cells.rowCount() >= 1 && cells.rowCount() <= 3, qPrintable(QString::number(cells.rowCount())));
    static const QRegularExpression weight(QStringLiteral("^\\+[0-9]{4}\\.[0-9]{2}$"));
    for (int r = 0; r < cells.rowCount(); ++r) {
        const QString w = cells.cell(r, ColLine0);
        QVERIFY2(weight.match(w).hasMatch() && w.toDouble() > 0, qPrintable(w));
    }
    QFile ini(demo + "/Tarelog/Tarelog.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("CaptureMode=1"));
}

QTEST_GUILESS_MAIN(TestDemoScale)
#include "tst_demoscale.moc"
