// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/ReadComThread.h"

#include "serial/DeviceWatch.h"
#include "serial/LineMonitor.h"
#include "serial/SerialException.h"
#include "serial/SerialPort.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>

#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

// What the thread shares with its owner. The thread holds a reference of its
// own, so that a thread left behind by Stop() never touches freed memory.
struct CReadComThread::SShared
{
    // The thread's own: only it touches them once it runs.
    std::unique_ptr<CSerialPort> port;
    QString reopenPath;
    SPortSettings settings;
    int stopFd = -1;      // eventfd; readable once Stop() wants the loop to end
    int writeFd = -1;     // eventfd; readable when Write() has queued bytes
    QString goneTerminal; // a pseudo-terminal that went away (/dev/pts/N), else empty
    timespec goneAt{};    // when, on the clock file times follow
    std::shared_ptr<CLineMonitor> monitor;
    std::atomic<bool> deliverLines{false};
    SLineActivity::Clock::time_point lastByte; // of any byte, on this thread

    std::mutex gate;
    std::condition_variable changed;
    bool stopRequested = false; // Stop() was called: the loop delivers what it holds and ends
    bool stopping = false;      // no callback starts once this is set
    bool inCallback = false;    // a callback is running
    bool started = false;       // the thread was started
    bool finished = false;      // the loop has returned
    EComState state = EComState::Connected;
    QString devicePath;
    ComDataCallback callback = nullptr;
    void* user = nullptr;
    ComStateCallback stateCallback = nullptr;
    void* stateUser = nullptr;
    struct SWrite
    {
        QByteArray bytes;
        std::chrono::steady_clock::time_point deadline; // dropped unless written by then
    };
    std::deque<SWrite> writes; // waiting to be written, oldest first
    int written = 0;
    int droppedWrites = 0;

    unsigned char buffer[kChunkSize] = {};

    ~SShared()
    {
        if (stopFd >= 0)
            ::close(stopFd);
        if (writeFd >= 0)
            ::close(writeFd);
    }

    // Runs call (a callback) through the gate. False when the loop must end.
    template<typename Call>
    bool throughGate(Call&& call)
    {
        std::unique_lock lock(gate);
        if (stopping)
            return false;
        inCallback = true;
        lock.unlock();
        call();
        lock.lock();
        inCallback = false;
        changed.notify_all();
        return !stopping;
    }

    // Hands count bytes of the buffer, received from firstByte on, to the
    // callback. False when the loop must end.
    bool deliver(int count, SLineActivity::Clock::time_point firstByte)
    {
        ComDataCallback cb;
        void* u;
        {
            std::lock_guard lock(gate);
            cb = callback;
            u = user;
        }
        bool go = true;
        if (cb && count > 0) {
            const SChunkTimes times{firstByte, lastByte};
            CLineMonitor::setDeliveringChunk(&times);
            go = throughGate([&] { cb(u, buffer, count); });
            CLineMonitor::setDeliveringChunk(nullptr);
        } else {
            go = isRunning();
        }
        if (monitor)
            monitor->delivered();
        return go;
    }

    // Records a new state and tells the owner. False when the loop must end.
    bool report(EComState newState)
    {
        ComStateCallback cb;
        void* u;
        {
            std::lock_guard lock(gate);
            state = newState;
            devicePath = newState == EComState::Connected ? port->DevicePath() : QString();
            cb = stateCallback;
            u = stateUser;
        }
        if (!cb)
            return isRunning();
        return throughGate([&] { cb(u, newState); });
    }

    bool isRunning()
    {
        std::lock_guard lock(gate);
        return !stopping && !stopRequested;
    }

    bool readUntilGone();
    // Reads what the device has received by now and delivers it with what is
    // held, as the loop ends on Stop(). False when a callback closed the gate.
    void drain(int portFd, int filled, SLineActivity::Clock::time_point firstByte);
    bool deviceGone();
    bool waitForDevice();
};

namespace {

using Clock = std::chrono::steady_clock;

// Above normal where the system lets us (a scale's burst should not wait for a
// busy desktop); without the privilege the thread keeps its normal priority.
void raisePriority()
{
    const id_t tid = static_cast<id_t>(::gettid());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        (void)::setpriority(PRIO_PROCESS, tid, current - 10);
}

} // namespace

CReadComThread::CReadComThread(std::unique_ptr<CSerialPort> port, const QString& reopenPath,
                               const SPortSettings& settings, std::shared_ptr<CLineMonitor> monitor)
    : m_shared(std::make_shared<SShared>())
{
    m_shared->monitor = std::move(monitor);
    m_shared->devicePath = port->DevicePath();
    m_shared->port = std::move(port);
    m_shared->reopenPath = reopenPath;
    m_shared->settings = settings;
    m_shared->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_shared->writeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_shared->stopFd < 0 || m_shared->writeFd < 0)
        CSerialException::ThrowSerialException();
}

CReadComThread::~CReadComThread()
{
    Stop(std::chrono::milliseconds(1500));
}

void CReadComThread::Start(ComDataCallback callback, void* user, ComStateCallback stateCallback,
                           void* stateUser)
{
    SetCallback(callback, user);
    SetStateCallback(stateCallback, stateUser);
    {
        std::lock_guard lock(m_shared->gate);
        m_shared->started = true;
    }
    try {
        m_thread = std::thread(&CReadComThread::run, m_shared);
    } catch (const std::system_error& e) {
        std::lock_guard lock(m_shared->gate);
        m_shared->started = false;
        CSerialException::ThrowSerialException(e.code().value());
    }
}

void CReadComThread::SetCallback(ComDataCallback callback, void* user)
{
    std::lock_guard lock(m_shared->gate);
    m_shared->callback = callback;
    m_shared->user = user;
}

void CReadComThread::SetStateCallback(ComStateCallback callback, void* user)
{
    std::lock_guard lock(m_shared->gate);
    m_shared->stateCallback = callback;
    m_shared->stateUser = user;
}

void CReadComThread::SetDeliverLines(bool lines)
{
    m_shared->deliverLines.store(lines, std::memory_order_relaxed);
}

bool CReadComThread::IsRunning() const
{
    std::lock_guard lock(m_shared->gate);
    return m_shared->started && !m_shared->finished;
}

EComState CReadComThread::State() const
{
    std::lock_guard lock(m_shared->gate);
    return m_shared->started && !m_shared->finished ? m_shared->state : EComState::Closed;
}

QString CReadComThread::DevicePath() const
{
    std::lock_guard lock(m_shared->gate);
    return m_shared->devicePath;
}

bool CReadComThread::Write(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxWriteSize)
        return false;
    {
        std::lock_guard lock(m_shared->gate);
        if (!m_shared->started || m_shared->finished || m_shared->stopping || m_shared->stopRequested ||
            m_shared->state != EComState::Connected ||
            m_shared->writes.size() >= static_cast<size_t>(kMaxQueuedWrites))
            return false;
        m_shared->writes.push_back({bytes, Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs)});
    }
    const std::uint64_t one = 1;
    while (::write(m_shared->writeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    return true;
}

int CReadComThread::WrittenCount() const
{
    std::lock_guard lock(m_shared->gate);
    return m_shared->written;
}

int CReadComThread::DroppedWriteCount() const
{
    std::lock_guard lock(m_shared->gate);
    return m_shared->droppedWrites;
}

bool CReadComThread::Stop(std::chrono::milliseconds deadline)
{
    if (!m_thread.joinable())
        return true;
    const bool fromCallback = m_thread.get_id() == std::this_thread::get_id();
    {
        std::lock_guard lock(m_shared->gate);
        m_shared->stopRequested = true;
        // From inside a callback nothing more is delivered: the caller is done with the port.
        if (fromCallback)
            m_shared->stopping = true;
    }
    const std::uint64_t one = 1;
    while (::write(m_shared->stopFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    if (fromCallback) {
        // The loop ends as soon as the callback returns.
        m_thread.detach();
        return false;
    }
    std::unique_lock lock(m_shared->gate);
    if (!m_shared->changed.wait_for(lock, deadline, [this] { return m_shared->finished; })) {
        // Only a callback that does not return keeps the loop from ending; the
        // gate keeps it from starting another one.
        m_shared->stopping = true;
        lock.unlock();
        m_thread.detach();
        return false;
    }
    lock.unlock();
    m_thread.join();
    return true;
}

// Reads and delivers until the device goes away (true) or Stop() (false), and
// writes the queued commands as the device takes them.
bool CReadComThread::SShared::readUntilGone()
{
    using std::chrono::milliseconds;
    const int portFd = port->Handle();
    pollfd fds[3] = {{portFd, POLLIN, 0}, {stopFd, POLLIN, 0}, {writeFd, POLLIN, 0}};
    int filled = 0;
    Clock::time_point firstByte; // of the chunk being collected
    SWrite out;                  // the command being written; empty when none
    qsizetype outDone = 0;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (out.bytes.isEmpty()) {
            std::lock_guard lock(gate);
            if (!writes.empty()) {
                out = std::move(writes.front());
                writes.pop_front();
                outDone = 0;
            }
        }
        int timeout = -1; // nothing to wait for: sleep until a byte, a command or the stop signal
        const auto wakeAt = [&](Clock::time_point t) {
            const auto left = std::chrono::duration_cast<milliseconds>(t - now).count();
            const int ms = left > 0 ? static_cast<int>(left) + 1 : 0;
            timeout = timeout < 0 ? ms : std::min(timeout, ms);
        };
        if (filled > 0)
            wakeAt(lastByte + milliseconds(kSilenceMs));
        fds[0].events = POLLIN;
        if (!out.bytes.isEmpty()) {
            if (outDone == 0 && now >= out.deadline) {
                // The line never fell silent long enough (or the device would not take it).
                out = SWrite();
                std::lock_guard lock(gate);
                ++droppedWrites;
                continue;
            }
            // A command starts only on a silent line, and once started goes out whole.
            const bool quiet = filled == 0 && (lastByte == Clock::time_point() ||
                                               now - lastByte >= milliseconds(kQuietBeforeWriteMs));
            if (outDone > 0 || quiet)
                fds[0].events |= POLLOUT;
            else
                wakeAt(lastByte + milliseconds(kQuietBeforeWriteMs));
            if (outDone == 0)
                wakeAt(out.deadline);
        }
        fds[0].revents = fds[1].revents = fds[2].revents = 0;
        const int ready = ::poll(fds, 3, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break; // the wait itself failed: treated like a device that went away
        }
        if (fds[1].revents != 0) {
            drain(portFd, filled, firstByte);
            return false;
        }
        if (fds[2].revents != 0) {
            std::uint64_t count = 0;
            while (::read(writeFd, &count, sizeof count) < 0 && errno == EINTR) {
            }
        }
        const short events = fds[0].revents;
        if (events & POLLNVAL)
            break;
        if ((events & POLLOUT) && !out.bytes.isEmpty()) {
            const ssize_t n = ::write(portFd, out.bytes.constData() + outDone,
                                      static_cast<size_t>(out.bytes.size() - outDone));
            if (n > 0) {
                outDone += n;
                if (outDone == out.bytes.size()) {
                    out = SWrite();
                    std::lock_guard lock(gate);
                    ++written;
                }
            } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
                break; // the device failed the write: it went away
            }
        }
        if (events & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(portFd, buffer + filled, static_cast<size_t>(kChunkSize - filled));
            if (n > 0) {
                lastByte = Clock::now();
                if (filled == 0)
                    firstByte = lastByte;
                filled += static_cast<int>(n);
                if (monitor)
                    monitor->received(lastByte, firstByte);
                if (filled == kChunkSize) {
                    filled = 0;
                    if (!deliver(kChunkSize, firstByte))
                        return false;
                } else if (deliverLines.load(std::memory_order_relaxed)) {
                    // A scale that streams its weight: each line goes on as it completes.
                    const unsigned char* end = buffer + filled;
                    const unsigned char* lf = end;
                    for (const unsigned char* p = buffer + filled - n; p < end; ++p)
                        if (*p == '\n')
                            lf = p;
                    if (lf != end) {
                        const int count = static_cast<int>(lf - buffer) + 1;
                        if (!deliver(count, firstByte))
                            return false;
                        filled -= count;
                        std::memmove(buffer, buffer + count, static_cast<size_t>(filled));
                        firstByte = lastByte;
                        if (filled > 0 && monitor)
                            monitor->received(lastByte, firstByte);
                    }
                }
                continue;
            }
            if (!(n < 0 && (errno == EINTR || errno == EAGAIN) && !(events & (POLLHUP | POLLERR))))
                break; // hang-up, read error, or end of file
        }
        // The clock decides whether the line was silent for the whole interval
        // (poll rounds to milliseconds).
        if (filled > 0 && Clock::now() - lastByte >= milliseconds(kSilenceMs)) {
            const int count = filled;
            filled = 0;
            if (!deliver(count, firstByte))
                return false;
        }
    }
    {
        // The command being written goes with the device.
        std::lock_guard lock(gate);
        if (!out.bytes.isEmpty())
            ++droppedWrites;
    }
    // Whatever arrived before the device went is delivered.
    if (filled > 0 && !deliver(filled, firstByte))
        return false;
    return true;
}

void CReadComThread::SShared::drain(int portFd, int filled, Clock::time_point firstByte)
{
    // What the device has already received is read without waiting for more,
    // so that a weighing that arrived as the port was closed is complete.
    for (;;) {
        const ssize_t n = ::read(portFd, buffer + filled, static_cast<size_t>(kChunkSize - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        lastByte = Clock::now();
        if (filled == 0)
            firstByte = lastByte;
        filled += static_cast<int>(n);
        if (filled == kChunkSize) {
            filled = 0;
            if (!deliver(kChunkSize, firstByte))
                return;
        }
    }
    if (filled > 0)
        deliver(filled, firstByte);
}

// The one way a device is given up while the port stays open: the device is
// released (and with it its lock file) and the owner learns we are waiting.
// False when the loop must end.
bool CReadComThread::SShared::deviceGone()
{
    goneTerminal = port->IsPseudoTerminal() ? port->DeviceNode() : QString();
    {
        // A request meant for the device that went is not sent to the next one.
        std::lock_guard lock(gate);
        droppedWrites += static_cast<int>(writes.size());
        writes.clear();
    }
    ::clock_gettime(CLOCK_REALTIME_COARSE, &goneAt);
    port->Close();
    if (monitor)
        monitor->delivered();
    return report(EComState::Waiting);
}

namespace {

// Whether path is a link to another terminal than gone, or one made (again) at
// or after when: a terminal that went away, come back as a new one.
bool newTerminalBehind(const QString& path, const QString& gone, const timespec& when)
{
    struct stat link
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return false;
    if (QFileInfo(path).canonicalFilePath() != gone)
        return true;
    return link.st_ctim.tv_sec > when.tv_sec ||
           (link.st_ctim.tv_sec == when.tv_sec && link.st_ctim.tv_nsec >= when.tv_nsec);
}

} // namespace

// Tries the reopen path until a device there opens (true) or Stop() (false):
// whenever something changes along the path, soon again after a try that found
// the device not ready, and now and then in any case.
bool CReadComThread::SShared::waitForDevice()
{
    CDeviceWatch watch(reopenPath);
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {watch.fd(), POLLIN, 0}};
    int wait = 0; // the first look is at once: the device may be back already
    // After a change along the path the device is looked at again soon, for a while.
    Clock::time_point eagerUntil = Clock::now() + std::chrono::seconds(2);
    for (;;) {
        fds[0].revents = fds[1].revents = 0;
        const int ready = ::poll(fds, watch.fd() >= 0 ? 2 : 1, wait);
        if (ready < 0 && errno != EINTR)
            return false;
        if (fds[0].revents != 0 || !isRunning())
            return false;
        if (fds[1].revents != 0 && watch.consume())
            eagerUntil = Clock::now() + std::chrono::seconds(2);
        const bool eager = Clock::now() < eagerUntil;
        wait = kReopenIntervalMs;
        if (!goneTerminal.isEmpty() && !newTerminalBehind(reopenPath, goneTerminal, goneAt))
            continue; // whatever has that terminal's number now is someone else's
        auto fresh = std::make_unique<CSerialPort>();
        try {
            fresh->Reopen(reopenPath, settings, port->PortNumber());
        } catch (const CSerialException&) {
            if (eager)
                wait = kReopenRetryMs; // there, but not ready for its settings yet
            continue;
        }
        if (!fresh->IsOpen()) {
            // Not there yet, or there but not ours yet (udev setting its
            // permissions, a modem manager's probe): soon again after a change.
            if (eager && QFileInfo::exists(reopenPath))
                wait = kReopenRetryMs;
            continue;
        }
        port = std::move(fresh);
        lastByte = Clock::time_point();
        return report(EComState::Connected);
    }
}

void CReadComThread::run(const std::shared_ptr<SShared>& shared)
{
    raisePriority();
    SShared& s = *shared;
    while (s.readUntilGone() && s.deviceGone() && s.waitForDevice()) {
    }
    // The device is free once the thread has ended, also for a thread that Stop()
    // had to leave behind.
    s.port->Close();
    std::lock_guard lock(s.gate);
    s.finished = true;
    s.changed.notify_all();
}
