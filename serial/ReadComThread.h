// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/ComDataCallback.h"
#include "serial/ComStateCallback.h"
#include "serial/PortSettings.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <thread>

class CLineMonitor;
class CSerialPort;

// The reader thread of an open port. It waits in poll() on the port and on an
// eventfd that Stop() signals, so a silent line costs no CPU. Bytes collect in a
// 2048-byte buffer; a chunk completes after 50 ms without a byte or when the
// buffer is full, and goes to the callback (or is dropped while there is none).
// Every byte received is published at once on the line monitor (when it came,
// whether bytes are held back), so whoever times the line's silence sees a chunk
// that is still arriving.
//
// The thread owns the port. When the device goes away (hang-up, read error, or
// the end of file a pseudo-terminal reads once its far end has closed), what
// arrived before is delivered, the device is released, and the thread waits for
// a device at the reopen path, woken by inotify on its folders (with a look
// now and then where that fails), and opens it with the same settings, keeping
// what the device sends from then on. Stop() ends the waiting as it ends the
// reading; before the thread ends, the bytes it holds and those waiting in the
// device are delivered.
//
// Writes (a request to the scale) go through the same poll() loop: Write()
// queues the bytes and wakes the thread, which starts a command only once the
// line has been silent for kQuietBeforeWriteMs (a command never lands in a
// printout) and writes it as the device takes it (POLLOUT), reading all the
// while: a scale that holds XOFF delays the command, never the reading. A
// command not written within kWriteTimeoutMs of being queued is dropped; a
// write error is a device that went away.
//
// A pseudo-terminal that went away never comes back: its number goes to the
// next terminal made, anyone's. One is opened again only through a link that
// now leads to another terminal, or was made after it went (a virtual scale
// started again with its --link); one opened by its own /dev/pts path is waited
// for until the port is closed.
class CReadComThread
{
public:
    static constexpr int kChunkSize = 2048;
    static constexpr int kSilenceMs = 50;
    // Where inotify cannot watch the device's folders, the path is looked at this often.
    static constexpr int kReopenIntervalMs = 500;
    // After an event the device may be there but not ready (udev still setting
    // its permissions): looked at again this soon.
    static constexpr int kReopenRetryMs = 20;
    static constexpr int kWriteTimeoutMs = 1000;
    static constexpr int kQuietBeforeWriteMs = 100;
    static constexpr int kMaxQueuedWrites = 8;
    static constexpr int kMaxWriteSize = 256;

    // port: open. reopenPath: where a device that went away is looked for (its
    // /dev/serial/by-id link, or the path it was opened at). monitor: where the
    // line's activity is published; it must outlive the thread (null: nowhere).
    CReadComThread(std::unique_ptr<CSerialPort> port, const QString& reopenPath,
                   const SPortSettings& settings, std::shared_ptr<CLineMonitor> monitor = {});
    ~CReadComThread();
    CReadComThread(const CReadComThread&) = delete;
    CReadComThread& operator=(const CReadComThread&) = delete;

    // Starts the thread. Raises CSerialException when it cannot.
    void Start(ComDataCallback callback, void* user, ComStateCallback stateCallback, void* stateUser);
    void SetCallback(ComDataCallback callback, void* user);
    void SetStateCallback(ComStateCallback callback, void* user);
    // A scale that streams its weight sends a line at a time, without pauses
    // long enough to end a chunk: with lines set, every completed line (up to
    // the last LF read) is delivered at once. Any thread.
    void SetDeliverLines(bool lines);

    // Ends the thread, after it has delivered what it holds and what the device
    // has received (a weighing that arrived just before the port closed is not
    // lost). No callback runs when it returns, unless one was running and
    // outlives the deadline: then no other starts, the thread is left to end by
    // itself as soon as that call returns, and the result is false. Harmless when
    // not started or already stopped.
    bool Stop(std::chrono::milliseconds deadline);

    // Queues bytes for the device. False, queueing nothing, unless the device is
    // connected, the bytes are 1..kMaxWriteSize long and fewer than
    // kMaxQueuedWrites commands wait. Any thread.
    bool Write(const QByteArray& bytes);
    // Commands written to the device in full, and those dropped (timed out or
    // lost with the device), since Start.
    int WrittenCount() const;
    int DroppedWriteCount() const;

    // True while the thread runs (reading or waiting for the device).
    bool IsRunning() const;
    // Connected or Waiting while the thread runs; Closed once it has ended.
    EComState State() const;
    // The path the device open now was opened at; empty while waiting.
    QString DevicePath() const;

private:
    struct SShared;
    static void run(const std::shared_ptr<SShared>& shared);

    std::shared_ptr<SShared> m_shared;
    std::thread m_thread;
};
