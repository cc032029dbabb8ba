// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/ReadComThread.h"

#include "serial/SerialException.h"
#include "serial/SerialPort.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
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

    std::mutex gate;
    std::condition_variable changed;
    bool stopping = false;   // no callback starts once this is set
    bool inCallback = false; // a callback is running
    bool started = false;    // the thread was started
    bool finished = false;   // the loop has returned
    EComState state = EComState::Connected;
    QString devicePath;
    ComDataCallback callback = nullptr;
    void* user = nullptr;
    ComStateCallback stateCallback = nullptr;
    void* stateUser = nullptr;
    std::deque<QByteArray> writes; // waiting to be written, oldest first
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

    // Hands count bytes of the buffer to the callback. False when the loop must end.
    bool deliver(int count)
    {
        ComDataCallback cb;
        void* u;
        {
            std::lock_guard lock(gate);
            cb = callback;
            u = user;
        }
        if (!cb || count <= 0)
            return isRunning();
        return throughGate([&] { cb(u, buffer, count); });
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
        return !stopping;
    }

    bool readUntilGone();
    // Writes what Write() queued. False when the device failed a write.
    bool writeQueued(int portFd);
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
                               const SPortSettings& settings)
    : m_shared(std::make_shared<SShared>())
{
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
        if (!m_shared->started || m_shared->finished || m_shared->stopping ||
            m_shared->state != EComState::Connected ||
            m_shared->writes.size() >= static_cast<size_t>(kMaxQueuedWrites))
            return false;
        m_shared->writes.push_back(bytes);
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
    {
        std::lock_guard lock(m_shared->gate);
        m_shared->stopping = true;
    }
    const std::uint64_t one = 1;
    while (::write(m_shared->stopFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // Called from inside a callback: the loop ends as soon as it returns.
        m_thread.detach();
        return false;
    }
    std::unique_lock lock(m_shared->gate);
    if (!m_shared->changed.wait_for(lock, deadline, [this] { return m_shared->finished; })) {
        // Only a callback that does not return keeps the loop from seeing the stop
        // signal; the gate keeps it from starting another one.
        lock.unlock();
        m_thread.detach();
        return false;
    }
    lock.unlock();
    m_thread.join();
    return true;
}

// Reads and delivers until the device goes away (true) or Stop() (false).
bool CReadComThread::SShared::readUntilGone()
{
    const int portFd = port->Handle();
    pollfd fds[3] = {{portFd, POLLIN, 0}, {stopFd, POLLIN, 0}, {writeFd, POLLIN, 0}};
    int filled = 0;
    Clock::time_point lastByte;
    for (;;) {
        int timeout = -1; // nothing collected: sleep until a byte or the stop signal
        if (filled > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                lastByte + std::chrono::milliseconds(kSilenceMs) - Clock::now());
            timeout = left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0;
        }
        fds[0].revents = fds[1].revents = fds[2].revents = 0;
        const int ready = ::poll(fds, 3, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break; // the wait itself failed: treated like a device that went away
        }
        if (fds[1].revents != 0)
            return false;
        if (fds[2].revents != 0) {
            if (!writeQueued(portFd))
                break; // the device failed the write: it went away
            if (fds[0].revents == 0)
                continue;
        }
        if (ready == 0) {
            // Timed out: filled > 0, but the clock decides whether the line was
            // silent for the whole interval (poll rounds to milliseconds).
            if (Clock::now() - lastByte >= std::chrono::milliseconds(kSilenceMs)) {
                const int count = filled;
                filled = 0;
                if (!deliver(count))
                    return false;
            }
            continue;
        }
        const short events = fds[0].revents;
        if (events & POLLNVAL)
            break;
        const ssize_t n = ::read(portFd, buffer + filled, static_cast<size_t>(kChunkSize - filled));
        if (n > 0) {
            filled += static_cast<int>(n);
            lastByte = Clock::now();
            if (filled == kChunkSize) {
                filled = 0;
                if (!deliver(kChunkSize))
                    return false;
            }
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN) && !(events & (POLLHUP | POLLERR)))
            continue;
        break; // hang-up, read error, or end of file
    }
    // Whatever arrived before the device went is delivered.
    if (filled > 0 && !deliver(filled))
        return false;
    return true;
}

bool CReadComThread::SShared::writeQueued(int portFd)
{
    std::uint64_t count = 0;
    while (::read(writeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    for (;;) {
        QByteArray bytes;
        {
            std::lock_guard lock(gate);
            if (writes.empty() || stopping)
                return true;
            bytes = std::move(writes.front());
            writes.pop_front();
        }
        // The device is non-blocking: what the line cannot take yet is waited for,
        // but never longer than the command's time, so the reading goes on.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
        qsizetype done = 0;
        bool failed = false;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(portFd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN) {
                failed = true;
                break;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            pollfd out[2] = {{portFd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
            if (::poll(out, 2, static_cast<int>(left)) < 0 && errno != EINTR) {
                failed = true;
                break;
            }
            if (out[1].revents != 0)
                break; // Stop(): the loop sees the signal next
            if (out[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                failed = true;
                break;
            }
        }
        std::lock_guard lock(gate);
        if (done == bytes.size()) {
            ++written;
        } else {
            ++droppedWrites;
            if (failed) {
                droppedWrites += static_cast<int>(writes.size());
                writes.clear();
                return false;
            }
        }
    }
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

// Tries the reopen path until a device there opens (true) or Stop() (false).
bool CReadComThread::SShared::waitForDevice()
{
    pollfd stop = {stopFd, POLLIN, 0};
    for (;;) {
        stop.revents = 0;
        if (::poll(&stop, 1, kReopenIntervalMs) > 0)
            return false;
        if (!isRunning())
            return false;
        if (!goneTerminal.isEmpty() && !newTerminalBehind(reopenPath, goneTerminal, goneAt))
            continue; // whatever has that terminal's number now is someone else's
        auto fresh = std::make_unique<CSerialPort>();
        try {
            fresh->Open(reopenPath, settings, port->PortNumber());
        } catch (const CSerialException&) {
            continue; // there, but not ready for its settings yet: try again
        }
        if (!fresh->IsOpen())
            continue; // not there yet, or held by someone (a modem manager's probe)
        port = std::move(fresh);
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
