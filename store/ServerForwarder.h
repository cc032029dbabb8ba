// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Database.h"
#include "store/PgConnection.h"
#include "store/ServerStations.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>
#include <QTimeZone>
#include <QUuid>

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
    // Offline, Refused (and Connecting after them, also across a restart): since
    // when the server has taken no reading
    QDateTime offlineSince;
    qint64 waiting = 0;     // readings in the local file that the server lacks (not counting those set aside)
    qint64 setAside = 0;    // readings the server refused, kept in the file and tried again later
    QString setAsideReason; // the server's reason for the latest of them
    QString error;          // Offline, Refused: why, in the server's or the network's words
    QString station;        // the name the server holds this file under (once registered)
    QString renamedFrom;    // the name the server knew this file by until this start, when another
    SStationHolder holder;  // Refused because another file holds the station name: that file

    bool operator==(const SServerState&) const = default;
};

// Sends the readings of the local file to a PostgreSQL server, on a thread of its
// own with a connection of its own to the file and one to the server. The file
// stays the journal: the capture side stores every reading there first, exactly
// as without a server, and this sends what the server lacks, in ID order.
//
// Each reading reaches the server once: the file has an identity of its own
// (FileIdentity.h), registered on the server with the station's name; the
// server's key is (file identity, local ID), and where to go on comes from the
// server (the highest local ID it holds of the file). So neither a new station
// name nor a new host name nor another way of writing the connection string
// sends a reading again. A name that another file holds is refused before
// anything is sent, unless the operator has confirmed that this file now is that
// station (takeOverFrom). Every batch is one transaction (SendServerBatch): the
// server takes all of it or nothing. A reading the server cannot take is set
// aside in the file with the server's reason and the others go on; readings set
// aside are tried again at every start and whenever the server comes back.
// Readings deleted on the server are noted in the file, so the station's own
// browser shows them so.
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
        QString server;     // libpq connection string or postgresql:// URL, without a password
        QString station;    // the name the readings go under
        QString host;       // this PC's name as the server's register shows it; empty: the host name
        QUuid takeOverFrom; // the file that holds the station name now, which this file replaces
        QTimeZone zone = QTimeZone::systemTimeZone(); // the station's, for each reading's offset from UTC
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
    // Every reading up to this local ID is on the server, or set aside.
    void forwarded(qint64 lastId);

private:
    // These run on the forwarder's thread.
    void step();
    void onNudge();
    bool openJournal();
    bool prepareServer();
    bool sendBatch(const CCellTable& rows, bool retry);
    bool retrySetAside();
    bool syncDeleted();
    void forwardWaiting();
    void fail(SPgError error);
    void publish(SServerState::EStatus status, const QString& error = {});
    void remember(const QDateTime& awaySince);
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
    bool m_registered = false; // the table is ready and the file registered on this connection
    QUuid m_identity;
    QUuid m_takeOverFrom;
    qint64 m_mark = -1;    // the highest local ID the server has (or has set aside); -1: not known
    QString m_deletedSeen; // the server's time of the latest deletion noted
    QSet<qint64> m_deletedNoted;
    std::chrono::steady_clock::time_point m_lastDeletedLook;
    QDateTime m_awaySince; // as the file remembers it
    SStationHolder m_holder;
    QString m_station;
    QString m_renamedFrom;
    std::chrono::milliseconds m_retryPause{0};
    std::chrono::steady_clock::time_point m_deadline;
    bool m_timedOut = false;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_nudged{false};
    std::atomic<int> m_attempts{0};
    mutable QMutex m_stateLock;
    SServerState m_state;
};
