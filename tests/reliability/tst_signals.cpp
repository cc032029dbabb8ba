// SPDX-License-Identifier: GPL-3.0-or-later
// SIGINT and SIGTERM end the program through its close sequence from wherever
// the operator is: a message box of the start-up, the connect panel, the settings
// dialog. The program's own start-up runs here in-process; a short repeating timer
// plays the operator and raises the signal once the expected window is up.
#include "app/TarelogApp.h"
#include "app/TarelogDlg.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QtTest>

#include <csignal>

namespace {

CTarelogDlg* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = qobject_cast<CTarelogDlg*>(w))
            return dlg;
    return nullptr;
}

} // namespace

class TestSignals : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The user's settings live here for the whole run; the advert stays off the network.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        QVERIFY(QDir().mkpath(m_dir.filePath("config/Tarelog")));
        QFile ini(m_dir.filePath("config/Tarelog/Tarelog.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[SET]\nAdvertUrl=\nSkinLines=1\n");
    }

    void signalEndsTheProgram_data()
    {
        QTest::addColumn<QString>("opens");       // what the operator opens once the window is up
        QTest::addColumn<QString>("waitFor");     // the class of the modal window the signal meets
        QTest::addColumn<bool>("databaseFolder"); // Tarelog.db is a folder: a message during set-up
        QTest::addColumn<int>("baud");            // an unknown rate: a message after the window shows
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("times");

        QTest::newRow("message during set-up") << ""
                                               << "QMessageBox" << true << 9600 << SIGTERM << 1;
        QTest::newRow("message after start") << ""
                                             << "QMessageBox" << false << 1234 << SIGTERM << 1;
        QTest::newRow("connect panel") << "connect"
                                       << "CConnectDlg" << false << 9600 << SIGTERM << 1;
        QTest::newRow("settings dialog") << "settings"
                                         << "CTarelogSetDlg" << false << 9600 << SIGTERM << 1;
        QTest::newRow("records browser") << "records"
                                         << "CShowAllDataDlg" << false << 9600 << SIGTERM << 1;
        QTest::newRow("SIGINT twice, connect panel") << "connect"
                                                     << "CConnectDlg" << false << 9600 << SIGINT << 2;
        QTest::newRow("main window") << ""
                                     << "CTarelogDlg" << false << 9600 << SIGINT << 1;
    }

    void signalEndsTheProgram()
    {
        QFETCH(QString, opens);
        QFETCH(QString, waitFor);
        QFETCH(bool, databaseFolder);
        QFETCH(int, baud);
        QFETCH(int, signal);
        QFETCH(int, times);

        const QString dir = m_dir.filePath(QString::number(++m_case));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QDir::setCurrent(dir));
        if (databaseFolder)
            QVERIFY(QDir().mkpath("Tarelog.db"));

        bool opened = false;
        bool raised = false;
        bool closedAfterSignal = false;
        bool shownAfterSignal = false;
        bool timedOut = false;
        QElapsedTimer clock;
        clock.start();
        QTimer operatorTimer;
        connect(&operatorTimer, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            CTarelogDlg* window = mainWindow();
            if (raised && !(window && window->isVisible()))
                closedAfterSignal = true;
            if (closedAfterSignal && window && window->isVisible())
                shownAfterSignal = true;
            if (clock.elapsed() > 15000) {
                // The signal did not end it: close everything by hand, so that the case
                // fails instead of hanging.
                timedOut = true;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                        d->reject();
                return;
            }
            if (raised)
                return;
            // The window shown before its exec() is not modal itself: nothing else is open.
            const bool windowOnly = window && window->isVisible() && (!modal || modal == window);
            if (!opened && !opens.isEmpty() && windowOnly) {
                opened = true;
                QMetaObject::invokeMethod(
                    window,
                    [window, opens] {
                        if (opens == QLatin1String("connect"))
                            window->OnConnect();
                        else if (opens == QLatin1String("records"))
                            window->OnRecords();
                        else
                            window->OnSettings();
                    },
                    Qt::QueuedConnection);
                return;
            }
            QWidget* front = modal ? modal : (windowOnly ? window : nullptr);
            if (front && QLatin1String(front->metaObject()->className()) == waitFor) {
                raised = true;
                for (int i = 0; i < times; ++i)
                    ::raise(signal);
            }
        });
        operatorTimer.start(20);

        CTarelogApp::SStartOptions options;
        if (baud != 9600) {
            options.connectPort = QStringLiteral("COM1");
            options.baud = baud;
        }
        QCOMPARE(CTarelogApp::InitInstance(options), 0);
        operatorTimer.stop();

        QVERIFY2(raised, "the expected window never came up");
        QVERIFY2(!timedOut, "the signal did not end the program");
        QVERIFY2(!shownAfterSignal, "the window came back after its close sequence");
    }
};

QTEST_MAIN(TestSignals)
#include "tst_signals.moc"
