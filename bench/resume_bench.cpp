// SPDX-License-Identifier: GPL-3.0-or-later
// A station that was offline for a day comes back.
//   bench_resume [READINGS] [BATCH]          (default 86400, the forwarder's own batch size)
// Starts a throw-away cluster with its syncs on (as a real server runs), fills a
// Tarelog.db with READINGS readings stamped one a second over a day, as the
// capture side would have stored them while the server was away, registers the
// file on the server, then starts a forwarder on it: the time from its start
// until the server holds every reading (each batch one transaction), the rate,
// and the CPU time of the forwarder's process. At the end: the server's count of
// rows and of distinct readings.

#include "BenchUtil.h"

#include "../tests/store/PgTestCluster.h"

#include "store/Readings.h"
#include "store/ServerForwarder.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace bench;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int readings = argc > 1 ? std::atoi(argv[1]) : 86400;
    CServerForwarder::SOptions options;
    if (argc > 2)
        options.batchRows = std::atoi(argv[2]);

    CPgTestCluster cluster(true);
    QString error;
    if (!cluster.start(&error)) {
        std::fprintf(stderr, "cluster: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir;
    options.databaseFile = dir.filePath(QStringLiteral("Tarelog.db"));
    options.server = cluster.conninfo();
    options.station = QStringLiteral("line-1");
    {
        DbConnection db = DbOpen(options.databaseFile);
        CreateReadingsTable(db.get());
        DbExec(QStringLiteral("BEGIN"), db.get());
        const QDateTime first(QDate(2024, 5, 6), QTime(0, 0));
        for (int i = 0; i < readings; ++i) {
            SReading r;
            r.addTime = formatTimestamp(first.addSecs(i));
            r.lineValue[0] = QStringLiteral("G: %1kg").arg(10 + (i % 500) / 100.0, 0, 'f', 2);
            r.lineValue[1] = QStringLiteral("T: 0.50kg");
            r.lineValue[2] = QStringLiteral("N: %1kg").arg(9.5 + (i % 500) / 100.0, 0, 'f', 2);
            r.userVar[1] = QStringLiteral("Batch A-%1").arg(i / 3600);
            InsertReading(db.get(), r);
        }
        DbExec(QStringLiteral("COMMIT"), db.get());
    }
    std::printf("%d readings waiting, batches of %d, server %s (syncs on)\n", readings, options.batchRows,
                qPrintable(cluster.socketDir()));
    std::fflush(stdout);

    CServerForwarder forwarder;
    std::atomic<qint64> sent{0};
    QObject::connect(
        &forwarder, &CServerForwarder::forwarded, &forwarder, [&](qint64 lastId) { sent = lastId; },
        Qt::DirectConnection);
    const double cpu0 = cpuSeconds();
    const auto start = Clock::now();
    forwarder.start(options);
    const auto deadline = start + std::chrono::minutes(20);
    while (sent.load() < readings && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds() - cpu0;
    forwarder.stop();

    const QString counts =
        cluster.psql(QStringLiteral("select count(*), count(distinct (FileID, LocalID)) from SaveData"));
    std::printf("server: %s (rows|distinct readings)\n", qPrintable(counts));
    std::printf("resume: %lld of %d readings in %.2f s, %.0f readings/s; CPU %.2f s (forwarder)\n",
                static_cast<long long>(sent.load()), readings, wall, sent.load() / wall, cpu);
    figure("resume_readings", readings);
    figure("resume_s", wall);
    figure("resume_per_s", sent.load() / wall);
    figure("resume_cpu_s", cpu);
    figure("resume_rows_on_server", counts.section(QLatin1Char('|'), 1, 1).toDouble());
    return sent.load() >= readings && counts.section(QLatin1Char('|'), 0, 0).toInt() == readings ? 0 : 1;
}
