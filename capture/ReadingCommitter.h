// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "capture/ReadingJournal.h"
#include "serial/LineActivity.h"
#include "store/Database.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CPrintoutHistory;
class CScaleDecoder;
class QTimer;

// Ends the readings of the live capture and stores them, on a thread of its own
// with a database connection of its own, so a weighing is stored on time and
// stamped with the moment its burst ended whatever the window's thread is doing.
//
// The decoder seals a burst itself when a chunk begins too late after the
// previous byte; this committer's timer ends the last burst once the line has
// carried no byte for 100 ms (it asks the port what the line is doing, so a
// chunk still arriving keeps the burst open). Every ended burst is announced
// (readingEnded), then inserted, in order, each once, under a key of its own.
//
// A reading the database does not take at once goes to the journal of readings
// not yet stored (synced) before it counts as kept, and it and every reading
// after it wait there; they are stored from it in order when the database takes
// writes again (tried with a growing pause), or at the next start. The key the
// insert records in its own transaction makes that exactly once across a crash
// at any point. A reading the database refuses for good (a constraint, a file
// that is not ours) stays in the journal too, is reported (readingRefused), and
// is tried again at the next start or when retryRefused() asks; the readings
// after it do not wait for it. A reading neither stored nor kept (the journal
// cannot be written either: a full disk) is counted by unkept().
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
    // What the serial line is doing now (the port's line monitor); without it a
    // burst ends 100 ms after the last chunk fed to the decoder. Set before start().
    void setLineActivity(std::function<SLineActivity()> activity) { m_lineActivity = std::move(activity); }

    // Starts the thread. db is the connection readings go to (its table exists);
    // null when the window runs without a database: bursts still end and are
    // announced, and kept in the journal. databaseFile names the file, for the
    // journal's place. Readings the journal still holds are stored first. Sets
    // the decoder's burst end.
    void start(DbConnection db, const QString& databaseFile = QString());
    // Ends the burst in progress, tries once more to store what waits, keeps in
    // the journal what could not be stored, and ends the thread. Returns the
    // readings that are neither stored nor kept: lost.
    std::vector<SReading> stop();
    bool isRunning() const { return m_thread.isRunning(); }

    // Any thread: a line completed, so the burst in progress ends a burst end from
    // now unless another byte follows.
    void lineCompleted();
    // Any thread: the burst in progress ends now (the device went away, the
    // operator asked for it).
    void commitNow();
    // Any thread: the readings the database refused are tried again (the
    // operator has mended the cause).
    void retryRefused();

    // Readings ended but not yet stored (the refused ones included).
    int waiting() const { return m_waiting.load(std::memory_order_acquire); }
    // Of those, the ones neither stored nor kept in the journal.
    int unkept() const { return m_unkept.load(std::memory_order_acquire); }
    // Where the journal is, and why none can be kept (empty when it can).
    QString journalPath() const;
    QString journalError() const;

    // The first and the longest pause between two tries of a failed insert.
    static constexpr std::chrono::milliseconds kFirstRetry{250};
    static constexpr std::chrono::milliseconds kLongestRetry{4000};

signals:
    void readingEnded(const SSealedBurst& burst);
    void readingStored(qint64 id, const SReading& reading);
    // Only without a journal and a database: the reading could go nowhere.
    void readingLost(const SReading& reading, const QString& error);
    // The database refuses this reading for good; it is kept in the journal.
    void readingRefused(const SReading& reading, const QString& error);
    // waiting > 0: readings are kept until the database takes them; error says why.
    // refused: of those, the ones the database refuses for good. unkept: of
    // those, the ones the journal could not keep either.
    void storeStateChanged(int waiting, const QString& error, int refused, int unkept);

private:
    struct SPending
    {
        qint64 key = 0;
        SReading reading;
        bool kept = false; // in the journal
        QString refusal;   // why the database refuses it for good; empty while it may take it
    };

    // These run on the committer's thread.
    void collect(bool force);
    void storeWaiting();
    // Puts in the journal the waiting readings it does not hold yet.
    void keepWaiting();
    void reportState(const QString& error);
    qint64 newKey();

    CScaleDecoder& m_decoder;
    CPrintoutHistory* m_printouts = nullptr;
    std::function<SLineActivity()> m_lineActivity;
    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread; owns the timers
    QTimer* m_endTimer = nullptr;
    QTimer* m_retryTimer = nullptr;
    DbConnection m_db;
    std::unique_ptr<CReadingJournal> m_journal;
    std::deque<SPending> m_queue;   // in order: waiting to be stored
    std::deque<SPending> m_refused; // refused for good, kept in the journal
    std::chrono::milliseconds m_retryPause = kFirstRetry;
    QString m_lastError;
    int m_reportedWaiting = 0;
    int m_reportedRefused = 0;
    int m_reportedUnkept = 0;
    std::vector<qint64> m_storedKeys; // stored since they were last let go
    std::atomic<int> m_waiting{0};
    std::atomic<int> m_unkept{0};
    mutable std::mutex m_journalInfoLock;
    QString m_journalPath;
    QString m_journalError;
    std::vector<SReading> m_lost;
};
