// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "outbox/ReadingJson.h"
#include "store/Database.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <list>
#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

// The local web page and API, on a thread of its own with a connection of its
// own to Tarelog.db (read only):
//   GET /api/last                 the last reading (204 when there is none)
//   GET /api/readings?since=ID&limit=N   readings after ID, oldest first (N ≤ 1000)
//   GET /api/events               Server-Sent Events: "reading" for each reading as it
//                                 is stored, "weight" for the live weight in stable-load mode
//   GET /api/status               port, state, readings today, each way out's state
//   GET /                         a small live page in the interface language
// It listens on 127.0.0.1 unless told otherwise; on any other address every
// /api/ request must carry the token (Authorization: Bearer …), else 401. The
// page itself holds no readings: it asks the API, with the token the operator
// types into it when one is needed.
class CLocalWebServer : public QObject
{
    Q_OBJECT

public:
    struct SOptions
    {
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 0;    // 0: any free one (tests)
        QString token;       // required when the address is not a loopback one
        QString databaseFile;
        int legacyCodePage = 1252;
        // The page's texts, in the interface language.
        QString pageTitle, lastReading, todaysReadings, noReading, tokenPrompt, connectionLost;
    };

    // "[ADDR:]PORT" (ADDR an IPv4 address, [IPv6] or a host's address); false with the reason.
    static bool ParseListen(const QString& text, QHostAddress* address, quint16* port, QString* error);

    CLocalWebServer();
    ~CLocalWebServer() override;

    // Listens; false with the reason (the port in use, no token for a
    // non-loopback address). The port chosen is port().
    bool start(const SOptions& options, const SReadingJsonContext& context, QString* error);
    void stop();
    bool isRunning() const { return m_thread.isRunning(); }
    quint16 port() const { return m_port; }

    // Any thread.
    void setContext(const SReadingJsonContext& context);
    void readingStored(qint64 id);
    void liveWeight(const QString& text, const QString& state);
    // The program's state for /api/status (port, state, readings today, ways out).
    void setStatus(const QJsonObject& status);

private:
    // On the server's thread.
    bool begin(QString* error);
    bool authorized(const QHttpServerRequest& request) const;
    void broadcast(const QByteArray& event, const QByteArray& data);
    QByteArray page() const;
    QByteArray readingJsonAfter(qint64 afterId, int limit, QByteArray* last = nullptr) const;

    SOptions m_options;
    QThread m_thread;
    QObject* m_context = nullptr;
    QHttpServer* m_server = nullptr;
    DbConnection m_db;
    std::list<QHttpServerResponder> m_events;
    quint16 m_port = 0;
    mutable QMutex m_lock; // m_jsonContext, m_status
    SReadingJsonContext m_jsonContext;
    QJsonObject m_status;
};
