// SPDX-License-Identifier: GPL-3.0-or-later
// A scale that streams its weight, 50 samples a second, into the main window in
// stable-load mode through a pseudo-terminal: the program's CPU per second and
// its resident memory at the start and the end, and the time from the sample
// that completes the stable rule to its row in the database. Prints figures;
// asserts nothing.
//   bench_stream [RATE] [SECONDS]   (default 50 samples a second for 60 s)
#include "BenchUtil.h"

#include "app/TarelogDlg.h"
#include "capture/StableLoadDetector.h"
#include "settings/SettingsStore.h"
#include "tools/WeightStream.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <ctime>
#include <unistd.h>

using namespace bench;

namespace {

double threadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    // The rate is kept at 1 or more, so the sample period below (1'000'000 / rate microseconds)
    // never divides by zero. The run lasts at least 5 s. A non-numeric argument reads as 0 and is
    // raised to these floors.
    const int rate = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 60;
    // The offscreen platform is used unless the caller picked one. It is set before QApplication
    // exists, because the platform is chosen when QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Points the XDG configuration home into the temporary directory before QApplication is built,
    // so the run keeps clear of the user's own configuration.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    QDir::setCurrent(dir.path());
    CSettingsStore store(dir.filePath(QStringLiteral("Tarelog.ini")));
    // Stable-load mode with the "ST" and "US" markers is saved into the store before the window is
    // built from that same store.
    SCaptureSetting capture;
    capture.mode = SCaptureSetting::StableLoad;
    capture.stable.stableMarker = QStringLiteral("ST");
    capture.stable.unstableMarker = QStringLiteral("US");
    SaveCaptureSetting(store, capture);

    // A pseudo-terminal pair: the window opens the slave end by its name, and the writer thread
    // writes samples into the master end.
    int master = -1, slave = -1;
    char name[256] = {};
    if (!openRawPty(master, slave, name))
        return 1;
    CTarelogDlg::SOptions options;
    options.startAdvertProbe = false;
    CTarelogDlg dlg(store, options);
    dlg.show();
    QString error;
    if (!dlg.ConnectTo(QString::fromLocal8Bit(name), 115200, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", name, qPrintable(error));
        return 1;
    }
    std::mutex lock;
    std::vector<Clock::time_point> completing; // the sample that completed the rule, written
    std::vector<Clock::time_point> stored;     // its row in the database
    // DirectConnection stamps the moment readingStored is emitted, in whatever thread emits it,
    // not when the main loop reaches a queued call. Because another thread may run it, the lock
    // guards the vector.
    QObject::connect(
        &dlg.committer(), &CReadingCommitter::readingStored, &dlg.committer(),
        [&] {
            std::lock_guard guard(lock);
            stored.push_back(Clock::now());
        },
        Qt::DirectConnection);

    // Let the window settle, then measure. (A local loop: quitting the
    // application would close the window.)
    const auto spin = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // The window gets half a second to settle before the baseline memory and CPU figures are
    // taken.
    spin(500);
    const double rssStart = residentMiB();
    const double cpu0 = cpuSeconds();
    const auto wall0 = Clock::now();
    std::atomic<double> writerCpu{0};
    int samples = 0;
    // The writer runs its own detector with the window's stable rule, so it knows which sample
    // completes a load. It stamps that sample the moment it is written.
    std::thread writer([&] {
        const double t0 = threadCpuSeconds();
        CWeightStream stream(CWeightStream::EFormat::Marker, rate, 7);
        CStableLoadDetector detector(capture.stable);
        auto at = Clock::now();
        const auto end = at + std::chrono::seconds(seconds);
        // The schedule is absolute: `at` moves one period per sample and sleep_until waits for it,
        // so late wake-ups do not add up. At 50 a second the period is 20000 µs, which gives 3000
        // samples over 60 s.
        while (at < end) {
            std::this_thread::sleep_until(at);
            const QByteArray line = stream.next();
            if (::write(master, line.constData(), size_t(line.size())) != line.size())
                std::perror("write");
            const auto written = Clock::now();
            ++samples;
            if (detector.addLine(QString::fromLatin1(line.trimmed())).taken) {
                std::lock_guard guard(lock);
                completing.push_back(written);
            }
            at += std::chrono::microseconds(1'000'000 / rate);
        }
        writerCpu = threadCpuSeconds() - t0;
    });
    // The main thread keeps events flowing one second past the writer's span, so the window
    // handles the last samples before the join.
    spin((seconds + 1) * 1000);
    writer.join();
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    // The writer thread's own CPU is taken out of the process figure, which leaves the program's
    // share.
    const double cpu = cpuSeconds() - cpu0 - writerCpu;
    const double rssEnd = residentMiB();
    // The window's port is closed first, so it stops reading before both pseudo-terminal ends go.
    dlg.port().Close();
    ::close(master);
    ::close(slave);

    std::vector<double> latency;
    {
        std::lock_guard guard(lock);
        // The i-th completing sample is paired with the i-th stored row, in order. Only as many
        // pairs as the shorter list holds are formed.
        for (size_t i = 0; i < std::min(completing.size(), stored.size()); ++i)
            latency.push_back(millis(stored[i] - completing[i]));
    }
    std::printf("load average %.2f\n", loadAverage());
    std::printf("%d samples at %d a second over %.1f s; %zu loads completed, %zu rows stored\n", samples,
                rate, wall, completing.size(), stored.size());
    std::printf("program CPU %.1f ms per second (the writer's own %.3f s left out)\n", cpu * 1000 / wall,
                writerCpu.load());
    std::printf("resident memory %.1f MB at the start, %.1f MB at the end\n", rssStart, rssEnd);
    if (!latency.empty())
        std::printf("completing sample -> row: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                    percentile(latency, 50), percentile(latency, 99),
                    *std::max_element(latency.begin(), latency.end()));
    figure("stream_cpu_ms_per_s", cpu * 1000 / wall);
    figure("stream_rss_start_mb", rssStart);
    figure("stream_rss_end_mb", rssEnd);
    figure("stream_loads", double(completing.size()));
    figure("stream_rows", double(stored.size()));
    if (!latency.empty()) {
        figure("stream_p50_ms", percentile(latency, 50));
        figure("stream_p99_ms", percentile(latency, 99));
    }
    // The exit code is 0 only when every load the writer's detector completed produced a stored
    // row.
    return completing.size() == stored.size() ? 0 : 1;
}
