// SPDX-License-Identifier: GPL-3.0-or-later
// What the journal of readings not yet stored costs: an append synced to disk,
// per reading; a start that stores what an earlier run kept; and a reading's
// way from its last line to its row when the database refuses it at first (a
// file another program holds, let go at once) and it goes through the journal.
// Prints figures; asserts nothing.
//   bench_journal [APPENDS] [REPLAYED] [THROUGH]   (default 200 2000 20)
#include "BenchUtil.h"

#include "capture/ReadingCommitter.h"
#include "capture/ReadingJournal.h"
#include "capture/ScaleDecoder.h"
#include "store/Readings.h"
#include "store/StoredKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <functional>

using namespace bench;

namespace {

SReading sampleReading(int i)
{
    SReading r;
    r.time = QDateTime::currentDateTime();
    r.addTime = formatTimestamp(r.time);
    r.lineValue = {QStringLiteral(" Apple"),
                   QString::number(i),
                   QStringLiteral(" 12.50"),
                   QStringLiteral(" 0.50"),
                   QStringLiteral(" 12.00"),
                   {},
                   {},
                   {},
                   {}};
    r.userVar[1] = QStringLiteral("Lot 12");
    return r;
}

// Waits in the event loop until done() or the deadline.
bool spinUntil(const std::function<bool()>& done, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!done() && Clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int appends = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int replayed = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
    const int through = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    std::printf("load average %.2f\n", loadAverage());

    // 1. An append, synced, per reading.
    {
        const QString file = dir.filePath(QStringLiteral("append/Tarelog.db"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        CReadingJournal journal(file);
        if (!journal.open(nullptr)) {
            std::fprintf(stderr, "no journal: %s\n", qPrintable(journal.error()));
            return 1;
        }
        std::vector<double> times;
        for (int i = 0; i < appends; ++i) {
            const auto t0 = Clock::now();
            journal.append({i + 1, sampleReading(i)});
            times.push_back(millis(Clock::now() - t0));
        }
        std::printf("append and sync, %d readings: p50 %.2f ms, p99 %.2f ms\n", appends,
                    percentile(times, 50), percentile(times, 99));
        figure("journal_append_p50_ms", percentile(times, 50));
        figure("journal_append_p99_ms", percentile(times, 99));
    }

    // 2. A start that stores what the journal kept.
    {
        const QString file = dir.filePath(QStringLiteral("replay/Tarelog.db"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        {
            DbConnection db = DbOpen(file);
            CreateReadingsTable(db.get());
            CReadingJournal journal(file);
            journal.open(nullptr);
            for (int i = 0; i < replayed; ++i)
                journal.append({i + 1, sampleReading(i)});
        }
        SLineLayout layout;
        SReading reading;
        CScaleDecoder decoder(layout, reading, 1252);
        CReadingCommitter committer(decoder);
        int stored = 0;
        QObject::connect(&committer, &CReadingCommitter::readingStored, &app, [&] { ++stored; });
        CStep step;
        committer.start(DbOpen(file), file);
        spinUntil([&] { return stored == replayed; }, 600000);
        step.report("replay the journal", "journal_replay");
        std::printf("  %d readings, %.2f ms each\n", stored, step.wall() * 1000 / std::max(1, stored));
        figure("journal_replay_ms_per_reading", step.wall() * 1000 / std::max(1, stored));
        committer.stop();
    }

    // 3. Last line -> row when the file is held at the reading's end and let go
    //    as soon as the reading is in the journal. The capture side's connection
    //    gives up at once here (no busy wait), so what shows is the journal's way.
    {
        const QString file = dir.filePath(QStringLiteral("through/Tarelog.db"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        {
            DbConnection db = DbOpen(file);
            CreateReadingsTable(db.get());
            CreateStoredKeysTable(db.get());
        }
        SLineLayout layout;
        layout.lineType.fill(Text);
        SReading reading;
        CScaleDecoder decoder(layout, reading, 1252);
        CReadingCommitter committer(decoder);
        std::atomic<int> stored{0};
        Clock::time_point storedAt;
        QObject::connect(
            &committer, &CReadingCommitter::readingStored, &committer,
            [&] {
                storedAt = Clock::now();
                ++stored;
            },
            Qt::DirectConnection);
        DbConnection capture = DbOpen(file);
        sqlite3_busy_timeout(capture->handle(), 0);
        committer.start(std::move(capture), file);
        DbConnection other = DbOpen(file);
        const QString journalPath = CReadingJournal::besidePath(file);
        std::vector<double> latency;
        for (int i = 0; i < through; ++i) {
            DbExec(QStringLiteral("BEGIN EXCLUSIVE"), other.get());
            const int before = stored;
            const QByteArray line = QStringLiteral("V:%1\r\n").arg(i).toLatin1();
            const auto lastByte = Clock::now();
            decoder.feed(reinterpret_cast<const unsigned char*>(line.constData()), int(line.size()), nullptr);
            committer.lineCompleted();
            spinUntil([&] { return QFileInfo(journalPath).size() > 0; }, 10000);
            DbExec(QStringLiteral("COMMIT"), other.get());
            spinUntil([&] { return stored > before; }, 10000);
            latency.push_back(millis(storedAt - lastByte));
            spinUntil([] { return false; }, 200);
        }
        std::printf("last line -> row through the journal, %d readings: p50 %.1f ms, p99 %.1f ms "
                    "(burst end 100 ms + first retry %lld ms)\n",
                    through, percentile(latency, 50), percentile(latency, 99),
                    static_cast<long long>(CReadingCommitter::kFirstRetry.count()));
        figure("journal_through_p50_ms", percentile(latency, 50));
        figure("journal_through_p99_ms", percentile(latency, 99));
        committer.stop();
    }
    return 0;
}
