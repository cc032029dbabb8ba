// SPDX-License-Identifier: GPL-3.0-or-later
// From the scale's last byte to the reading's row in the database and in the main
// window's list, through a pseudo-terminal: the reader thread's chunk, the
// decoder, the end of the burst, the insert on the capture side's thread, the
// list. Prints figures; asserts nothing.
//   bench_latency [BURSTS] [GAP_MS] [quiet|busy-window|disk-load|paced]
// (default 50 bursts, 300 ms apart, quiet). busy-window keeps the window's thread
// blocked 1.5 s out of every 2 s, as a long piece of work on it would; disk-load
// has another thread write and sync a file on the same disk the whole time;
// paced prints each ticket as a 2,400-baud line carries it, with a 60 ms pause
// after its third line, as printers that pace their lines do.
// Runs offscreen in a temporary working directory with a settings file of its own.

#include "BenchUtil.h"

#include "app/TarelogDlg.h"
#include "capture/ScaleDecoder.h"
#include "controls/MFCListCtrlEx.h"
#include "settings/SettingsStore.h"
#include "store/Readings.h"
#include "tools/ScaleSimulator.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace bench;

namespace {

// Moments of the way from the port to the list, each list in the order they happened.
struct STrace
{
    std::mutex lock;
    std::vector<Clock::time_point> written; // the burst's last byte, on the scale's side
    std::vector<Clock::time_point> chunks;  // a chunk reaches the decoder (reader thread)
    std::vector<Clock::time_point> ended;   // the burst ends (capture side)
    std::vector<Clock::time_point> stored;  // the row is in the database (capture side)
    std::vector<Clock::time_point> shown;   // the row enters the list's model
    IDecoderHost* host = nullptr;

    void mark(std::vector<Clock::time_point>& list)
    {
        const auto now = Clock::now();
        std::lock_guard guard(lock);
        list.push_back(now);
    }
    // Stands between the reader thread and the decoder to note the chunk's arrival.
    static void onChunk(void* user, const unsigned char* bytes, int count)
    {
        auto* self = static_cast<STrace*>(user);
        self->mark(self->chunks);
        OnScaleData(self->host, bytes, count);
    }
};

// For each start, the first moment of later at or after it (the list being ascending).
std::vector<double> gaps(const std::vector<Clock::time_point>& starts,
                         const std::vector<Clock::time_point>& later)
{
    std::vector<double> out;
    size_t j = 0;
    for (const auto& start : starts) {
        while (j < later.size() && later[j] < start)
            ++j;
        if (j == later.size())
            break;
        out.push_back(millis(later[j] - start));
    }
    return out;
}

// With a key, also the figures key_p50_ms and key_p99_ms.
void printGaps(const char* what, const std::vector<double>& v, const char* key = nullptr)
{
    if (v.empty())
        return;
    if (key) {
        figure((std::string(key) + "_p50_ms").c_str(), percentile(v, 50));
        figure((std::string(key) + "_p99_ms").c_str(), percentile(v, 99));
    }
    std::printf("  %-34s p50 %6.1f ms, p99 %6.1f ms, max %6.1f ms\n", what, percentile(v, 50),
                percentile(v, 99), *std::max_element(v.begin(), v.end()));
}

} // namespace

int main(int argc, char* argv[])
{
    const int bursts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int gapMs = argc > 2 ? std::max(160, std::atoi(argv[2])) : 300;
    const std::string mode = argc > 3 ? argv[3] : "quiet";

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Nothing the window reads or writes leaves the temporary directory.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    QDir::setCurrent(dir.path());
    CSettingsStore store(dir.filePath(QStringLiteral("Tarelog.ini")));

    int master = -1, slave = -1;
    char name[256] = {};
    if (!openRawPty(master, slave, name))
        return 1;

    CTarelogDlg::SOptions options;
    options.startAdvertProbe = false;
    CTarelogDlg dlg(store, options);
    dlg.show();
    QString error;
    if (!dlg.ConnectTo(QString::fromLocal8Bit(name), 9600, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", name, qPrintable(error));
        return 1;
    }

    // The printouts of a real-style ticket: STX, a header, date, time, gross, tare, net.
    CScaleSimulator scale(QStringLiteral("ticket"), true, 7);
    std::vector<QByteArray> tickets;
    for (int i = 0; i < bursts; ++i)
        tickets.push_back(scale.NextBurst());

    STrace trace;
    trace.host = &dlg;
    dlg.port().SetCallback(&STrace::onChunk, &trace);
    // Noted on the capture side's thread, as it happens.
    QObject::connect(
        &dlg.committer(), &CReadingCommitter::readingEnded, &dlg.committer(),
        [&] { trace.mark(trace.ended); }, Qt::DirectConnection);
    QObject::connect(
        &dlg.committer(), &CReadingCommitter::readingStored, &dlg.committer(),
        [&] { trace.mark(trace.stored); }, Qt::DirectConnection);
    const int rowsBefore = dlg.rowCount();

    // What else keeps the machine busy meanwhile.
    QTimer blocker;
    if (mode == "busy-window") {
        QObject::connect(&blocker, &QTimer::timeout, &app, [] { QThread::msleep(1500); });
        blocker.start(500);
    }
    std::atomic<bool> diskLoad{mode == "disk-load"};
    std::thread diskWriter([&] {
        if (!diskLoad)
            return;
        // Another program writing to the same disk: 1 MB at a time, synced.
        const QByteArray path = dir.filePath(QStringLiteral("other-work.bin")).toLocal8Bit();
        const std::string block(1 << 20, 'x');
        while (diskLoad) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            for (int i = 0; i < 16 && diskLoad && fd >= 0; ++i) {
                if (::write(fd, block.data(), block.size()) < 0)
                    break;
                ::fdatasync(fd);
            }
            if (fd >= 0)
                ::close(fd);
        }
    });

    // The moment a row enters the list's model is the moment it is there to be seen.
    QObject::connect(dlg.list().model(), &QAbstractItemModel::rowsInserted, &app, [&] {
        trace.mark(trace.shown);
        std::lock_guard guard(trace.lock);
        if (int(trace.shown.size()) == bursts)
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    // A deadline in case rows go missing.
    QTimer::singleShot(bursts * (gapMs + 500) + 5000, &app, &QCoreApplication::quit);

    // The scale: each ticket written at once (or paced), the next one a gap later.
    const bool paced = mode == "paced";
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (const QByteArray& ticket : tickets) {
            ssize_t n = 0;
            if (paced) {
                // 2,400 baud, 8N1: a byte every 4.17 ms, each at its moment on the clock.
                const auto byteTime = std::chrono::microseconds(10'000'000 / 2400);
                auto at = Clock::now();
                int lines = 0;
                for (const char c : ticket) {
                    std::this_thread::sleep_until(at);
                    n += ::write(master, &c, 1);
                    at += byteTime;
                    if (c == '\n' && ++lines == 3)
                        at += std::chrono::milliseconds(60);
                }
            } else {
                n = ::write(master, ticket.constData(), size_t(ticket.size()));
            }
            const auto lastByte = Clock::now();
            if (n != ticket.size())
                std::perror("write");
            {
                std::lock_guard guard(trace.lock);
                trace.written.push_back(lastByte);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        }
    });

    const double cpu0 = cpuSeconds();
    const auto wall0 = Clock::now();
    app.exec();
    writer.join();
    blocker.stop();
    diskLoad = false;
    diskWriter.join();
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    dlg.port().Close();
    ::close(master);
    ::close(slave);

    std::vector<double> latencies, inList;
    {
        std::lock_guard guard(trace.lock);
        for (size_t i = 0; i < std::min(trace.written.size(), trace.stored.size()); ++i)
            latencies.push_back(millis(trace.stored[i] - trace.written[i]));
        for (size_t i = 0; i < std::min(trace.written.size(), trace.shown.size()); ++i)
            inList.push_back(millis(trace.shown[i] - trace.written[i]));
    }
    const int rows = int(trace.stored.size());
    std::printf("load average %.2f\n", loadAverage());
    std::printf("mode %s; bursts %d, %d ms apart; rows stored %d, shown %d\n", mode.c_str(), bursts, gapMs,
                rows, dlg.rowCount() - rowsBefore);
    if (latencies.empty()) {
        std::fprintf(stderr, "no row was stored\n");
        return 1;
    }
    std::printf("last byte -> row in the database: p50 %.1f ms, p99 %.1f ms, min %.1f ms, max %.1f ms\n",
                percentile(latencies, 50), percentile(latencies, 99),
                *std::min_element(latencies.begin(), latencies.end()),
                *std::max_element(latencies.begin(), latencies.end()));
    printGaps("last byte -> row in the list", inList, "latency_list");
    std::printf("of which:\n");
    printGaps("last byte -> chunk delivered", gaps(trace.written, trace.chunks), "latency_chunk");
    printGaps("chunk -> burst ended", gaps(trace.chunks, trace.ended), "latency_timer");
    printGaps("burst ended -> row in the database", gaps(trace.ended, trace.stored), "latency_commit");
    std::printf("process CPU %.3f s over %.1f s of bursts\n", cpu, wall);

    // The two writes of a commit, alone, on the same disk: the stored labels of the nine
    // slots and the row in a database file of its own.
    {
        SReading reading;
        reading.addTime = formatTimestamp(QDateTime::currentDateTime());
        reading.lineValue = {" Apple", " 0012", " 12.50", " 0.50", " 12.00", "", "", "", ""};
        std::array<QString, kSlotCount> names = {"Item", "No.", "G", "T", "N", "", "", "", ""};
        DbConnection db = DbOpen(dir.filePath(QStringLiteral("alone.db")));
        CreateReadingsTable(db.get());
        std::vector<double> labels, inserts;
        for (int i = 0; i < 20; ++i) {
            names[0] = QStringLiteral("Item%1").arg(i); // a changed label, as a new printout brings
            auto t0 = Clock::now();
            SaveAutoNames(store, names);
            labels.push_back(millis(Clock::now() - t0));
            t0 = Clock::now();
            InsertReading(db.get(), reading);
            inserts.push_back(millis(Clock::now() - t0));
        }
        std::printf("alone, 20 times:\n");
        printGaps("store the slot labels", labels);
        printGaps("insert the row", inserts);
    }
    figure("latency_p50_ms", percentile(latencies, 50));
    figure("latency_p99_ms", percentile(latencies, 99));
    figure("latency_max_ms", *std::max_element(latencies.begin(), latencies.end()));
    figure("latency_rows", rows);
    figure("latency_bursts", bursts);
    return rows == bursts ? 0 : 1;
}
