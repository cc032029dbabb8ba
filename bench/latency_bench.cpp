// From the scale's last byte to the reading's row in the main window's list,
// through a pseudo-terminal: the reader thread's chunk, the decoder, the commit
// timer, the database insert and the list. Prints figures; asserts nothing.
//   bench_latency [BURSTS] [GAP_MS]      (default 50 bursts, 300 ms apart)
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
#include <QTimer>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

using namespace bench;

namespace {

// Moments of the way from the port to the list, each list in the order they happened.
struct STrace
{
    std::mutex lock;
    std::vector<Clock::time_point> written; // the burst's last byte, on the scale's side
    std::vector<Clock::time_point> chunks;  // a chunk reaches the decoder (reader thread)
    std::vector<Clock::time_point> commits; // the commit timer fires (window's thread)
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

// Notes the commit timer's tick before the timer hands it on to the commit.
class CTickWatch : public QObject
{
public:
    CTickWatch(STrace& trace)
        : m_trace(trace)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            m_trace.mark(m_trace.commits);
        return QObject::eventFilter(watched, event);
    }

private:
    STrace& m_trace;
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
    CTickWatch tickWatch(trace);
    // Only to watch its ticks; the timer itself is left as it is.
    const_cast<QTimer&>(dlg.commitTimer()).installEventFilter(&tickWatch);
    const int rowsBefore = dlg.rowCount();

    // The moment a row enters the list's model is the moment it is there to be seen.
    QObject::connect(dlg.list().model(), &QAbstractItemModel::rowsInserted, &app, [&] {
        trace.mark(trace.shown);
        std::lock_guard guard(trace.lock);
        if (int(trace.shown.size()) == bursts)
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    // A deadline in case rows go missing.
    QTimer::singleShot(bursts * gapMs + 5000, &app, &QCoreApplication::quit);

    // The scale: each ticket written at once, the next one a gap later.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (const QByteArray& ticket : tickets) {
            const ssize_t n = ::write(master, ticket.constData(), size_t(ticket.size()));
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
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    dlg.port().Close();
    ::close(master);
    ::close(slave);

    std::vector<double> latencies;
    for (size_t i = 0; i < std::min(trace.written.size(), trace.shown.size()); ++i)
        latencies.push_back(millis(trace.shown[i] - trace.written[i]));
    const int rows = dlg.rowCount() - rowsBefore;
    std::printf("load average %.2f\n", loadAverage());
    std::printf("bursts %d, %d ms apart; rows shown %d\n", bursts, gapMs, rows);
    if (latencies.empty()) {
        std::fprintf(stderr, "no row appeared\n");
        return 1;
    }
    std::printf("last byte -> row in the list: p50 %.1f ms, p99 %.1f ms, min %.1f ms, max %.1f ms\n",
                percentile(latencies, 50), percentile(latencies, 99),
                *std::min_element(latencies.begin(), latencies.end()),
                *std::max_element(latencies.begin(), latencies.end()));
    std::printf("of which:\n");
    printGaps("last byte -> chunk delivered", gaps(trace.written, trace.chunks), "latency_chunk");
    printGaps("chunk -> commit timer fires", gaps(trace.chunks, trace.commits), "latency_timer");
    printGaps("commit timer -> row in the list", gaps(trace.commits, trace.shown), "latency_commit");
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
