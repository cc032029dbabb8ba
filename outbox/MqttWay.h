// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "outbox/OutboxWay.h"

#include <QMutex>
#include <QString>

#include <map>

struct mosquitto;

// Readings to an MQTT broker, with libmosquitto: each to {topic}/reading with
// QoS 1 (delivered once the broker acknowledges it), the last also retained on
// {topic}/last; {topic}/status is retained "online" while connected, and the
// broker sets it "offline" by the last will when the program goes without
// saying so. libmosquitto's own thread keeps the connection and connects again
// (1 s, doubling up to 30 s) when the broker goes away.
class CMqttWay : public COutboxWay
{
    Q_OBJECT

public:
    struct SOptions
    {
        QString host;
        int port = 1883;
        bool tls = false;
        QString caFile;   // mqtts: the CA to check the broker by; empty: the system's
        QString user;     // empty: none
        QString password; // from the environment or a file readable by the user only
        QString topic;    // without its last level
        QString clientId;
        int window = 64; // readings in flight
    };

    // Reads mqtt://[user@]host[:port] or mqtts://…; false with the reason when the
    // URL is none of these or holds a password (which never goes on the command
    // line or into the settings).
    static bool ParseUrl(const QString& url, SOptions* options, QString* error);

    explicit CMqttWay(const SOptions& options);
    ~CMqttWay() override;

    QString name() const override { return QStringLiteral("MQTT"); }
    void start() override;
    void stop() override;
    int window() const override { return m_options.window; }
    bool ready() const override;
    void send(qint64 id, const QByteArray& json) override;

    // Connects, waits for the broker's answer (at most timeoutMs) and disconnects:
    // the integration panel's test. Empty when it worked, else why not.
    static QString Test(const SOptions& options, int timeoutMs = 5000);

private:
    // The first connection: libmosquitto's loop retries a connection it once made,
    // not one that never came about, so that one is tried again here.
    void connectFirstTime();
    static void onConnect(mosquitto* m, void* self, int rc);
    static void onDisconnect(mosquitto* m, void* self, int rc);
    static void onPublish(mosquitto* m, void* self, int mid);
    // Sets up the session's options on m; false with the reason.
    static bool configure(mosquitto* m, const SOptions& options, QString* error);

    SOptions m_options;
    mosquitto* m_mosq = nullptr;
    mutable QMutex m_lock;           // m_pending, m_connected
    std::map<int, qint64> m_pending; // message ID -> reading ID
    bool m_connected = false;
};
