// SPDX-License-Identifier: GPL-3.0-or-later
#include "PgTestCluster.h"

#include "store/FileIdentity.h"
#include "store/ForwardJournal.h"
#include "store/Readings.h"
#include "store/ServerForwarder.h"
#include "store/ServerReadings.h"

#include <QtTest>

#include <csignal>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

SReading reading(const QString& addTime, const QString& v0, const QString& u1 = {}, const QString& u2 = {})
{
    SReading r;
    r.addTime = addTime;
    r.lineValue[0] = v0;
    r.lineValue[1] = QStringLiteral("secret");
    r.userVar[1] = u1;
    r.userVar[2] = u2;
    return r;
}

// One station's local file, filled as the capture side fills it.
struct SStation
{
    explicit SStation(const QString& fileName)
        : file(fileName)
        , db(DbOpen(fileName))
    {
        CreateReadingsTable(db.get());
    }
    qint64 add(const SReading& r)
    {
        qint64 id = 0;
        return InsertReading(db.get(), r, &id) == 0 ? id : -1;
    }
    void addMany(int count, const QString& prefix)
    {
        DbExec(QStringLiteral("BEGIN"), db.get());
        for (int i = 1; i <= count; ++i)
            add(reading(QStringLiteral("2024-05-06 10:00:00"), prefix + QString::number(i)));
        DbExec(QStringLiteral("COMMIT"), db.get());
    }

    QString file;
    DbConnection db;
};

bool settled(const CServerForwarder& f)
{
    const SServerState s = f.state();
    return s.status == SServerState::Connected && s.waiting == 0;
}

// Every row of a search, the ID left out (it is the store's own), cells joined by '|'.
using Rows = QStringList;
DbRowVisitor collect(Rows& rows)
{
    return [&rows](const std::vector<QByteArrayView>& cells) {
        QStringList row;
        for (size_t c = 1; c < std::min<size_t>(cells.size(), ReadingColumnCount); ++c)
            row << QString::fromUtf8(cells[c]);
        rows << row.join(QLatin1Char('|'));
        return true;
    };
}

QStringList firstValues(const Rows& rows)
{
    QStringList v;
    for (const QString& r : rows)
        v << r.section(QLatin1Char('|'), 0, 0);
    return v;
}

} // namespace

class TestServer : public QObject
{
    Q_OBJECT

    CPgTestCluster m_cluster;
    QTemporaryDir m_dir;
    int m_case = 0;
    QString m_database;

    QString server(const QString& user = QStringLiteral("postgres")) const
    {
        return m_cluster.conninfo(m_database, user);
    }
    QString psql(const QString& sql) const { return m_cluster.psql(sql, nullptr, m_database); }
    QString file(const QString& name) const
    {
        return m_dir.filePath(QStringLiteral("%1-%2.db").arg(m_case).arg(name));
    }
    CServerForwarder::SOptions options(const QString& fileName, const QString& station,
                                       const QString& user = QStringLiteral("postgres")) const
    {
        CServerForwarder::SOptions o;
        o.server = server(user);
        o.station = station;
        o.databaseFile = fileName;
        o.firstRetry = 50ms;
        o.longestRetry = 200ms;
        o.poll = 500ms;
        return o;
    }
    PgConnection connect(const QString& user = QStringLiteral("postgres")) const
    {
        SPgError error;
        PgConnection conn = PgConnect(server(user), &error);
        if (!conn)
            qWarning("connect: %s", qPrintable(error.message));
        return conn;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_cluster.start(&error), qPrintable(error));
    }

    // Every case works in a database of its own.
    void init()
    {
        // A case that failed while the server was stopped leaves it so.
        if (!m_cluster.isRunning())
            QVERIFY(m_cluster.startServer());
        m_database = QStringLiteral("case%1").arg(++m_case);
        bool ok = false;
        m_cluster.psql(QStringLiteral("create database %1").arg(m_database), &ok);
        QVERIFY(ok);
    }

    void passwordsAreRefused_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<bool>("refused");
        QTest::newRow("URL with a password") << "postgresql://clerk:s3cret@db.plant/tarelog" << true;
        QTest::newRow("keyword password") << "host=db.plant dbname=tarelog password=s3cret" << true;
        QTest::newRow("password as a URL parameter")
            << "postgresql://clerk@db.plant/tarelog?password=s3cret" << true;
        QTest::newRow("unreadable string") << "host='db.plant password=s3cret" << true;
        QTest::newRow("URL with sslmode")
            << "postgresql://clerk@db.plant/tarelog?sslmode=verify-full" << false;
        QTest::newRow("keywords") << "host=db.plant dbname=tarelog user=clerk sslmode=require" << false;
        QTest::newRow("service file") << "service=plant" << false;
        QTest::newRow("empty password") << "postgresql://clerk:@db.plant/tarelog" << false;
    }
    void passwordsAreRefused()
    {
        QFETCH(QString, conninfo);
        QFETCH(bool, refused);
        const QString problem = PgConnInfoProblem(conninfo);
        QCOMPARE(!problem.isEmpty(), refused);
        QVERIFY(!problem.contains(QStringLiteral("s3cret")));
        if (refused) {
            // Refused before anything goes on the network.
            SPgError error;
            QVERIFY(!PgConnect(conninfo, &error));
            QCOMPARE(error.kind, EPgFailure::Refused);
            QVERIFY(!error.message.contains(QStringLiteral("s3cret")));
        }
    }

    // Many stations starting at once against an empty database make one table.
    void tableIsMadeOnceByManyStations()
    {
        std::vector<std::unique_ptr<SStation>> stations;
        std::vector<std::unique_ptr<CServerForwarder>> forwarders;
        for (int i = 0; i < 6; ++i) {
            stations.push_back(std::make_unique<SStation>(file(QString::number(i))));
            stations.back()->addMany(2, QStringLiteral("r"));
        }
        for (int i = 0; i < 6; ++i) {
            forwarders.push_back(std::make_unique<CServerForwarder>());
            forwarders.back()->start(options(stations[i]->file, QStringLiteral("s%1").arg(i)));
        }
        for (auto& f : forwarders)
            QTRY_VERIFY_WITH_TIMEOUT(settled(*f), 20000);
        for (auto& f : forwarders)
            QVERIFY2(f->attempts() == 1, qPrintable(f->state().error));
        QCOMPARE(psql("select count(*), count(distinct Station) from SaveData"), QString("12|6"));
        QCOMPARE(psql("select count(*) from pg_indexes where tablename='savedata'"), QString("5"));
        QCOMPARE(psql("select count(*) from Stations"), QString("6"));
        // Once made, a station that may not create tables still uses it.
        PgConnection conn = connect();
        SPgError error;
        QVERIFY(CreateServerTable(conn.get(), &error));
    }

    // The server searches as the local file does: the same rows for the same
    // keyword, and what SQLite's LIKE does with case, wildcards and backslashes.
    void searchKeepsTheLocalSemantics_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QStringList>("expected");
        const QString y0 = QStringLiteral("2024-01-01"), y1 = QStringLiteral("2024-12-31");
        QTest::newRow("whole year") << y0 << y1 << ""
                                    << "south" << QStringList{"a", "b", "c", "f", "g", "h", "i", "j", "d"};
        QTest::newRow("single day") << "2024-03-05"
                                    << "2024-03-05"
                                    << ""
                                    << "south" << QStringList{"b", "c"};
        QTest::newRow("from after to") << "2024-03-06"
                                       << "2024-03-05"
                                       << ""
                                       << "south" << QStringList{};
        QTest::newRow("time text") << y0 << y1 << "12:30"
                                   << "south" << QStringList{"c"};
        QTest::newRow("month") << y0 << y1 << "2024-03"
                               << "south" << QStringList{"b", "c"};
        QTest::newRow("ASCII letters in any case") << y0 << y1 << "APPLE"
                                                   << "south" << QStringList{"a", "d"};
        QTest::newRow("accented small") << y0 << y1 << "école"
                                        << "south" << QStringList{"g"};
        QTest::newRow("accented capital") << y0 << y1 << "ÉCOLE"
                                          << "south" << QStringList{"f"};
        QTest::newRow("the ASCII part") << y0 << y1 << "cole"
                                        << "south" << QStringList{"f", "g"};
        QTest::newRow("never the line values") << y0 << y1 << "secret"
                                               << "south" << QStringList{};
        QTest::newRow("quotes and semicolon") << y0 << y1 << "o'k; \"q\""
                                              << "south" << QStringList{"c"};
        QTest::newRow("percent alone") << y0 << y1 << "%"
                                       << "south" << QStringList{"a", "b", "c", "f", "g", "h", "i", "j", "d"};
        QTest::newRow("underscore is a wildcard") << y0 << y1 << "p_ar"
                                                  << "south" << QStringList{"b"};
        QTest::newRow("percent inside") << y0 << y1 << "50%_off"
                                        << "south" << QStringList{"h", "j"};
        QTest::newRow("backslash is text") << y0 << y1 << "C:\\pa"
                                           << "south" << QStringList{"i"};
        QTest::newRow("drop table") << y0 << y1 << "'; drop table SaveData; --"
                                    << "south" << QStringList{};
        QTest::newRow("every station") << y0 << y1 << "pear"
                                       << "" << QStringList{"b", "n1"};
        QTest::newRow("one station") << y0 << y1 << "pear"
                                     << "north" << QStringList{"n1"};
    }
    void searchKeepsTheLocalSemantics()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, keyword);
        QFETCH(QString, station);
        QFETCH(QStringList, expected);
        // Stamped in time order, so the local ID order is the time order too.
        SStation south(file(QStringLiteral("south")));
        south.add(reading("2024-01-02 08:00:00", "a", "apple"));
        south.add(reading("2024-03-05 09:00:00", "b", "pear"));
        south.add(reading("2024-03-05 12:30:00", "c", "", "o'k; \"q\""));
        south.add(reading("2024-06-01 10:00:00", "f", QString::fromUtf8("ÉCOLE")));
        south.add(reading("2024-06-01 10:00:01", "g", QString::fromUtf8("école 苹果 😀")));
        south.add(reading("2024-06-02 10:00:00", "h", "50%_off"));
        south.add(reading("2024-06-02 11:00:00", "i", "C:\\path"));
        south.add(reading("2024-06-03 10:00:00", "j", "5000_off"));
        SReading d = reading("2024-12-31 23:59:59", "d");
        d.userVar[5] = "Apple pie";
        south.add(d);
        south.add(reading("2025-01-01 00:00:00", "e", "apple"));
        SStation north(file(QStringLiteral("north")));
        north.add(reading("2024-03-05 10:00:00", "n1", "pear"));

        CServerForwarder toSouth, toNorth;
        toSouth.start(options(south.file, QStringLiteral("south")));
        toNorth.start(options(north.file, QStringLiteral("north")));
        QTRY_VERIFY_WITH_TIMEOUT(settled(toSouth) && settled(toNorth), 20000);

        PgConnection conn = connect();
        Rows onServer;
        SPgError error;
        QVERIFY2(SearchServerReadings(conn.get(), from, to, keyword, station, collect(onServer), &error),
                 qPrintable(error.message));
        QCOMPARE(firstValues(onServer), expected);
        if (station == QLatin1String("south")) {
            // Row for row, every value as the local file holds it.
            Rows local;
            QCOMPARE(SearchReadings(south.db.get(), from, to, keyword, collect(local)), 0);
            QCOMPARE(onServer, local);
        }
    }

    void stationsAndDelete()
    {
        SStation a(file(QStringLiteral("a"))), b(file(QStringLiteral("b")));
        a.addMany(3, QStringLiteral("a"));
        b.addMany(2, QStringLiteral("b"));
        CServerForwarder fa, fb;
        fa.start(options(a.file, QString::fromUtf8("站 B")));
        fb.start(options(b.file, QStringLiteral("Alpha")));
        QTRY_VERIFY_WITH_TIMEOUT(settled(fa) && settled(fb), 20000);

        PgConnection conn = connect();
        SPgError error;
        QStringList stations;
        QVERIFY(SelectServerStations(conn.get(), &stations, &error));
        QCOMPARE(stations, QStringList({"Alpha", QString::fromUtf8("站 B")}));

        // A role that may read but not delete is refused, and nothing goes.
        const QString clerk = m_database + QStringLiteral("_clerk");
        psql(QStringLiteral("create role %1 login; grant select on SaveData to %1").arg(clerk));
        const QList<qint64> ids{psql("select min(ID) from SaveData").toLongLong(),
                                psql("select max(ID) from SaveData").toLongLong()};
        PgConnection clerkConn = connect(clerk);
        qint64 deleted = -1;
        QVERIFY(!DeleteServerReadings(clerkConn.get(), ids, &deleted, &error));
        QCOMPARE(error.kind, EPgFailure::Refused);
        QVERIFY2(error.message.contains(QStringLiteral("permission denied")), qPrintable(error.message));
        QCOMPARE(psql("select count(*) from SaveData"), QString("5"));

        QVERIFY(DeleteServerReadings(conn.get(), ids, &deleted, &error));
        QCOMPARE(deleted, 2);
        QCOMPARE(psql("select count(*) from SaveData where DeletedAt is null"), QString("3"));
    }

    // Two stations logging at once: every reading on the server once, under its station.
    void twoStationsAtOnce()
    {
        constexpr int kReadings = 300;
        SStation east(file(QStringLiteral("east"))), west(file(QStringLiteral("west")));
        CServerForwarder fe, fw;
        fe.start(options(east.file, QStringLiteral("east")));
        fw.start(options(west.file, QStringLiteral("west")));
        auto log = [](SStation& station, CServerForwarder& forwarder, const QString& prefix) {
            for (int i = 1; i <= kReadings; ++i) {
                station.add(reading(QStringLiteral("2024-05-06 10:00:00"), prefix + QString::number(i)));
                forwarder.nudge(); // from this thread, as the capture side's does
            }
        };
        std::thread te(log, std::ref(east), std::ref(fe), QStringLiteral("e"));
        std::thread tw(log, std::ref(west), std::ref(fw), QStringLiteral("w"));
        te.join();
        tw.join();
        QTRY_VERIFY_WITH_TIMEOUT(settled(fe) && settled(fw), 30000);
        QCOMPARE(
            psql(
                "select Station, count(*), count(distinct LocalID), min(LocalID), max(LocalID) from SaveData "
                "group by Station order by Station"),
            QString("east|300|300|1|300\nwest|300|300|1|300"));
        // Each under its own station, with its own values.
        QCOMPARE(psql("select count(*) from SaveData where Line0Data <> left(Station, 1) || LocalID"),
                 QString("0"));
        // And with its seal: the server's copy can be held against the station's file.
        for (SStation* station : {&east, &west}) {
            CCellTable seals;
            QCOMPARE(DbGetTable(station->db.get(),
                                "select group_concat(Seal, ',') from (select Seal from SaveData order by ID)", seals),
                     0);
            QCOMPARE(seals.cell(0, 0).size(), kReadings * 65 - 1);
            QCOMPARE(psql(QString("select string_agg(Seal, ',' order by LocalID) from SaveData where Station='%1'")
                              .arg(station == &east ? "east" : "west")),
                     seals.cell(0, 0));
        }
    }

    // The server stopped while readings arrive, then started again: the backlog
    // arrives once, in order.
    void serverAwayAndBack()
    {
        SStation station(file(QStringLiteral("s")));
        CServerForwarder f;
        QSignalSpy states(&f, &CServerForwarder::stateChanged);
        f.start(options(station.file, QStringLiteral("s")));
        for (int i = 0; i < 5; ++i)
            station.add(reading(QStringLiteral("2024-05-06 10:00:00"), QStringLiteral("x")));
        f.nudge();
        QTRY_VERIFY_WITH_TIMEOUT(settled(f), 20000);

        QVERIFY(m_cluster.stopServer());
        // The idle connection's socket tells the forwarder at once.
        QTRY_COMPARE_WITH_TIMEOUT(f.state().status, SServerState::Offline, 10000);
        for (int i = 0; i < 20; ++i) {
            station.add(reading(QStringLiteral("2024-05-06 10:00:00"), QStringLiteral("y")));
            f.nudge();
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.state().waiting, 20, 10000);
        const SServerState away = f.state();
        QCOMPARE(away.status, SServerState::Offline);
        QVERIFY(away.offlineSince.isValid());
        QVERIFY(!away.error.isEmpty());

        QVERIFY(m_cluster.startServer());
        QTRY_VERIFY_WITH_TIMEOUT(settled(f), 20000);
        QString expected;
        for (int id = 1; id <= 25; ++id)
            expected += (id > 1 ? QStringLiteral(",") : QString()) + QString::number(id);
        QCOMPARE(psql("select string_agg(LocalID::text, ',' order by ID) from SaveData"), expected);
        QVERIFY(!f.state().offlineSince.isValid());
    }

    // A server that cannot be reached at the start: the readings wait, counted,
    // and the forwarder keeps trying with a growing pause.
    void unreachableAtStart()
    {
        SStation station(file(QStringLiteral("s")));
        station.addMany(3, QStringLiteral("r"));
        CServerForwarder f;
        CServerForwarder::SOptions o = options(station.file, QStringLiteral("s"));
        o.server = QStringLiteral("host=%1/nowhere port=5432 dbname=x").arg(m_dir.path());
        f.start(o);
        QTRY_COMPARE_WITH_TIMEOUT(f.state().status, SServerState::Offline, 10000);
        QCOMPARE(f.state().waiting, 3);
        QVERIFY(f.state().offlineSince.isValid());
        QTRY_VERIFY_WITH_TIMEOUT(f.attempts() >= 3, 10000);
    }

    // Killed in the middle of a batch, or right after the server committed one
    // (before the forwarder did anything else), and started again: no reading
    // twice, none lost.
    void killedAndStartedAgain_data()
    {
        QTest::addColumn<qint64>("killAt");
        QTest::newRow("in the middle of a batch") << qint64(0);
        QTest::newRow("right after the server's commit") << qint64(2000);
    }
    void killedAndStartedAgain()
    {
        QFETCH(qint64, killAt);
        constexpr int kReadings = 20000;
        SStation station(file(QStringLiteral("s")));
        station.addMany(kReadings, QStringLiteral("r"));
        const CServerForwarder::SOptions o = options(station.file, QStringLiteral("s"));
        {
            PgConnection conn = connect(); // the table, so the count below can look at it from the start
            SPgError error;
            QVERIFY(CreateServerTable(conn.get(), &error));
        }
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList args{o.databaseFile, o.server, o.station, QStringLiteral("50")};
        if (killAt > 0)
            args << QString::number(killAt);
        helper.start(QStringLiteral(FORWARD_HELPER), args);
        QVERIFY(helper.waitForStarted());
        int onServer = 0;
        if (killAt == 0) {
            QTRY_VERIFY_WITH_TIMEOUT((onServer = psql("select count(*) from SaveData").toInt()) > 0, 20000);
            ::kill(static_cast<pid_t>(helper.processId()), SIGKILL);
        }
        QVERIFY(helper.waitForFinished(60000));
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
        onServer = psql("select count(*) from SaveData").toInt();
        if (killAt > 0)
            QCOMPARE(qint64(onServer), killAt); // the batch that held it was committed, nothing after it
        QVERIFY2(onServer < kReadings, "the helper ended its backlog before it could be killed");

        CServerForwarder f;
        f.start(o);
        QTRY_VERIFY_WITH_TIMEOUT(settled(f), 60000);
        QCOMPARE(psql("select count(*), count(distinct LocalID), min(LocalID), max(LocalID) from SaveData"),
                 QString("20000|20000|1|20000"));
    }

    // A second Tarelog.db under a name another file holds, its IDs partly the
    // same as the other's: nothing of it reaches the server, the message names
    // the other's host, and the real station goes on.
    void secondFileUnderATakenName()
    {
        SStation real(file(QStringLiteral("real"))), other(file(QStringLiteral("other")));
        real.addMany(5, QStringLiteral("real"));
        other.addMany(8, QStringLiteral("other"));
        CServerForwarder::SOptions ro = options(real.file, QStringLiteral("line1"));
        ro.host = QStringLiteral("pc-real");
        CServerForwarder fr;
        fr.start(ro);
        QTRY_VERIFY_WITH_TIMEOUT(settled(fr), 20000);

        CServerForwarder::SOptions oo = options(other.file, QStringLiteral("line1"));
        oo.host = QStringLiteral("pc-other");
        CServerForwarder fo;
        fo.start(oo);
        QTRY_COMPARE_WITH_TIMEOUT(fo.state().status, SServerState::Refused, 20000);
        const SServerState refused = fo.state();
        QVERIFY2(refused.error.contains(QStringLiteral("pc-real")), qPrintable(refused.error));
        QVERIFY2(refused.error.contains(QDate::currentDate().toString(Qt::ISODate)),
                 qPrintable(refused.error));
        QCOMPARE(refused.holder.file, FileIdentity(real.db.get()));
        QCOMPARE(refused.holder.host, QStringLiteral("pc-real"));
        QCOMPARE(refused.waiting, 8);
        QCOMPARE(psql("select count(*) from Stations"), QString("1"));

        real.addMany(3, QStringLiteral("later"));
        fr.nudge();
        QTRY_VERIFY_WITH_TIMEOUT(settled(fr) && fr.state().waiting == 0, 20000);
        QCOMPARE(
            psql("select string_agg(Line0Data, ',' order by LocalID), count(distinct FileID), min(Station), "
                 "max(Station) from SaveData"),
            QString("real1,real2,real3,real4,real5,later1,later2,later3|1|line1|line1"));
        QCOMPARE(fo.attempts(), 1); // a refusal is not tried again at once
    }

    // A new station name, a new host name (which is the default name), or the
    // connection string written another way: the server knows the file, nothing
    // goes twice, and the next readings carry the name now given.
    void nothingSentTwice_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("serverSuffix");
        QTest::newRow("station renamed") << "south"
                                         << "pc-1"
                                         << "";
        QTest::newRow("new host name") << "pc-2"
                                       << "pc-2"
                                       << "";
        QTest::newRow("connection string with a timeout") << "pc-1"
                                                          << "pc-1"
                                                          << " connect_timeout=5";
        QTest::newRow("same string, keywords reordered") << "pc-1"
                                                         << "pc-1"
                                                         << "@reorder";
    }
    void nothingSentTwice()
    {
        QFETCH(QString, station);
        QFETCH(QString, host);
        QFETCH(QString, serverSuffix);
        SStation s(file(QStringLiteral("s")));
        s.addMany(5, QStringLiteral("r"));
        CServerForwarder::SOptions first = options(s.file, QStringLiteral("pc-1"));
        first.host = QStringLiteral("pc-1");
        {
            CServerForwarder f;
            f.start(first);
            QTRY_VERIFY_WITH_TIMEOUT(settled(f), 20000);
        }
        s.addMany(2, QStringLiteral("n"));
        CServerForwarder::SOptions second = first;
        second.station = station;
        second.host = host;
        if (serverSuffix == QLatin1String("@reorder")) {
            QStringList words = second.server.split(QLatin1Char(' '));
            std::reverse(words.begin(), words.end());
            second.server = words.join(QLatin1Char(' '));
        } else
            second.server += serverSuffix;
        QCOMPARE(second.server != first.server, !serverSuffix.isEmpty());
        CServerForwarder f;
        f.start(second);
        QTRY_VERIFY_WITH_TIMEOUT(settled(f), 20000);
        QCOMPARE(psql("select count(*), count(distinct LocalID) from SaveData"), QString("7|7"));
        QCOMPARE(psql("select string_agg(Station, ',' order by LocalID) from SaveData"),
                 QString("pc-1,pc-1,pc-1,pc-1,pc-1,%1,%1").arg(station));
        QCOMPARE(psql("select Station, Host from Stations"), QString("%1|%2").arg(station, host));
        const bool renamed = station != QLatin1String("pc-1");
        QCOMPARE(f.state().renamedFrom, renamed ? QStringLiteral("pc-1") : QString());
        QCOMPARE(psql("select string_agg(Event || ':' || coalesce(Previous, ''), ',' order by ID) from "
                      "StationEvents"),
                 renamed ? QStringLiteral("registered:,renamed:pc-1") : QStringLiteral("registered:"));
    }

    // A new PC with a new Tarelog.db takes the place of the old one: refused
    // until the operator confirms, then its readings go on under the station's
    // name after the old one's, and the old file is the one refused.
    void replacedPc()
    {
        SStation old(file(QStringLiteral("old"))), fresh(file(QStringLiteral("new")));
        old.addMany(3, QStringLiteral("old"));
        CServerForwarder::SOptions oo = options(old.file, QStringLiteral("north"));
        oo.host = QStringLiteral("old-pc");
        {
            CServerForwarder f;
            f.start(oo);
            QTRY_VERIFY_WITH_TIMEOUT(settled(f), 20000);
        }
        fresh.addMany(2, QStringLiteral("new"));
        CServerForwarder::SOptions no = options(fresh.file, QStringLiteral("north"));
        no.host = QStringLiteral("new-pc");
        QUuid holder;
        {
            CServerForwarder f;
            f.start(no);
            QTRY_COMPARE_WITH_TIMEOUT(f.state().status, SServerState::Refused, 20000);
            holder = f.state().holder.file;
            QCOMPARE(holder, FileIdentity(old.db.get()));
        }
        QCOMPARE(psql("select count(*) from SaveData"), QString("3"));

        no.takeOverFrom = holder;
        CServerForwarder f;
        f.start(no);
        QTRY_VERIFY_WITH_TIMEOUT(settled(f), 20000);
        fresh.addMany(1, QStringLiteral("next"));
        f.nudge();
        QTRY_COMPARE_WITH_TIMEOUT(psql("select count(*) from SaveData"), QString("6"), 20000);
        QCOMPARE(psql("select string_agg(Station || ':' || Line0Data, ',' order by ID) from SaveData"),
                 QString("north:old1,north:old2,north:old3,north:new1,north:new2,north:next1"));
        QCOMPARE(psql("select Event, Previous, Host from StationEvents where Event='replaced'"),
                 QString("replaced|%1|new-pc").arg(holder.toString(QUuid::WithoutBraces)));

        CServerForwarder again;
        again.start(oo);
        QTRY_COMPARE_WITH_TIMEOUT(again.state().status, SServerState::Refused, 20000);
        QVERIFY2(again.state().error.contains(QStringLiteral("new-pc")), qPrintable(again.state().error));
    }

    // A reading deleted on the server stays deleted, whatever is sent again, and
    // the station that weighed it notes it.
    void deletedStaysDeleted()
    {
        SStation s(file(QStringLiteral("s")));
        s.addMany(5, QStringLiteral("r"));
        const CServerForwarder::SOptions o = options(s.file, QStringLiteral("s"));
        CServerForwarder f;
        f.start(o);
        QTRY_VERIFY_WITH_TIMEOUT(settled(f), 20000);

        PgConnection conn = connect();
        SPgError error;
        qint64 deleted = 0;
        const QList<qint64> ids{psql("select ID from SaveData where LocalID=2").toLongLong(),
                                psql("select ID from SaveData where LocalID=4").toLongLong()};
        QVERIFY(DeleteServerReadings(conn.get(), ids, &deleted, &error));
        QCOMPARE(deleted, 2);

        // Sent again, as after an answer that was lost: taken, and left deleted.
        CCellTable rows;
        QCOMPARE(SelectReadingsToForward(s.db.get(), 0, 100, rows), 0);
        SServerBatch batch;
        batch.file = FileIdentity(s.db.get());
        SBatchResult result;
        QVERIFY2(SendServerBatch(conn.get(), batch, rows, &result, &error), qPrintable(error.message));
        QCOMPARE(result.taken.size(), 5);
        QCOMPARE(psql("select string_agg(LocalID || ':' || coalesce(Line0Data, '-'), ',' order by LocalID), "
                      "count(DeletedAt) from SaveData"),
                 QString("1:r1,2:-,3:r3,4:-,5:r5|2"));
        Rows found;
        QVERIFY(SearchServerReadings(conn.get(), "2024-05-06", "2024-05-06", {}, {}, collect(found), &error));
        QCOMPARE(firstValues(found), QStringList({"r1", "r3", "r5"}));

        // The station's file learns of it at the forwarder's next look.
        const auto noted = [&] {
            CCellTable cells;
            int n = 0;
            DbGetTable(s.db.get(),
                       QStringLiteral("select group_concat(LocalID) from ServerNotes where Kind=2"), cells,
                       &n);
            return cells.at(1);
        };
        QTRY_COMPARE_WITH_TIMEOUT(noted(), QStringLiteral("2,4"), 20000);
    }

    // A reading the server cannot take is set aside with the server's reason;
    // the others arrive in order, and it is tried again at the next start.
    void readingSetAside_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("constraint");
        QTest::addColumn<QString>("reason");
        QTest::newRow("Chinese text in a LATIN1 database") << "LATIN1"
                                                           << ""
                                                           << "LATIN1";
        QTest::newRow("a check an administrator added")
            << "UTF8"
            << "alter table SaveData add constraint no_bad check (Line0Data <> 'bad')"
            << "no_bad";
    }
    void readingSetAside()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, constraint);
        QFETCH(QString, reason);
        bool ok = false;
        m_database += QStringLiteral("_") + encoding.toLower();
        m_cluster.psql(QStringLiteral("create database %1 encoding '%2' lc_collate 'C' lc_ctype 'C' template "
                                      "template0")
                           .arg(m_database, encoding),
                       &ok);
        QVERIFY(ok);
        {
            PgConnection conn = connect();
            SPgError error;
            QVERIFY(CreateServerTable(conn.get(), &error));
        }
        if (!constraint.isEmpty())
            psql(constraint);
        const QString bad =
            encoding == QLatin1String("LATIN1") ? QString::fromUtf8("中文") : QStringLiteral("bad");
        SStation s(file(QStringLiteral("s")));
        s.add(reading("2024-05-06 10:00:00", "a1"));
        s.add(reading("2024-05-06 10:00:01", bad));
        s.add(reading("2024-05-06 10:00:02", QString::fromUtf8("café")));
        const CServerForwarder::SOptions o = options(s.file, QStringLiteral("s"));
        {
            CServerForwarder f;
            f.start(o);
            QTRY_VERIFY_WITH_TIMEOUT(settled(f), 20000);
            s.add(reading("2024-05-06 10:00:03", "a4"));
            f.nudge();
            QTRY_VERIFY_WITH_TIMEOUT(settled(f) && psql("select count(*) from SaveData") == "3", 20000);
            QCOMPARE(f.state().setAside, 1);
            QVERIFY2(f.state().setAsideReason.contains(reason), qPrintable(f.state().setAsideReason));
            QCOMPARE(
                psql("set client_encoding='UTF8'; select string_agg(LocalID || ':' || Line0Data, ',' order "
                     "by LocalID) from SaveData"),
                QString::fromUtf8("1:a1,3:café,4:a4"));
        }
        // Still refused at the next start; taken once the server's side is mended.
        CServerForwarder again;
        again.start(o);
        QTRY_VERIFY_WITH_TIMEOUT(settled(again), 20000);
        QCOMPARE(again.state().setAside, 1);
        again.stop();
        if (constraint.isEmpty())
            return;
        psql(QStringLiteral("alter table SaveData drop constraint no_bad"));
        again.start(o);
        QTRY_VERIFY_WITH_TIMEOUT(settled(again) && again.state().setAside == 0, 20000);
        QCOMPARE(psql("select string_agg(LocalID || ':' || Line0Data, ',' order by ID) from SaveData"),
                 QString::fromUtf8("1:a1,3:café,4:a4,2:bad"));
    }

    // A server table of the version that keyed readings by station name: it is
    // brought up to date, and its rows become the file's that sent them (nothing
    // twice), but not another file's under the same name (nothing lost).
    void tableOfAnEarlierVersion_data()
    {
        QTest::addColumn<bool>("sameFile");
        QTest::newRow("the file that sent them") << true;
        QTest::newRow("another file under the name") << false;
    }
    void tableOfAnEarlierVersion()
    {
        QFETCH(bool, sameFile);
        psql("CREATE TABLE SaveData(ID bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,Station text NOT NULL,"
             "LocalID bigint NOT NULL,AddTime text COLLATE \"C\" NOT NULL,Line0Data text,Line1Data text,"
             "Line2Data text,Line3Data text,Line4Data text,Line5Data text,Line6Data text,Line7Data text,"
             "Line8Data text,Line9Data text,UserVar1 text,UserVar2 text,UserVar3 text,UserVar4 text,"
             "UserVar5 text,remark text,UNIQUE (Station, LocalID));"
             "CREATE INDEX SaveData_AddTime ON SaveData(AddTime);"
             "CREATE INDEX SaveData_Station_AddTime ON SaveData(Station, AddTime)");
        SStation s(file(QStringLiteral("s")));
        s.addMany(3, QStringLiteral("r"));
        psql(QStringLiteral(
                 "insert into SaveData(Station,LocalID,AddTime,Line0Data,Line1Data) select 'north', g, "
                 "'2024-05-06 10:00:00', '%1' || g, 'secret' from generate_series(1, 3) g")
                 .arg(sameFile ? QStringLiteral("r") : QStringLiteral("other")));
        s.addMany(2, QStringLiteral("n"));
        CServerForwarder f;
        f.start(options(s.file, QStringLiteral("north")));
        QTRY_VERIFY_WITH_TIMEOUT(settled(f), 20000);
        QCOMPARE(psql("select count(*) from pg_constraint where conname='savedata_station_localid_key'"),
                 QString("0"));
        if (sameFile) {
            QCOMPARE(psql("select string_agg(Line0Data, ',' order by LocalID), count(distinct FileID), "
                          "count(*) filter (where FileID is null) from SaveData"),
                     QString("r1,r2,r3,n1,n2|1|0"));
        } else {
            QCOMPARE(
                psql("select string_agg(Line0Data, ',' order by ID), count(*) filter (where FileID is null) "
                     "from SaveData"),
                QString("other1,other2,other3,r1,r2,r3,n1,n2|3"));
        }
    }

    // Stations in different time zones: the server orders their readings as they
    // were weighed, and keeps each one's offset and when it arrived.
    void stationsInOtherZones()
    {
        SStation east(file(QStringLiteral("east"))), west(file(QStringLiteral("west")));
        east.add(reading("2024-05-06 20:00:00", "shanghai 12:00 UTC"));
        west.add(reading("2024-05-06 09:00:00", "new york 13:00 UTC"));
        west.add(reading("2024-05-06 07:30:00", "new york 11:30 UTC"));
        CServerForwarder::SOptions eo = options(east.file, QStringLiteral("east"));
        eo.zone = QTimeZone("Asia/Shanghai");
        CServerForwarder::SOptions wo = options(west.file, QStringLiteral("west"));
        wo.zone = QTimeZone("America/New_York");
        QVERIFY(eo.zone.isValid() && wo.zone.isValid());
        CServerForwarder fe, fw;
        fe.start(eo);
        fw.start(wo);
        QTRY_VERIFY_WITH_TIMEOUT(settled(fe) && settled(fw), 20000);
        PgConnection conn = connect();
        Rows found;
        SPgError error;
        QVERIFY(SearchServerReadings(conn.get(), "2024-05-06", "2024-05-06", {}, {}, collect(found), &error));
        QCOMPARE(firstValues(found),
                 QStringList({"new york 11:30 UTC", "shanghai 12:00 UTC", "new york 13:00 UTC"}));
        QCOMPARE(psql("select string_agg(UtcOffset::text, ',' order by WeighedAt) from SaveData"),
                 QString("-14400,28800,-14400"));
        QCOMPARE(psql("select count(*) from SaveData where ReceivedAt > now() - interval '5 minutes'"),
                 QString("3"));
    }

    // A role that may not insert: the refusal is shown and not tried again at every reading.
    void refusalIsNotRetriedAtEveryReading()
    {
        {
            PgConnection conn = connect();
            SPgError error;
            QVERIFY(CreateServerTable(conn.get(), &error));
        }
        const QString reader = m_database + QStringLiteral("_reader");
        psql(QStringLiteral("create role %1 login; grant select on SaveData to %1").arg(reader));
        SStation station(file(QStringLiteral("s")));
        station.add(reading(QStringLiteral("2024-05-06 10:00:00"), QStringLiteral("r")));
        CServerForwarder f;
        f.start(options(station.file, QStringLiteral("s"), reader));
        QTRY_COMPARE_WITH_TIMEOUT(f.state().status, SServerState::Refused, 20000);
        QVERIFY2(f.state().error.contains(QStringLiteral("permission denied")), qPrintable(f.state().error));
        for (int i = 0; i < 20; ++i) {
            station.add(reading(QStringLiteral("2024-05-06 10:00:00"), QStringLiteral("r")));
            f.nudge();
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.state().waiting, 21, 10000);
        QCOMPARE(f.attempts(), 1);
        QCOMPARE(f.state().status, SServerState::Refused);
        QCOMPARE(psql("select count(*) from SaveData"), QString("0"));
    }
};

QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
