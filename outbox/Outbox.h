// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "outbox/OutboxWay.h"
#include "outbox/ReadingJson.h"
#include "store/Database.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QTimer;

// Every stored reading, handed in order and at least once to each configured
// way out (MQTT, a webhook). How far each way got is kept in Tarelog.db
// (OutboxProgress), so an outage of minutes or days, or a restart meanwhile,
// loses nothing; a reading carries its ID so that a receiver can drop a repeat.
// A way starts at the readings stored from the moment it is first configured.
//
// Runs on a thread of its own with a connection of its own to the file. New
// readings are sent when nudge() says one was stored, and found anyway by a
// look every few seconds. A reading a way does not deliver is sent again, with
// all after it, after a pause that doubles from 250 ms up to a minute.
class COutbox : public QObject
{
    Q_OBJECT

public:
    struct SWayState
    {
        enum EStatus
        {
            Connecting,
            Connected,
            Offline
        };
        QString name;
        EStatus status = Connecting;
        QDateTime offlineSince;
        qint64 waiting = 0; // readings stored that the way has not delivered
        QString error;
        bool operator==(const SWayState&) const = default;
    };

    static constexpr std::chrono::milliseconds kFirstRetry{250};
    static constexpr std::chrono::milliseconds kLongestRetry{60000};

    COutbox();
    ~COutbox() override;

    // Starts the thread with the ways (moved to it). databaseFile: Tarelog.db.
    void start(const QString& databaseFile, int legacyCodePage, std::vector<std::unique_ptr<COutboxWay>> ways,
               const SReadingJsonContext& context);
    // Closes the ways in order and ends the thread; marks are saved.
    void stop();
    bool isRunning() const { return m_thread.isRunning(); }

    // Any thread: the station's name or the layout changed.
    void setContext(const SReadingJsonContext& context);
    // Any thread: a reading was stored.
    void nudge();

    QList<SWayState> states() const;

signals:
    void stateChanged(const QList<COutbox::SWayState>& states);

private:
    struct SCursor
    {
        COutboxWay* way = nullptr;
        qint64 mark = 0;     // every reading up to here is delivered
        qint64 savedMark = -1;
        qint64 sentUpTo = 0; // the last reading handed to the way
        std::set<qint64> inFlight;
        std::set<qint64> deliveredAhead; // delivered, but an earlier one is still in flight
        std::chrono::milliseconds pause{kFirstRetry};
        bool paused = false;
        SWayState state;
    };
    // These run on the outbox's thread.
    void begin();
    void pump();
    void pump(SCursor& c);
    void onDelivered(SCursor& c, qint64 id);
    void onFailed(SCursor& c, const QString& error);
    void onConnection(SCursor& c, bool connected, const QString& error);
    void goOffline(SCursor& c, const QString& error);
    void saveMarks();
    void refreshWaiting();
    void publishStates();

    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread
    QTimer* m_look = nullptr;
    QString m_databaseFile;
    int m_legacyCodePage = 1252;
    DbConnection m_db;
    std::vector<std::unique_ptr<COutboxWay>> m_ways;
    std::vector<SCursor> m_cursors;
    mutable QMutex m_lock; // m_jsonContext, m_published
    SReadingJsonContext m_jsonContext;
    QList<SWayState> m_published;
};

Q_DECLARE_METATYPE(COutbox::SWayState)
