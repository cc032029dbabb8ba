// SPDX-License-Identifier: GPL-3.0-or-later
// Several stations sending their readings to one PostgreSQL server.
//   bench_forward [STATIONS] [PER_SECOND] [SECONDS]       (default 8, 10, 60)
// Starts a throw-away cluster with its syncs on (as a real server runs), then
// STATIONS stations, each with a Tarelog.db of its own, a writer thread that
// stores PER_SECOND readings a second as the capture side does (one insert, one
// sync, then the forwarder's nudge) and a forwarder. For every reading: the time
// from its local insert's return to the forwarder's report that the server has
// committed it. At the end: every reading on the server once, the delays' p50,
// p99 and maximum, and the process's CPU time (forwarders and writers together).

#include "BenchUtil.h"

#include "../tests/store/PgTestCluster.h"

#include "store/Readings.h"
#include "store/ServerForwarder.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace bench;

namespace {

// One station: its file, its forwarder, and when each reading was stored and sent.
struct SStation
{
    QString file;
    CServerForwarder forwarder;
    std::mutex lock;
    std::vector<Clock::time_point> stored; // by local ID - 1
    std::vector<Clock::time_point> sent;
    qint64 sentUpTo = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int stations = argc > 1 ? std::atoi(argv[1]) : 8;
    const int perSecond = argc > 2 ? std::atoi(argv[2]) : 10;
    const int seconds = argc > 3 ? std::atoi(argv[3]) : 60;
    const int perStation = perSecond * seconds;

    CPgTestCluster cluster(true);
    QString error;
    if (!cluster.start(&error)) {
        std::fprintf(stderr, "cluster: %s\n", qPrintable(error));
        return 1;
    }
    QTemporaryDir dir;
    std::vector<std::unique_ptr<SStation>> all;
    for (int s = 0; s < stations; ++s) {
        auto station = std::make_unique<SStation>();
        station->file = dir.filePath(QStringLiteral("station%1.db").arg(s));
        DbConnection db = DbOpen(station->file);
        CreateReadingsTable(db.get());
        station->stored.resize(static_cast<size_t>(perStation));
        station->sent.resize(static_cast<size_t>(perStation));
        SStation* st = station.get();
        QObject::connect(
            &st->forwarder, &CServerForwarder::forwarded, &st->forwarder,
            [st](qint64 lastId) {
                const auto now = Clock::now();
                std::lock_guard<std::mutex> guard(st->lock);
                for (qint64 id = st->sentUpTo + 1; id <= lastId && id <= qint64(st->sent.size()); ++id)
                    st->sent[size_t(id - 1)] = now;
                st->sentUpTo = std::max(st->sentUpTo, lastId);
            },
            Qt::DirectConnection);
        CServerForwarder::SOptions o;
        o.server = cluster.conninfo();
        o.station = QStringLiteral("station-%1").arg(s);
        o.databaseFile = station->file;
        st->forwarder.start(o);
        all.push_back(std::move(station));
    }
    std::printf("%d stations x %d readings/s for %d s, server %s (syncs on)\n", stations, perSecond, seconds,
                qPrintable(cluster.socketDir()));
    std::fflush(stdout);

    const double cpu0 = cpuSeconds();
    const auto start = Clock::now();
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int s = 0; s < stations; ++s) {
        writers.emplace_back([&, s] {
            SStation& st = *all[size_t(s)];
            DbConnection db = DbOpen(st.file);
            // Stations do not start in step.
            const auto first = start + std::chrono::milliseconds(1000 * s / (stations * perSecond));
            for (int i = 0; i < perStation; ++i) {
                std::this_thread::sleep_until(first + std::chrono::microseconds(1000000LL * i / perSecond));
                SReading r;
                r.addTime = formatTimestamp(QDateTime::currentDateTime());
                r.lineValue[0] = QStringLiteral("%1").arg(i + 1);
                r.lineValue[2] = QStringLiteral("12.50");
                r.userVar[1] = QStringLiteral("Batch A-%1").arg(s);
                qint64 id = 0;
                if (InsertReading(db.get(), r, &id) != 0 || id < 1 || id > perStation) {
                    ++failures;
                    continue;
                }
                {
                    std::lock_guard<std::mutex> guard(st.lock);
                    st.stored[size_t(id - 1)] = Clock::now();
                }
                st.forwarder.nudge();
            }
        });
    }
    for (std::thread& w : writers)
        w.join();
    // Wait for the last readings to arrive (at most a minute more).
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
        bool done = true;
        for (auto& st : all) {
            std::lock_guard<std::mutex> guard(st->lock);
            done = done && st->sentUpTo >= perStation;
        }
        if (done || Clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& st : all)
        st->forwarder.stop();

    std::vector<double> delays;
    int missing = 0;
    for (auto& st : all) {
        for (int i = 0; i < perStation; ++i) {
            if (st->sent[size_t(i)] == Clock::time_point() || st->stored[size_t(i)] == Clock::time_point())
                ++missing;
            else
                delays.push_back(millis(st->sent[size_t(i)] - st->stored[size_t(i)]));
        }
    }
    const QString counts = cluster.psql(QStringLiteral(
        "select count(*), count(distinct (Station, LocalID)), count(distinct Station) from SaveData"));
    std::printf("server: %s (rows|distinct readings|stations)\n", qPrintable(counts));
    std::printf("readings: %d stored, %zu forwarded, %d missing, %d local insert failures\n",
                stations * perStation, delays.size(), missing, failures.load());
    std::printf("forward delay: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", percentile(delays, 50),
                percentile(delays, 99), percentile(delays, 100));
    std::printf("CPU %.2f s in %.1f s (writers, forwarders; the server's own not counted)\n", cpu, wall);
    figure("forward_stations", stations);
    figure("forward_readings", stations * perStation);
    figure("forward_rows_on_server", counts.section(QLatin1Char('|'), 1, 1).toDouble());
    figure("forward_p50_ms", percentile(delays, 50));
    figure("forward_p99_ms", percentile(delays, 99));
    figure("forward_max_ms", percentile(delays, 100));
    figure("forward_cpu_s", cpu);
    figure("forward_wall_s", wall);
    return missing == 0 && failures == 0 ? 0 : 1;
}
