#include "serial/ReadComThread.h"

#include "serial/SerialException.h"

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

// What the thread shares with its owner. The thread holds a reference of its
// own, so that a thread left behind by Stop() never touches freed memory or a
// descriptor number that was reused.
struct CReadComThread::SShared
{
    int portFd = -1; // our duplicate of the port's descriptor
    int stopFd = -1; // eventfd; readable once Stop() wants the loop to end

    std::mutex gate;
    std::condition_variable changed;
    bool stopping = false;   // no callback starts once this is set
    bool inCallback = false; // a callback is running
    bool finished = false;   // the loop has returned
    ComDataCallback callback = nullptr;
    void* user = nullptr;

    unsigned char buffer[kChunkSize] = {};

    ~SShared()
    {
        if (portFd >= 0)
            ::close(portFd);
        if (stopFd >= 0)
            ::close(stopFd);
    }

    // Hands count bytes of the buffer to the callback. False when the loop must end.
    bool deliver(int count)
    {
        std::unique_lock lock(gate);
        if (stopping)
            return false;
        const ComDataCallback cb = callback;
        void* const u = user;
        if (!cb || count <= 0)
            return true;
        inCallback = true;
        lock.unlock();
        cb(u, buffer, count);
        lock.lock();
        inCallback = false;
        changed.notify_all();
        return !stopping;
    }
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

CReadComThread::CReadComThread(int portFd)
    : m_shared(std::make_shared<SShared>())
{
    m_shared->portFd = ::fcntl(portFd, F_DUPFD_CLOEXEC, 0);
    if (m_shared->portFd < 0)
        CSerialException::ThrowSerialException();
    m_shared->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_shared->stopFd < 0)
        CSerialException::ThrowSerialException();
}

CReadComThread::~CReadComThread()
{
    Stop(std::chrono::milliseconds(1500));
}

void CReadComThread::Start(ComDataCallback callback, void* user)
{
    SetCallback(callback, user);
    try {
        m_thread = std::thread(&CReadComThread::run, m_shared);
    } catch (const std::system_error& e) {
        CSerialException::ThrowSerialException(e.code().value());
    }
}

void CReadComThread::SetCallback(ComDataCallback callback, void* user)
{
    std::lock_guard lock(m_shared->gate);
    m_shared->callback = callback;
    m_shared->user = user;
}

bool CReadComThread::IsRunning() const
{
    std::lock_guard lock(m_shared->gate);
    return m_thread.joinable() && !m_shared->finished;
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

void CReadComThread::run(const std::shared_ptr<SShared>& shared)
{
    raisePriority();
    SShared& s = *shared;
    pollfd fds[2] = {{s.portFd, POLLIN, 0}, {s.stopFd, POLLIN, 0}};
    int filled = 0;
    Clock::time_point lastByte;
    for (;;) {
        int timeout = -1; // nothing collected: sleep until a byte or the stop signal
        if (filled > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                lastByte + std::chrono::milliseconds(kSilenceMs) - Clock::now());
            timeout = left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0;
        }
        fds[0].revents = fds[1].revents = 0;
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0)
            break;
        if (ready == 0) {
            // Timed out: filled > 0, but the clock decides whether the line was
            // silent for the whole interval (poll rounds to milliseconds).
            if (Clock::now() - lastByte >= std::chrono::milliseconds(kSilenceMs)) {
                const int count = filled;
                filled = 0;
                if (!s.deliver(count))
                    break;
            }
            continue;
        }
        const short events = fds[0].revents;
        if (events & POLLNVAL)
            break;
        const ssize_t n = ::read(s.portFd, s.buffer + filled, static_cast<size_t>(kChunkSize - filled));
        if (n > 0) {
            filled += static_cast<int>(n);
            lastByte = Clock::now();
            if (filled == kChunkSize) {
                filled = 0;
                if (!s.deliver(kChunkSize))
                    break;
            }
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN) && !(events & (POLLHUP | POLLERR)))
            continue;
        // The device is gone: hang-up, read error, or end of file (what a pty reads
        // for ever once its other end has closed). Whatever arrived before is delivered.
        if (filled > 0)
            s.deliver(filled);
        break;
    }
    std::lock_guard lock(s.gate);
    s.finished = true;
    s.changed.notify_all();
}
