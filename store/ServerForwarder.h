// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Database.h"
#include "store/PgConnection.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>

class QSocketNotifier;
class QTimer;

// The server as the forwarder sees it.
struct SServerState
{
    enum EStatus
    {
        Connecting, // no answer yet since the start
        Connected,
        Offline, // the server cannot be reached; tried again with a growing pause
        Refused  // the server says no (a permission, the table, a password); tried again rarely
    };
    EStatus status = Connecting;
    QDateTime offlineSince; // Offline, Refused: since when the server has taken no reading
    qint64 waiting = 0;     // readings in the local file that the server lacks
    QString error;          // Offline, Refused: why, in the server's or the network's words

    bool operator==(const SServerState&) const = default;
};

// Sends the readings of the local file to a PostgreSQL server, on a thread of its
// own with a connection of its own to the file and one to the server. The file
// stays the journal: the capture side stores every reading there first, exactly
// as without a server, and this sends what the server lacks, in ID order.
//
// Each reading reaches the server once: the server's table has a unique key on
// (Station, LocalID) and the insert leaves a reading it holds already alone; how
// far the server got is kept in the file (ServerProgress) after each batch, so a
// restart sends only what may be missing. A repeat that differs from what the
// server holds under the same station and ID (another file under the same
// station name) is a refusal, never overwritten and never dropped.
//
// New readings are sent when nudge() says one was stored, and otherwise found
// by a look at the file every few seconds. A server that cannot be reached is
// tried again after 1 s, then after a pause that doubles up to 30 s; a refusal
// for good is shown and tried again only after minutes. While idle the
// connection's socket is watched, so a server that goes away is noticed at once.
class CServerForwarder : public QObject
{
    Q_OBJECT

public:
    struct SOptions
    {
        QString server;  // libpq connection string or postgresql:// URL, without a password
        QString station; // the name the readings go under
        QString databaseFile = QStringLiteral("Tarelog.db");
        int legacyCodePage = 1252;
        int batchRows = 500; // readings per insert
        std::chrono::milliseconds firstRetry{1000};
        std::chrono::milliseconds longestRetry{30000};
        std::chrono::milliseconds refusedRetry{std::chrono::minutes(5)};
        std::chrono::milliseconds poll{5000};           // the look for readings nobody announced
        std::chrono::milliseconds answerTimeout{30000}; // longest wait for one statement
    };

    explicit CServerForwarder(QObject* parent = nullptr);
    ~CServerForwarder() override;

    void start(const SOptions& options);
    // Ends the thread within about 50 ms; a batch under way is rolled back on the
    // server and sent again at the next start.
    void stop();
    bool isRunning() const { return m_thread.isRunning(); }
    const SOptions& options() const { return m_options; }

    // Any thread: a reading has been stored; it goes to the server now.
    void nudge();

    SServerState state() const;
    // Connection attempts since the start.
    int attempts() const { return m_attempts.load(); }

signals:
    // Emitted on the forwarder's thread whenever the state changes.
    void stateChanged(const SServerState& state);
    // Every reading up to this local ID is on the server.
    void forwarded(qint64 lastId);

private:
    // These run on the forwarder's thread.
    void step();
    void onNudge();
    bool openJournal();
    void forwardWaiting();
    bool sameAsServer(const CCellTable& rows, const QList<qint64>& repeated, SPgError* error);
    void fail(SPgError error);
    void publish(SServerState::EStatus status, const QString& error = {});
    void watchSocket(bool watch);
    bool shouldStop();
    void beginStatement();

    SOptions m_options;
    QThread m_thread;
    QMutex m_contextLock; // guards m_context for nudge() from other threads
    QObject* m_context = nullptr;
    QTimer* m_timer = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    DbConnection m_db;
    PgConnection m_pg;
    bool m_tableReady = false;
    qint64 m_mark = -1; // the highest local ID the server has; -1 until read from the file
    std::chrono::milliseconds m_retryPause{0};
    std::chrono::steady_clock::time_point m_deadline;
    bool m_timedOut = false;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_nudged{false};
    std::atomic<int> m_attempts{0};
    mutable QMutex m_stateLock;
    SServerState m_state;
};
