// SPDX-License-Identifier: GPL-3.0-or-later
// What the seals cost: a reading stored sealed against the same insert without
// its seal (each in its own synced transaction, as the committer stores them,
// and many in one transaction, the bare work of the seal); sealing a file of
// older readings on its first open; checking a whole file.
//
//   bench_integrity [READINGS] [INSERTS]     (defaults 1000000 and 500)
//
// Prints "BENCH key value" lines for bench/run_all.sh.
#include "BenchUtil.h"

#include "integrity/IntegrityCheck.h"
#include "store/Readings.h"
#include "store/Seals.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using bench::Clock;

SReading sample(int i)
{
    SReading r;
    r.addTime = QStringLiteral("2024-05-06 10:%1:%2").arg(i / 60 % 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0'));
    r.lineValue[0] = QStringLiteral("2024-05-06");
    r.lineValue[1] = QStringLiteral("10:00:00");
    r.lineValue[2] = QString::number(1000 + i % 997) + QStringLiteral(".5 kg");
    r.lineValue[3] = QStringLiteral("12.0 kg");
    r.lineValue[4] = QString::number(988 + i % 997) + QStringLiteral(".5 kg");
    r.userVar[1] = QStringLiteral("batch %1").arg(i / 100);
    r.userVar[2] = QStringLiteral("operator");
    return r;
}

// The insert the program made before seals: the row alone.
int insertUnsealed(CDbConnection* db, const SReading& r)
{
    DbParams params{r.addTime};
    for (const QString& v : r.lineValue)
        params << v;
    params << QString();
    for (int k = 1; k <= 5; ++k)
        params << r.userVar[static_cast<size_t>(k)];
    params << r.remark;
    return DbExec(QStringLiteral("insert into SaveData(AddTime,Line0Data,Line1Data,Line2Data,Line3Data,"
                                 "Line4Data,Line5Data,Line6Data,Line7Data,Line8Data,Line9Data,UserVar1,"
                                 "UserVar2,UserVar3,UserVar4,UserVar5,remark) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
                                 "?,?,?)"),
                  db, params);
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Per insert, microseconds: p50 and p99 of `count` inserts, each its own transaction.
void perInsert(const QString& folder, int count)
{
    for (const bool sealed : {false, true}) {
        const QString file = folder + (sealed ? "/sealed.db" : "/plain.db");
        DbConnection db = DbOpen(file);
        CreateReadingsTable(db.get());
        InsertReading(db.get(), sample(0)); // the file sealed (or not) before timing
        std::vector<double> times;
        times.reserve(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i) {
            const auto start = Clock::now();
            const int rc = sealed ? InsertReading(db.get(), sample(i)) : insertUnsealed(db.get(), sample(i));
            times.push_back(ms(Clock::now() - start) * 1000.0);
            if (rc != 0) {
                std::fprintf(stderr, "insert failed: %d\n", rc);
                return;
            }
        }
        const char* name = sealed ? "sealed" : "unsealed";
        std::printf("insert, %s, own synced transaction: p50 %.0f us, p99 %.0f us\n", name,
                    bench::percentile(times, 50), bench::percentile(times, 99));
        std::printf("BENCH insert_%s_p50_us %.0f\nBENCH insert_%s_p99_us %.0f\n", name, bench::percentile(times, 50),
                    name, bench::percentile(times, 99));
        // The work of the seal alone: many inserts in one transaction, no sync between.
        constexpr int kBulk = 20000;
        DbExec(QStringLiteral("BEGIN"), db.get());
        const auto start = Clock::now();
        for (int i = 0; i < kBulk; ++i)
            sealed ? InsertReading(db.get(), sample(i)) : insertUnsealed(db.get(), sample(i));
        const double each = ms(Clock::now() - start) * 1000.0 / kBulk;
        DbExec(QStringLiteral("COMMIT"), db.get());
        std::printf("insert, %s, %d in one transaction: %.1f us each\n", name, kBulk, each);
        std::printf("BENCH insert_%s_bulk_us %.1f\n", name, each);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int readings = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int inserts = argc > 2 ? std::atoi(argv[2]) : 500;
    QTemporaryDir dir;
    perInsert(dir.path(), inserts);

    // An older file: the readings stored without seals, as the program before seals stored them.
    const QString file = dir.filePath("older.db");
    {
        DbConnection db = DbOpen(file);
        DbExec(QStringLiteral("CREATE TABLE SaveData(ID INTEGER PRIMARY KEY autoincrement,AddTime DATETIME,"
                              "Line0Data VARCHAR(30),Line1Data VARCHAR(30),Line2Data VARCHAR(30),"
                              "Line3Data VARCHAR(30),Line4Data VARCHAR(30),Line5Data VARCHAR(30),"
                              "Line6Data VARCHAR(30),Line7Data VARCHAR(30),Line8Data VARCHAR(30),"
                              "Line9Data VARCHAR(30),UserVar1 TEXT,UserVar2 TEXT,UserVar3 TEXT,UserVar4 TEXT,"
                              "UserVar5 TEXT,remark TEXT)"),
               db.get());
        DbExec(QStringLiteral("BEGIN"), db.get());
        for (int i = 0; i < readings; ++i)
            insertUnsealed(db.get(), sample(i));
        DbExec(QStringLiteral("COMMIT"), db.get());
        CreateReadingsTable(db.get());
    }
    {
        DbConnection db = DbOpen(file);
        int reports = 0;
        const double cpu = bench::cpuSeconds();
        const auto start = Clock::now();
        qint64 sealed = 0;
        const int rc = SealOlderReadings(db.get(), [&](qint64, qint64) { ++reports; }, &sealed);
        const double wall = ms(Clock::now() - start) / 1000.0;
        std::printf("sealing %lld older readings on first open: %.2f s (CPU %.2f s), %d progress reports, rc %d\n",
                    static_cast<long long>(sealed), wall, bench::cpuSeconds() - cpu, reports, rc);
        std::printf("BENCH seal_older_s %.2f\nBENCH seal_older_cpu_s %.2f\n", wall, bench::cpuSeconds() - cpu);
    }
    {
        DbConnection db = DbOpenReadOnly(file);
        const double cpu = bench::cpuSeconds();
        const auto start = Clock::now();
        const SIntegrityReport report = CheckIntegrity(db.get());
        const double wall = ms(Clock::now() - start) / 1000.0;
        std::printf("verify over %lld readings: %.2f s (CPU %.2f s): %s\n", static_cast<long long>(report.readings),
                    wall, bench::cpuSeconds() - cpu, qPrintable(IntegritySummary(report)));
        std::printf("BENCH verify_s %.2f\nBENCH verify_cpu_s %.2f\n", wall, bench::cpuSeconds() - cpu);
        if (!report.intact())
            return 1;
    }
    return 0;
}
