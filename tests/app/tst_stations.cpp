// SPDX-License-Identifier: GPL-3.0-or-later
#include "../store/PgTestCluster.h"
#include "ModalAnswerer.h"

#include "app/ServerStatus.h"
#include "app/StatusLine.h"
#include "app/TarelogDlg.h"
#include "controls/MFCListCtrlEx.h"
#include "records/ShowAllDataDlg.h"
#include "settings/ServerSetDlg.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "store/Readings.h"
#include "store/ServerForwarder.h"
#include "store/ServerReadings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTranslator>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

QStringList column(const CMFCListCtrlEx& list, int c)
{
    QStringList cells;
    for (int r = 0; r < list.GetItemCount(); ++r)
        cells << list.GetItemText(r, c);
    return cells;
}

QStringList headings(const CMFCListCtrlEx& list)
{
    QStringList h;
    for (int c = 0; c < list.GetHeaderItemCount(); ++c)
        h << list.headerText(c);
    return h;
}

void settled(const CShowAllDataDlg& dlg)
{
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.isBusy(), 20000);
}

void insert(const QString& file, const QString& time, const QString& v0, const QString& u1 = {})
{
    DbConnection db = DbOpen(file);
    QCOMPARE(CreateReadingsTable(db.get()), 0);
    SReading r;
    r.addTime = time;
    r.lineValue[0] = v0;
    r.userVar[1] = u1;
    QCOMPARE(InsertReading(db.get(), r), 0);
}

} // namespace

// The several-station pieces a person sees: the main window sending its readings
// on and showing the server's state, the server panel, and the records browser
// looking at the server.
class TestStations : public QObject
{
    Q_OBJECT

    CPgTestCluster m_cluster;
    QTranslator m_english;
    QTemporaryDir m_dir;
    int m_case = 0;
    QString m_database;
    QString m_year = QString::number(QDate::currentDate().year());

    QString server(const QString& user = QStringLiteral("postgres")) const
    {
        return m_cluster.conninfo(m_database, user);
    }
    QString psql(const QString& sql) const { return m_cluster.psql(sql, nullptr, m_database); }
    // A role that may read the server's readings and nothing else.
    QString reader()
    {
        const QString role = m_database + QStringLiteral("_reader");
        psql(QStringLiteral("create role %1 login; grant select on SaveData to %1").arg(role));
        return role;
    }
    // Readings of another station, sent to the server as that station's forwarder sends them.
    void otherStation(const QString& name, const QList<std::pair<QString, QString>>& readings)
    {
        const QString file = m_dir.filePath(QStringLiteral("%1-%2.db").arg(m_case).arg(name));
        for (const auto& [time, value] : readings)
            insert(file, time, value, QStringLiteral("apple"));
        CServerForwarder forwarder;
        CServerForwarder::SOptions o;
        o.server = server();
        o.station = name;
        o.databaseFile = file;
        forwarder.start(o);
        QTRY_VERIFY_WITH_TIMEOUT(
            forwarder.state().status == SServerState::Connected && forwarder.state().waiting == 0, 20000);
    }

private slots:
    void initTestCase()
    {
        // The English texts with their plural forms ("1 reading", "40 readings").
        QVERIFY(m_english.load(QStringLiteral(":/i18n/tarelog_en")));
        QCoreApplication::installTranslator(&m_english);
        QString error;
        QVERIFY2(m_cluster.start(&error), qPrintable(error));
    }

    void init()
    {
        // A case that failed while the server was stopped leaves it so.
        if (!m_cluster.isRunning())
            QVERIFY(m_cluster.startServer());
        m_database = QStringLiteral("case%1").arg(++m_case);
        bool ok = false;
        m_cluster.psql(QStringLiteral("create database %1").arg(m_database), &ok);
        QVERIFY(ok);
        const QString dir = m_dir.filePath(QString::number(m_case));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QDir::setCurrent(dir));
    }

    // The main window sends what it stores and shows where the server stands.
    void mainWindowSendsItsReadings()
    {
        CSettingsStore store(QDir::current().filePath(QStringLiteral("Tarelog.ini")));
        store.WriteProfileInt(Keys::kSection, Keys::kSkipLines, 0);
        insert(QStringLiteral("Tarelog.db"), m_year + "-01-02 08:00:00", QStringLiteral("before"));
        CTarelogDlg::SOptions options;
        options.startAdvertProbe = false;
        options.server = SServerSettings{server(), QStringLiteral("scale-7")};
        CTarelogDlg dlg(store, options);
        dlg.show();
        // What the file held before the server was set goes too.
        QTRY_VERIFY_WITH_TIMEOUT(
            dlg.serverState().status == SServerState::Connected && dlg.serverState().waiting == 0, 20000);
        QCOMPARE(dlg.statusLine()->serverText(), QStringLiteral("Server: connected"));

        const QByteArray lines = "G: 12.50kg\r\nT: 0.50kg\r\n";
        dlg.scaleDecoder().feed(reinterpret_cast<const unsigned char*>(lines.constData()), int(lines.size()),
                                &dlg);
        QTRY_COMPARE(dlg.rowCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(psql("select count(*) from SaveData"), QString("2"), 20000);
        QCOMPARE(psql("select Station, LocalID, Line0Data, Line1Data from SaveData order by LocalID"),
                 QString("scale-7|1|before|\nscale-7|2| 12.50kg| 0.50kg"));

        // The server goes away: the window says since when and how many wait.
        QVERIFY(m_cluster.stopServer());
        QTRY_COMPARE_WITH_TIMEOUT(dlg.serverState().status, SServerState::Offline, 10000);
        dlg.scaleDecoder().feed(reinterpret_cast<const unsigned char*>(lines.constData()), int(lines.size()),
                                &dlg);
        QTRY_COMPARE(dlg.rowCount(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(dlg.serverState().waiting, 1, 10000);
        const QString since = dlg.serverState().offlineSince.toString(QStringLiteral("HH:mm"));
        QCOMPARE(dlg.statusLine()->serverTip().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Server: offline since %1, 1 reading waiting").arg(since));
        // However narrow the window, the field shows the state whole; given room, more.
        QVERIFY2(dlg.statusLine()->serverText().startsWith(QStringLiteral("Server: offline")),
                 qPrintable(dlg.statusLine()->serverText()));
        QVERIFY(dlg.statusLine()->serverTextFits());
        dlg.resize(1600, dlg.height());
        QTRY_COMPARE(dlg.statusLine()->serverText(),
                     QStringLiteral("Server: offline since %1, 1 waiting").arg(since));
        QVERIFY(m_cluster.startServer());
        QTRY_VERIFY_WITH_TIMEOUT(
            dlg.serverState().status == SServerState::Connected && dlg.serverState().waiting == 0, 40000);
        QCOMPARE(psql("select count(*) from SaveData"), QString("3"));
    }

    // The whole text (the tip's first line), and the short forms from the longest,
    // each beginning with the connection's state.
    void statusTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("waiting");
        QTest::addColumn<qint64>("setAside");
        QTest::addColumn<QDateTime>("since");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shortTexts");
        const QDateTime now(QDate(2026, 12, 16), QTime(15, 0));
        QTest::newRow("connected") << int(SServerState::Connected) << qint64(0) << qint64(0) << QDateTime()
                                   << "Server: connected" << QStringList{"Server: connected"};
        QTest::newRow("catching up") << int(SServerState::Connected) << qint64(40) << qint64(0) << QDateTime()
                                     << "Server: connected, 40 readings waiting"
                                     << QStringList{"Server: connected, 40 waiting", "Server: connected"};
        QTest::newRow("one set aside") << int(SServerState::Connected) << qint64(0) << qint64(1)
                                       << QDateTime() << "Server: connected, 1 reading set aside"
                                       << QStringList{"Server: connected, 1 set aside", "Server: connected"};
        QTest::newRow("offline today")
            << int(SServerState::Offline) << qint64(1) << qint64(0) << now.addSecs(-3600 * 4 - 18 * 60)
            << "Server: offline since 10:42, 1 reading waiting"
            << QStringList{"Server: offline since 10:42, 1 waiting", "Server: offline, 1 waiting",
                           "Server: offline since 10:42", "Server: offline"};
        QTest::newRow("offline since yesterday")
            << int(SServerState::Offline) << qint64(0) << qint64(0) << now.addDays(-1)
            << "Server: offline since 2026-12-15 15:00"
            << QStringList{"Server: offline since 2026-12-15 15:00", "Server: offline"};
        QTest::newRow("refused, some set aside")
            << int(SServerState::Refused) << qint64(3) << qint64(2) << now.addSecs(-60)
            << "Server: refused since 14:59, 3 readings waiting, 2 readings set aside"
            << QStringList{"Server: refused since 14:59, 3 waiting, 2 set aside",
                           "Server: refused since 14:59, 3 waiting",
                           "Server: refused, 3 waiting, 2 set aside",
                           "Server: refused, 3 waiting",
                           "Server: refused since 14:59",
                           "Server: refused"};
        QTest::newRow("connecting after a restart while away")
            << int(SServerState::Connecting) << qint64(2) << qint64(0) << now.addSecs(-600)
            << "Server: connecting, offline since 14:50, 2 readings waiting"
            << QStringList{"Server: connecting, offline since 14:50, 2 waiting",
                           "Server: connecting, 2 waiting", "Server: connecting, offline since 14:50",
                           "Server: connecting"};
    }
    void statusTexts()
    {
        QFETCH(int, status);
        QFETCH(qint64, waiting);
        QFETCH(qint64, setAside);
        QFETCH(QDateTime, since);
        QFETCH(QString, text);
        QFETCH(QStringList, shortTexts);
        SServerState state;
        state.status = static_cast<SServerState::EStatus>(status);
        state.waiting = waiting;
        state.setAside = setAside;
        state.offlineSince = since;
        const QDateTime now(QDate(2026, 12, 16), QTime(15, 0));
        QCOMPARE(ServerStatusText(state, now), text);
        QCOMPARE(ServerStatusShortTexts(state, now), shortTexts);
        QCOMPARE(ServerStatusTip(state, now).section(QLatin1Char('\n'), 0, 0), text);
        QCOMPARE(ServerStatusIsWarning(state),
                 status == SServerState::Offline || status == SServerState::Refused || setAside > 0);
    }

    void serverPanel_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("report");
        QTest::newRow("may add readings")
            << "postgres" << false << true << "(text stored as UTF-8); this station may add readings";
        QTest::newRow("may only read")
            << "reader" << false << false << "does not let this station add readings";
        QTest::newRow("no server there") << "postgres" << true << false << "Not connected: ";
        QTest::newRow("a LATIN1 database")
            << "latin1" << false << false << "stores text as LATIN1, not UTF-8";
    }
    void serverPanel()
    {
        QFETCH(QString, user);
        QFETCH(bool, unreachable);
        QFETCH(bool, connected);
        QFETCH(QString, report);
        if (user == QLatin1String("reader")) {
            SPgError error;
            PgConnection conn = PgConnect(server(), &error);
            QVERIFY(conn && CreateServerTable(conn.get(), &error));
            user = reader();
        }
        if (user == QLatin1String("latin1")) {
            bool ok = false;
            m_database += QStringLiteral("_latin1");
            m_cluster.psql(QStringLiteral("create database %1 encoding 'LATIN1' lc_collate 'C' lc_ctype 'C' "
                                          "template template0")
                               .arg(m_database),
                           &ok);
            QVERIFY(ok);
            user = QStringLiteral("postgres");
        }
        const QString conninfo =
            unreachable ? QStringLiteral("host=%1/nowhere dbname=x").arg(m_dir.path()) : server(user);
        CServerSetDlg dlg(SServerSettings{conninfo, QString()});
        QSignalSpy finished(&dlg, &CServerSetDlg::testFinished);
        QTest::mouseClick(dlg.testButton(), Qt::LeftButton);
        QVERIFY(!dlg.testButton()->isEnabled()); // the window goes on while the server answers
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        QCOMPARE(finished.first().at(0).toBool(), connected);
        QVERIFY2(dlg.testResult()->text().contains(report), qPrintable(dlg.testResult()->text()));
        QVERIFY(dlg.testButton()->isEnabled());
        QCOMPARE(dlg.settings().stationName(), DefaultStationName());
    }

    // A password in the server setting is never stored: OK refuses it.
    void serverPanelRefusesAPassword()
    {
        CSettingsStore store(QDir::current().filePath(QStringLiteral("Tarelog.ini")));
        CTarelogDlg::SOptions options;
        options.startAdvertProbe = false;
        CTarelogDlg window(store, options);
        CModalAnswerer answers;
        answers.onDialog = [&](QDialog* d) {
            auto* panel = qobject_cast<CServerSetDlg*>(d);
            if (!panel) {
                d->reject();
                return;
            }
            if (panel->serverField()->text().isEmpty()) {
                panel->serverField()->setText(QStringLiteral("postgresql://clerk:s3cret@db.plant/tarelog"));
                panel->stationField()->setText(QStringLiteral("north"));
                // Refused with a message, which the next look answers; the panel stays.
                QTimer::singleShot(0, panel, &CServerSetDlg::OnOK);
                return;
            }
            panel->reject();
        };
        window.OnServerSettings();
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts.first().contains(QStringLiteral("password")),
                 qPrintable(answers.texts.first()));
        QVERIFY(!answers.texts.first().contains(QStringLiteral("s3cret")));
        QVERIFY(window.serverSettings().server.isEmpty());
        QVERIFY(store.GetProfileString(Keys::kSection, Keys::kServer).isEmpty());
        QFile ini(store.fileName());
        QVERIFY(!ini.open(QIODevice::ReadOnly) || !ini.readAll().contains("s3cret"));
    }

    // One written into the file by hand is not used, and not shown again.
    void storedPasswordIsNeitherUsedNorShown()
    {
        const QString withPassword = QStringLiteral("postgresql://clerk:s3cret@db.plant/tarelog");
        CSettingsStore store(QDir::current().filePath(QStringLiteral("Tarelog.ini")));
        store.WriteProfileString(Keys::kSection, Keys::kServer, withPassword);
        CTarelogDlg::SOptions options;
        options.startAdvertProbe = false;
        CTarelogDlg window(store, options);
        QTRY_COMPARE_WITH_TIMEOUT(window.serverState().status, SServerState::Refused, 10000);
        QVERIFY(!window.serverState().error.contains(QStringLiteral("s3cret")));
        QVERIFY(window.statusLine()->serverText().startsWith(QStringLiteral("Server: refused")));
        QVERIFY(window.statusLine()->serverTip().startsWith(QStringLiteral("Server: refused since")));
        QVERIFY(!window.statusLine()
                     ->findChild<QLabel*>(QStringLiteral("statusServer"))
                     ->toolTip()
                     .contains(QStringLiteral("s3cret")));

        CServerSetDlg panel(LoadServerSettings(store));
        QVERIFY(panel.serverField()->text().isEmpty());
        const QLabel* state = panel.findChild<QLabel*>(QStringLiteral("currentState"));
        QVERIFY(state && state->text().contains(QStringLiteral("password")));
        QVERIFY(!state->text().contains(QStringLiteral("s3cret")));
    }

    // Chosen in the panel, the server and station are stored and used at once.
    void serverPanelStartsForwarding()
    {
        CSettingsStore store(QDir::current().filePath(QStringLiteral("Tarelog.ini")));
        insert(QStringLiteral("Tarelog.db"), m_year + "-01-02 08:00:00", QStringLiteral("kept"));
        CTarelogDlg::SOptions options;
        options.startAdvertProbe = false;
        CTarelogDlg window(store, options);
        QVERIFY(!window.forwarder().isRunning());
        CModalAnswerer answers;
        answers.onDialog = [&](QDialog* d) {
            if (auto* panel = qobject_cast<CServerSetDlg*>(d)) {
                panel->serverField()->setText(server());
                panel->stationField()->setText(QStringLiteral("north"));
                QTimer::singleShot(0, panel, &CServerSetDlg::OnOK);
            } else {
                d->reject();
            }
        };
        window.OnServerSettings();
        QCOMPARE(store.GetProfileString(Keys::kSection, Keys::kServer), server());
        QCOMPARE(store.GetProfileString(Keys::kSection, Keys::kStation), QStringLiteral("north"));
        QVERIFY(window.forwarder().isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(window.serverState().status == SServerState::Connected &&
                                     window.serverState().waiting == 0,
                                 20000);
        QCOMPARE(psql("select Station, Line0Data from SaveData"), QString("north|kept"));
    }

    // The status line keeps the connection's state readable in every language at
    // the window's first size, and since when the server is away holds across a restart.
    void statusLineAcrossRestart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Simplified Chinese") << "zh_CN";
        QTest::newRow("Traditional Chinese") << "zh_TW";
    }
    void statusLineAcrossRestart()
    {
        QFETCH(QString, language);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/i18n/tarelog_") + language));
        QCoreApplication::removeTranslator(&m_english);
        QCoreApplication::installTranslator(&translator);
        auto restore = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&translator);
            QCoreApplication::installTranslator(&m_english);
        });
        CSettingsStore store(QDir::current().filePath(QStringLiteral("Tarelog.ini")));
        for (int i = 0; i < 3; ++i)
            insert(QStringLiteral("Tarelog.db"), m_year + "-01-02 08:00:00", QStringLiteral("r"));
        CTarelogDlg::SOptions options;
        options.startAdvertProbe = false;
        options.server = SServerSettings{QStringLiteral("host=%1/nowhere dbname=x").arg(m_dir.path()),
                                         QStringLiteral("north")};
        const QString offline = QCoreApplication::translate("ServerStatus", "Server: offline");
        QDateTime since;
        for (int run = 0; run < 2; ++run) {
            CTarelogDlg dlg(store, options);
            dlg.show();
            QTRY_COMPARE_WITH_TIMEOUT(dlg.serverState().status, SServerState::Offline, 20000);
            QCOMPARE(dlg.serverState().waiting, 3);
            // One of the short forms, each of which begins with the state, shown whole.
            QVERIFY2(ServerStatusShortTexts(dlg.serverState()).contains(dlg.statusLine()->serverText()),
                     qPrintable(dlg.statusLine()->serverText()));
            QCOMPARE(ServerStatusShortTexts(dlg.serverState()).last(), offline);
            QVERIFY(dlg.statusLine()->serverTextFits());
            QCOMPARE(dlg.statusLine()->serverTip().section(QLatin1Char('\n'), 0, 0),
                     ServerStatusText(dlg.serverState()));
            if (run == 0) {
                since = dlg.serverState().offlineSince;
                QTest::qWait(1100); // the next run's "now" is later
            } else {
                QCOMPARE(dlg.serverState().offlineSince.toSecsSinceEpoch(), since.toSecsSinceEpoch());
            }
        }
    }

    // A new PC's Tarelog.db under the name of the old one's: refused until the
    // operator confirms the takeover in the server panel; then its readings go.
    void takeOverInThePanel()
    {
        otherStation(QStringLiteral("north"), {{m_year + "-01-02 08:00:00", "old"}});
        CSettingsStore store(QDir::current().filePath(QStringLiteral("Tarelog.ini")));
        insert(QStringLiteral("Tarelog.db"), m_year + "-01-03 08:00:00", QStringLiteral("new"));
        CTarelogDlg::SOptions options;
        options.startAdvertProbe = false;
        options.server = SServerSettings{server(), QStringLiteral("north")};
        CTarelogDlg window(store, options);
        QTRY_COMPARE_WITH_TIMEOUT(window.serverState().status, SServerState::Refused, 20000);
        QVERIFY(!window.serverState().holder.isNull());
        QVERIFY2(window.statusLine()->serverTip().contains(QSysInfo::machineHostName()),
                 qPrintable(window.statusLine()->serverTip())); // the other's host
        QCOMPARE(psql("select string_agg(Line0Data, ',') from SaveData"), QString("old"));

        bool offered = false;
        CModalAnswerer answers;
        answers.onDialog = [&](QDialog* d) {
            auto* panel = qobject_cast<CServerSetDlg*>(d);
            if (!panel) {
                d->reject();
                return;
            }
            offered = panel->takeOverBox()->isVisibleTo(panel);
            panel->takeOverBox()->setChecked(true);
            QTimer::singleShot(0, panel, &CServerSetDlg::OnOK);
        };
        window.OnServerSettings();
        QVERIFY(offered);
        QTRY_VERIFY_WITH_TIMEOUT(window.serverState().status == SServerState::Connected &&
                                     window.serverState().waiting == 0,
                                 20000);
        QCOMPARE(psql("select string_agg(Station || ':' || Line0Data, ',' order by ID) from SaveData"),
                 QString("north:old,north:new"));
        QCOMPARE(psql("select count(*) from StationEvents where Event='replaced'"), QString("1"));
    }

    // This station's own readings show what the server did with them: one
    // deleted there, one the server refused.
    void browserShowsTheServersNotes()
    {
        insert(QStringLiteral("Tarelog.db"), m_year + "-01-02 08:00:00", QStringLiteral("kept"));
        insert(QStringLiteral("Tarelog.db"), m_year + "-01-02 09:00:00", QStringLiteral("gone"));
        insert(QStringLiteral("Tarelog.db"), m_year + "-01-02 10:00:00", QStringLiteral("bad"));
        {
            SPgError error;
            PgConnection conn = PgConnect(server(), &error);
            QVERIFY(conn && CreateServerTable(conn.get(), &error));
        }
        psql("alter table SaveData add constraint no_bad check (Line0Data <> 'bad')");
        CServerForwarder forwarder;
        CServerForwarder::SOptions o;
        o.server = server();
        o.station = QStringLiteral("here");
        o.poll = 200ms;
        forwarder.start(o);
        QTRY_VERIFY_WITH_TIMEOUT(
            forwarder.state().status == SServerState::Connected && forwarder.state().setAside == 1, 20000);
        SPgError error;
        PgConnection conn = PgConnect(server(), &error);
        qint64 deleted = 0;
        QVERIFY(DeleteServerReadings(conn.get(),
                                     {psql("select ID from SaveData where Line0Data='gone'").toLongLong()},
                                     &deleted, &error));
        QCOMPARE(deleted, 1);
        const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));

        QWidget parent;
        QStringList notes;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                CShowAllDataDlg dlg(SLineLayout(), 1033, &parent, nullptr, server());
                settled(dlg);
                if (headings(dlg.list()).last() != QLatin1String("On the server"))
                    return false;
                notes = column(dlg.list(), dlg.list().GetHeaderItemCount() - 1);
                return notes.value(1).startsWith(QStringLiteral("Deleted on the server"));
            }(),
            20000);
        QCOMPARE(notes.value(0), QString());
        QVERIFY2(notes.value(1).startsWith(QStringLiteral("Deleted on the server ") + when.left(10)),
                 qPrintable(notes.value(1)));
        QVERIFY2(notes.value(2).startsWith(QStringLiteral("Set aside: ")) &&
                     notes.value(2).contains("no_bad"),
                 qPrintable(notes.value(2)));
    }

    void browserLooksAtTheServer()
    {
        insert(QStringLiteral("Tarelog.db"), m_year + "-01-03 09:00:00", QStringLiteral("here"), "apple");
        otherStation(QStringLiteral("south"),
                     {{m_year + "-01-02 08:00:00", "s1"}, {m_year + "-01-04 08:00:00", "s2"}});
        otherStation(QStringLiteral("north"), {{m_year + "-01-03 08:00:00", "n1"}});
        QWidget parent;
        SLineLayout layout;
        layout.userName[0] = QStringLiteral("Batch");

        CShowAllDataDlg plain(layout, 1033, &parent);
        QVERIFY(!plain.sourceList()); // no server, no choice

        CShowAllDataDlg dlg(layout, 1033, &parent, nullptr, server());
        settled(dlg);
        QCOMPARE(dlg.sourceList()->itemText(0), QStringLiteral("This station"));
        QCOMPARE(dlg.sourceList()->itemText(1), QStringLiteral("All stations"));
        QCOMPARE(column(dlg.list(), 1), QStringList({"here"}));
        QVERIFY(!dlg.stationList()->isEnabled());

        dlg.sourceList()->setCurrentIndex(1);
        settled(dlg);
        QVERIFY(dlg.isServerView());
        QCOMPARE(headings(dlg.list()).mid(headings(dlg.list()).size() - 2),
                 QStringList({"Station", "Received"}));
        QCOMPARE(column(dlg.list(), 0), QStringList({"1", "2", "3"}));
        QCOMPARE(column(dlg.list(), 1), QStringList({"s1", "n1", "s2"})); // in time order
        QCOMPARE(column(dlg.list(), dlg.list().GetHeaderItemCount() - 2),
                 QStringList({"south", "north", "south"}));
        // When the server received them, in this PC's time.
        for (const QString& received : column(dlg.list(), dlg.list().GetHeaderItemCount() - 1))
            QVERIFY2(qAbs(QDateTime::fromString(received, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              .secsTo(QDateTime::currentDateTime())) < 300,
                     qPrintable(received));
        QCOMPARE(column(dlg.list(), 6), QStringList({"apple", "apple", "apple"}));
        QTRY_COMPARE(dlg.stationList()->count(), 3);
        QCOMPARE(dlg.stationList()->itemText(1), QStringLiteral("north"));

        dlg.stationList()->setCurrentIndex(dlg.stationList()->findText(QStringLiteral("south")));
        settled(dlg);
        QCOMPARE(column(dlg.list(), 1), QStringList({"s1", "s2"}));
        dlg.keywordField()->setText(m_year + "-01-04");
        QTest::keyClick(dlg.keywordField(), Qt::Key_Return);
        settled(dlg);
        QCOMPARE(column(dlg.list(), 1), QStringList({"s2"}));

        // Deleting here deletes on the server; this station's file keeps its reading.
        dlg.list().selectRow(0);
        CModalAnswerer answers(QMessageBox::Ok);
        dlg.OnDelete();
        settled(dlg);
        QCOMPARE(answers.texts.size(), 1);
        QCOMPARE(psql("select string_agg(Line0Data, ',' order by ID) from SaveData"), QString("s1,n1"));
        QCOMPARE(column(dlg.list(), 1), QStringList({"s1"}));
        DbConnection local = DbOpen(QStringLiteral("Tarelog.db"));
        CCellTable cells;
        int rows = 0;
        QCOMPARE(SearchReadings(local.get(), "2000-01-01", "2100-01-01", {}, cells, &rows), 0);
        QCOMPARE(rows, 1);
    }

    // The server decides what this station may delete; a refusal is shown and nothing goes.
    void browserShowsARefusal()
    {
        otherStation(QStringLiteral("south"), {{m_year + "-01-02 08:00:00", "s1"}});
        QWidget parent;
        CShowAllDataDlg dlg(SLineLayout(), 1033, &parent, nullptr, server(reader()));
        settled(dlg);
        dlg.sourceList()->setCurrentIndex(1);
        settled(dlg);
        QCOMPARE(column(dlg.list(), 1), QStringList({"s1"}));
        dlg.list().selectRow(0);
        CModalAnswerer answers(QMessageBox::Ok);
        dlg.OnDelete();
        settled(dlg);
        QTRY_COMPARE(answers.texts.size(), 2); // the confirmation, then the refusal
        QVERIFY2(answers.texts.last().contains(QStringLiteral("permission denied")),
                 qPrintable(answers.texts.last()));
        QCOMPARE(psql("select count(*) from SaveData"), QString("1"));
        QCOMPARE(column(dlg.list(), 1), QStringList({"s1"}));
    }

    // A server that cannot be reached says so instead of showing an empty list.
    void browserWithTheServerAway()
    {
        QWidget parent;
        CShowAllDataDlg dlg(SLineLayout(), 1033, &parent, nullptr,
                            QStringLiteral("host=%1/nowhere dbname=x").arg(m_dir.path()));
        settled(dlg);
        CModalAnswerer answers;
        dlg.sourceList()->setCurrentIndex(1);
        settled(dlg);
        QTRY_COMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts.first().startsWith(QStringLiteral("The server could not be searched: ")),
                 qPrintable(answers.texts.first()));
        QCOMPARE(dlg.list().GetItemCount(), 0);
    }
};

QTEST_MAIN(TestStations)
#include "tst_stations.moc"
