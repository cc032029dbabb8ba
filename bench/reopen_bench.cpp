// SPDX-License-Identifier: GPL-3.0-or-later
// A device that went away comes back: the time from its node (here a link to a
// new pseudo-terminal, as udev makes /dev/serial/by-id/…) appearing to the port
// being open again. Prints figures; asserts nothing.
//   bench_reopen [TIMES]   (default 20)
#include "BenchUtil.h"

#include "serial/ComPort.h"
#include "serial/PortLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

using namespace bench;

namespace {

// Measures the time from a device node reappearing to the port opening it again. The node is a
// symlink to a pseudo-terminal's slave; a CComPort opens the link and reports its states to
// SStates through the callback. Each round closes the master and removes the link, waits for a
// Waiting state, makes a new pty, relinks, and takes the span from just before the link is made to
// the Connected callback's timestamp.
struct SStates
{
    std::mutex lock;
    Clock::time_point connectedAt;
    // Counts only grow; the loop compares them with a value taken before each step, so a state
    // reported earlier is never mistaken for the new one.
    std::atomic<int> connected{0};
    std::atomic<int> waiting{0};
    static void onState(void* user, EComState state)
    {
        auto* self = static_cast<SStates*>(user);
        if (state == EComState::Connected) {
            std::lock_guard guard(self->lock);
            self->connectedAt = Clock::now();
            ++self->connected;
        } else if (state == EComState::Waiting) {
            ++self->waiting;
        }
    }
};

// Polls every millisecond until done holds or the deadline passes, then checks done once more, so
// a condition met right at the deadline still counts.
bool waitFor(const std::function<bool()>& done, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!done() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // At least 1, so reopen is never empty when its percentiles and maximum are taken.
    const int times = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir dir;
    QTemporaryDir locks;
    // Port locks are kept in a directory of their own, set before any port is opened.
    CPortLock::SetDirectory(locks.path());
    const QString link = dir.filePath(QStringLiteral("scale"));
    int master = -1, slave = -1;
    char name[256] = {};
    if (!openRawPty(master, slave, name) || !QFile::link(QString::fromLocal8Bit(name), link))
        return 1;
    ::close(slave);
    SStates states;
    CComPort port;
    port.SetStateCallback(&SStates::onState, &states);
    if (!port.Open(link, 9600)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(link));
        return 1;
    }
    std::printf("load average %.2f\n", loadAverage());
    std::vector<double> reopen;
    for (int i = 0; i < times; ++i) {
        const int waitingBefore = states.waiting;
        ::close(master); // the cable is pulled
        QFile::remove(link);
        if (!waitFor([&] { return states.waiting > waitingBefore; }, 5000)) {
            std::fprintf(stderr, "the port never noticed the device going\n");
            return 1;
        }
        // The port has already seen the loss; the link then stays absent for 100 ms before a new
        // device appears.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!openRawPty(master, slave, name))
            return 1;
        ::close(slave);
        const int connectedBefore = states.connected;
        // Taken before the link exists, so the span includes creating the link itself.
        const auto back = Clock::now();
        QFile::link(QString::fromLocal8Bit(name), link); // the device is back
        if (!waitFor([&] { return states.connected > connectedBefore; }, 5000)) {
            std::fprintf(stderr, "the port did not open the device again\n");
            return 1;
        }
        // Held to the end of the round, so connectedAt is read under the same lock the callback
        // writes it with.
        std::lock_guard guard(states.lock);
        reopen.push_back(millis(states.connectedAt - back));
    }
    port.Close();
    ::close(master);
    std::printf("device back -> port open again, %d times: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", times,
                percentile(reopen, 50), percentile(reopen, 99),
                *std::max_element(reopen.begin(), reopen.end()));
    figure("reopen_p50_ms", percentile(reopen, 50));
    figure("reopen_p99_ms", percentile(reopen, 99));
    return 0;
}
