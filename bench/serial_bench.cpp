// SPDX-License-Identifier: GPL-3.0-or-later
// What an open serial port costs: CPU while the line is silent, and the time from
// a burst's last byte to the delivery of its chunk. Prints figures; asserts nothing.
//   bench_serial [IDLE_SECONDS] [BURSTS]
#include "BenchUtil.h"
#include "serial/ComPort.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Measures two costs of a CComPort open on a pseudo-terminal. The first is this process's CPU time
// over IDLE_SECONDS of silence. The second, over BURSTS tickets each written in one call, is the
// delay from the write's return to the first data callback. The callback only timestamps arrivals
// under a mutex and wakes the main thread through a condition variable. The results are printed as
// text and as BENCH lines.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct SDelivery
{
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<Clock::time_point> times;

    // The bytes are ignored. The time is taken before locking, so waiting for the lock does not
    // inflate the figure.
    static void onData(void* user, const unsigned char*, int)
    {
        auto* self = static_cast<SDelivery*>(user);
        const auto now = Clock::now();
        std::lock_guard guard(self->lock);
        self->times.push_back(now);
        self->arrived.notify_all();
    }
};

// Nearest rank on a sorted copy with the index rounded. For example, with 50 values, p99 gives
// 0.99 × 49 + 0.5 = 49.01, so index 49, the maximum; p50 gives 25.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p / 100.0 * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace

int main(int argc, char* argv[])
{
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int bursts = argc > 2 ? std::atoi(argv[2]) : 50;

    int master = -1, slave = -1;
    char name[256] = {};
    if (!openRawPty(master, slave, name))
        return 1;
    ::close(slave);

    SDelivery delivery;
    CComPort port;
    port.SetCallback(&SDelivery::onData, &delivery);
    if (!port.Open(QString::fromLocal8Bit(name), 9600)) {
        std::fprintf(stderr, "cannot open %s\n", name);
        return 1;
    }

    // 1. A silent line.
    const double cpu0 = processCpuSeconds();
    const auto wall0 = Clock::now();
    // The main thread sleeps, so the CPU counted is mostly the port's own work on a silent line.
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double cpu = processCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    std::printf("idle: %.3f ms CPU over %.1f s of silence (%.4f %% of one core)\n", cpu * 1e3, wall,
                100.0 * cpu / wall);
    std::printf("BENCH serial_idle_cpu_ms_per_s %.6g\n", cpu * 1e3 / wall);

    // 2. Bursts: a 95-byte ticket written at once, then silence until it is delivered.
    const QByteArray ticket("\x02  SHOP 01\r\nDate: 2024-05-06\r\nTime: 10:20:30\r\n"
                            "G: 12.50kg\r\nT:  0.50kg\r\nN: 12.00kg\r\n");
    std::vector<double> latencies;
    for (int i = 0; i < bursts; ++i) {
        // Cleared before the write, so front() is this ticket's first chunk; later chunks of the
        // same ticket are not timed.
        std::unique_lock lock(delivery.lock);
        delivery.times.clear();
        lock.unlock();
        if (::write(master, ticket.constData(), size_t(ticket.size())) != ticket.size()) {
            std::perror("write");
            return 1;
        }
        const auto lastByte = Clock::now();
        lock.lock();
        // Waits up to 2 s. The predicate also covers a callback that ran before the wait began.
        if (!delivery.arrived.wait_for(lock, std::chrono::seconds(2),
                                       [&] { return !delivery.times.empty(); })) {
            std::fprintf(stderr, "burst %d not delivered\n", i);
            return 1;
        }
        latencies.push_back(
            std::chrono::duration<double, std::milli>(delivery.times.front() - lastByte).count());
        lock.unlock();
        // The pause lets any further chunks of this ticket arrive before the next round clears the
        // list.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    std::printf("last byte -> chunk delivered over %d bursts: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                bursts, percentile(latencies, 50), percentile(latencies, 99),
                *std::max_element(latencies.begin(), latencies.end()));
    std::printf("BENCH serial_chunk_p50_ms %.6g\nBENCH serial_chunk_p99_ms %.6g\n", percentile(latencies, 50),
                percentile(latencies, 99));
    port.Close();
    ::close(master);
    return 0;
}
