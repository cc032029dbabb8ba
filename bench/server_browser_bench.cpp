// SPDX-License-Identifier: GPL-3.0-or-later
// The records browser looking at the server: "All stations" over many readings.
//   bench_server_browser [ROWS]      (default 1,000,000)
// 1. Starts a throw-away cluster and fills the server's SaveData with ROWS
//    readings of eight stations, stamped evenly from 1 January of this year to now
//    (the browser's opening range), nine slots and three operator parameters set.
// 2. The store alone: the browser's server search with every row read and dropped.
// 3. psql running the same statement (its parameters written in), output to
//    /dev/null: the floor of the cost.
// 4. The records browser (13 columns and the station) switched from this
//    station's empty file to "All stations": the first rows on screen, all rows,
//    the longest stall of the window's thread, and its resident memory.

#include "BenchUtil.h"

#include "../tests/store/PgTestCluster.h"

#include "controls/MFCListCtrlEx.h"
#include "records/ShowAllDataDlg.h"
#include "store/Readings.h"
#include "store/ServerReadings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>

using namespace bench;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;

    CPgTestCluster cluster;
    QString error;
    if (!cluster.start(&error)) {
        std::fprintf(stderr, "cluster: %s\n", qPrintable(error));
        return 1;
    }
    const QString server = cluster.conninfo();
    {
        SPgError e;
        PgConnection conn = PgConnect(server, &e);
        if (!conn || !CreateServerTable(conn.get(), &e)) {
            std::fprintf(stderr, "server table: %s\n", qPrintable(e.message));
            return 1;
        }
    }
    const QDate today = QDate::currentDate();
    const QDateTime first(QDate(today.year(), 1, 1), QTime(0, 0));
    const qint64 span = first.secsTo(QDateTime::currentDateTime());
    CStep load;
    bool ok = false;
    cluster.psql(
        QStringLiteral(
            "insert into SaveData(FileID,Station,LocalID,AddTime,Line0Data,Line1Data,Line2Data,Line3Data,"
            "Line4Data,Line5Data,Line6Data,Line7Data,Line8Data,Line9Data,UserVar1,UserVar2,"
            "UserVar3,UserVar4,UserVar5,remark,UtcOffset,WeighedAt) "
            "select ('00000000-0000-0000-0000-' || lpad((g % 8)::text, 12, '0'))::uuid, 'station-' || (g % "
            "8), "
            "g / 8 + 1, to_char(t, 'YYYY-MM-DD HH24:MI:SS'), "
            "'Goods ' || (g % 997), 'No.' || g, (g % 5000) / 100.0, '0.50', (g % 5000) / 100.0 - 0.5, "
            "'kg', 'A' || (g % 13), 'B' || (g % 17), 'C' || (g % 19), '', "
            "'Batch ' || (g % 101), 'Operator ' || (g % 7), 'Line ' || (g % 3), '', '', '', "
            // the eight stations four hours either side of UTC, each stamping its own local time
            "((g % 8) - 4) * 3600, (t - make_interval(secs => ((g % 8) - 4) * 3600)) at time zone 'UTC' "
            "from (select g, timestamp '%1' + make_interval(secs => (g::float8 * %2 / %3)) as t "
            "from generate_series(0, %3 - 1) g) s")
            .arg(first.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .arg(span)
            .arg(rows),
        &ok);
    if (!ok)
        return 1;
    cluster.psql(QStringLiteral("vacuum analyze SaveData"));
    load.report("fill the server");
    std::printf("server: %s readings of %s stations\n",
                qPrintable(cluster.psql(QStringLiteral("select count(*) from SaveData"))),
                qPrintable(cluster.psql(QStringLiteral("select count(distinct Station) from SaveData"))));

    const QString from = formatDate(first.date());
    const QString to = formatDate(today);

    // The store alone, rows read and dropped.
    {
        SPgError e;
        PgConnection conn = PgConnect(server, &e);
        qint64 seen = 0;
        CStep step;
        SearchServerReadings(
            conn.get(), from, to, QString(), QString(),
            [&](const std::vector<QByteArrayView>&) {
                ++seen;
                return true;
            },
            &e);
        step.report("store alone: server search", "server_store_search");
        std::printf("  %lld rows\n", static_cast<long long>(seen));
    }

    // psql, the same statement with its parameters written in.
    PgParams params;
    QByteArray sql = ServerSearchStatement(from, to, QString(), QString(), &params);
    for (size_t i = params.size(); i >= 1; --i)
        sql.replace("$" + QByteArray::number(qulonglong(i)), "'" + params[i - 1] + "'");
    std::printf("statement: %s\n", sql.constData());
    double psqlWall = 0;
    {
        const double childCpu = childCpuSeconds();
        CStep step;
        QProcess psql;
        psql.setStandardOutputFile(QProcess::nullDevice());
        psql.start(cluster.psqlPath(),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                    QStringLiteral("-d"), server, QStringLiteral("-c"), QString::fromUtf8(sql)});
        psql.waitForFinished(-1);
        const double wall = psqlWall = step.wall();
        std::printf("%-34s wall %7.3f s  cpu %7.3f s (psql's own)\n", "psql: the same statement", wall,
                    childCpuSeconds() - childCpu);
        figure("psql_wall_s", wall);
        figure("psql_cpu_s", childCpuSeconds() - childCpu);
    }

    // The browser.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    SLineLayout layout;
    layout.dataLines = kSlotCount;
    for (int k = 0; k < kSlotCount; ++k)
        layout.lineName[k] = QStringLiteral("Slot %1").arg(k);
    layout.userName = {QStringLiteral("Batch"), QStringLiteral("Operator"), QStringLiteral("Line")};
    CShowAllDataDlg browser(layout, 1033, nullptr, nullptr, server);
    browser.show();
    {
        QEventLoop loop;
        QObject::connect(&browser, &CShowAllDataDlg::searchFinished, &loop, &QEventLoop::quit);
        if (browser.isBusy())
            loop.exec(); // this station's empty file
    }
    Clock::time_point firstRows{};
    QObject::connect(browser.list().model(), &QAbstractItemModel::rowsInserted, &browser, [&] {
        if (firstRows == Clock::time_point())
            firstRows = Clock::now();
    });
    CStallWatch stalls;
    QEventLoop loop;
    QObject::connect(&browser, &CShowAllDataDlg::searchFinished, &loop, &QEventLoop::quit);
    CStep step;
    const auto started = Clock::now();
    stalls.start();
    browser.sourceList()->setCurrentIndex(1);
    loop.exec();
    const double stall = stalls.stop();
    const double browserWall = step.wall();
    step.report("browser: All stations, every row", "server_browser_all");
    const double firstMs = millis(firstRows - started);
    std::printf("  %d rows, %d columns; first rows on screen after %.1f ms; longest stall %.1f ms\n",
                browser.list().GetItemCount(), browser.list().GetHeaderItemCount(), firstMs, stall);
    figure("server_browser_rows", browser.list().GetItemCount());
    figure("server_browser_first_ms", firstMs);
    if (psqlWall > 0)
        figure("server_browser_vs_psql_wall", browserWall / psqlWall);
    figure("server_browser_stall_ms", stall);
    figure("server_browser_rss_mb", residentMiB());
    return browser.list().GetItemCount() == rows ? 0 : 1;
}
