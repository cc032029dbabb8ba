// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "store/Database.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <deque>
#include <vector>

class CPrintoutHistory;
class CScaleDecoder;
class QTimer;

// Ends the readings of the live capture and stores them, on a thread of its own
// with a database connection of its own, so a weighing is stored on time and
// stamped with the moment its burst ended whatever the window's thread is doing.
//
// The decoder seals a burst itself when a line completes too late after the
// previous one; this committer's timer ends the last burst 100 ms after its last
// line. Every ended burst is announced (readingEnded), then inserted, in order,
// each once. An insert that fails for a passing reason (the file locked past the
// busy timeout, a full disk, an I/O error) keeps the reading and all after it
// waiting, and tries again with a growing pause; storeStateChanged tells the
// window. A reading the database refuses for good is reported (readingLost).
//
// Signals are emitted on the committer's thread; receivers in the window's
// thread get them queued, in order.
class CReadingCommitter : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kBurstEnd{100};

    explicit CReadingCommitter(CScaleDecoder& decoder, QObject* parent = nullptr);
    ~CReadingCommitter() override;

    // Where the raw printouts are kept: each burst ended here ends there too.
    // Set before start().
    void setPrintoutHistory(CPrintoutHistory* printouts) { m_printouts = printouts; }

    // Starts the thread. db is the connection readings go to (its table exists);
    // null when the window runs without a database: bursts still end and are
    // announced, nothing is stored. Sets the decoder's burst end.
    void start(DbConnection db);
    // Ends the burst in progress, tries once more to store what waits, and ends
    // the thread. Returns the number of readings that could not be stored.
    int stop();
    bool isRunning() const { return m_thread.isRunning(); }

    // Any thread: a line completed, so the burst in progress ends a burst end from
    // now unless another line follows.
    void lineCompleted();
    // Any thread: the burst in progress ends now (the device went away, the
    // operator asked for it).
    void commitNow();

    // Readings ended but not yet stored.
    int waiting() const { return m_waiting.load(std::memory_order_acquire); }

    // The first and the longest pause between two tries of a failed insert.
    static constexpr std::chrono::milliseconds kFirstRetry{250};
    static constexpr std::chrono::milliseconds kLongestRetry{4000};

signals:
    void readingEnded(const SSealedBurst& burst);
    void readingStored(qint64 id, const SReading& reading);
    void readingLost(const SReading& reading, const QString& error);
    // waiting > 0: readings are kept until the database takes them; error says why.
    void storeStateChanged(int waiting, const QString& error);

private:
    // These run on the committer's thread.
    void collect(bool force);
    void storeWaiting();

    CScaleDecoder& m_decoder;
    CPrintoutHistory* m_printouts = nullptr;
    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread; owns the timers
    QTimer* m_endTimer = nullptr;
    QTimer* m_retryTimer = nullptr;
    DbConnection m_db;
    std::deque<SReading> m_queue;
    std::chrono::milliseconds m_retryPause = kFirstRetry;
    QString m_lastError;
    std::atomic<int> m_waiting{0};
    int m_unstored = 0;
};
