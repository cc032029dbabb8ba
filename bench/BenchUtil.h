// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

// Small helpers the benchmarks share: process CPU time, resident memory, the
// load of the machine, percentiles, and the "BENCH key value" lines that
// bench/run_all.sh collects into its table.

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <pty.h>
#include <sys/resource.h>
#include <termios.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double seconds(const rusage& u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// User + system time of every thread of the process so far.
inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return seconds(u);
}

// User + system time of the waited-for child processes so far.
inline double childCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return seconds(u);
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when unknown.
inline long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

inline double residentMiB()
{
    return double(statusKiB("VmRSS")) / 1024.0;
}

// The one-minute load average, -1 when unknown.
inline double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p / 100.0 * double(v.size() - 1) + 0.5));
    return v[i];
}

inline double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A figure for the summary table.
inline void figure(const char* key, double value)
{
    std::printf("BENCH %s %.10g\n", key, value);
    std::fflush(stdout);
}

// Wall and CPU time of a step; on a busy machine the CPU time is the better
// measure of the work done.
class CStep
{
public:
    CStep() { restart(); }
    void restart()
    {
        m_wall = Clock::now();
        m_cpu = cpuSeconds();
    }
    double wall() const { return std::chrono::duration<double>(Clock::now() - m_wall).count(); }
    double cpu() const { return cpuSeconds() - m_cpu; }
    // Prints the step and, with a key, its figures key_wall_s and key_cpu_s.
    void report(const char* step, const char* key = nullptr) const
    {
        const double w = wall();
        const double c = cpu();
        std::printf("%-34s wall %7.3f s  cpu %7.3f s   VmRSS %7.1f MB\n", step, w, c, residentMiB());
        if (key) {
            char name[96];
            std::snprintf(name, sizeof name, "%s_wall_s", key);
            figure(name, w);
            std::snprintf(name, sizeof name, "%s_cpu_s", key);
            figure(name, c);
        }
        std::fflush(stdout);
    }

private:
    Clock::time_point m_wall;
    double m_cpu = 0;
};

// The longest time the thread it lives on went without running its event loop:
// a timer ticks every millisecond, and the longest gap between two ticks (less
// the millisecond) is how long the window could not answer the operator.
class CStallWatch : public QObject
{
public:
    CStallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const auto now = Clock::now();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = {};
        m_last = Clock::now();
        m_timer.start(1);
    }
    // Longest stall in ms since start().
    double stop()
    {
        m_timer.stop();
        m_longest = std::max(m_longest, Clock::now() - m_last);
        return std::max(0.0, millis(m_longest) - 1.0);
    }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    Clock::duration m_longest{};
};

} // namespace bench

// A pseudo-terminal whose far end (master) is raw, as the scale's side of the line.
// Fills master, slave and the slave's path; false with a message when none can be had.
inline bool openRawPty(int& master, int& slave, char (&name)[256])
{
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return false;
    }
    termios t{};
    tcgetattr(master, &t);
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);
    return true;
}
