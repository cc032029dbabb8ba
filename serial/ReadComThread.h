#pragma once

#include "serial/ComDataCallback.h"

#include <chrono>
#include <memory>
#include <thread>

// The reader thread of an open port. It waits in poll() on the port and on an
// eventfd that Stop() signals, so a silent line costs no CPU. Bytes collect in a
// 2048-byte buffer; a chunk completes after 50 ms without a byte or when the
// buffer is full, and goes to the callback (or is dropped while there is none).
// A vanished device (hang-up, read error, end of file) ends the loop quietly.
class CReadComThread
{
public:
    static constexpr int kChunkSize = 2048;
    static constexpr int kSilenceMs = 50;

    // portFd stays the caller's; the thread works on a duplicate of it, so the
    // caller may close its own descriptor once Stop() has returned.
    explicit CReadComThread(int portFd);
    ~CReadComThread();
    CReadComThread(const CReadComThread&) = delete;
    CReadComThread& operator=(const CReadComThread&) = delete;

    // Starts the thread. Raises CSerialException when it cannot.
    void Start(ComDataCallback callback, void* user);
    void SetCallback(ComDataCallback callback, void* user);

    // Ends the thread. No callback starts once this is called, and none runs when it
    // returns, unless one was already running and outlives the deadline: then
    // the thread is left to end by itself as soon as that call returns, and the
    // result is false. Harmless when not started or already stopped.
    bool Stop(std::chrono::milliseconds deadline);

    // True while the loop runs: false once it has ended, by Stop() or because the
    // device went away.
    bool IsRunning() const;

private:
    struct SShared;
    static void run(const std::shared_ptr<SShared>& shared);

    std::shared_ptr<SShared> m_shared;
    std::thread m_thread;
};
