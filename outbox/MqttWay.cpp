// SPDX-License-Identifier: GPL-3.0-or-later
#include "outbox/MqttWay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <mosquitto.h>

#include <atomic>
#include <mutex>

namespace {

constexpr int kKeepAliveSeconds = 30;
constexpr int kFirstConnectRetryMs = 2000;
const char kOnline[] = "online";
const char kOffline[] = "offline";

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

QString errorText(int rc)
{
    return QString::fromUtf8(mosquitto_strerror(rc));
}

} // namespace

bool CMqttWay::ParseUrl(const QString& text, SOptions* options, QString* error)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts")) ||
        url.host().isEmpty()) {
        *error = tr("an MQTT broker is written mqtt://[user@]host[:port] or mqtts://…");
        return false;
    }
    // Only the user name is taken from the URL; a password found there fails the parse, and
    // m_options.password is filled elsewhere.
    if (!url.password().isEmpty()) {
        *error = tr("the broker's address holds a password: give it in TARELOG_MQTT_PASSWORD or a password "
                    "file readable by you only");
        return false;
    }
    options->tls = scheme == QLatin1String("mqtts");
    options->host = url.host();
    options->port = url.port(options->tls ? 8883 : 1883);
    options->user = url.userName();
    return true;
}

CMqttWay::CMqttWay(const SOptions& options)
    : m_options(options)
{
    initLibrary();
}

CMqttWay::~CMqttWay()
{
    stop();
}

// The will is part of the CONNECT packet, so it must be set before any connect call; each step
// runs only while the ones before it succeeded, and the first failing code becomes the error text.
bool CMqttWay::configure(mosquitto* m, const SOptions& o, QString* error)
{
    const QByteArray statusTopic = (o.topic + QStringLiteral("/status")).toUtf8();
    int rc = mosquitto_will_set(m, statusTopic.constData(), int(sizeof kOffline - 1), kOffline, 1, true);
    // With no user nothing is sent, and a user without a password sends a null password.
    if (rc == MOSQ_ERR_SUCCESS && !o.user.isEmpty())
        rc = mosquitto_username_pw_set(m, o.user.toUtf8().constData(),
                                       o.password.isEmpty() ? nullptr : o.password.toUtf8().constData());
    if (rc == MOSQ_ERR_SUCCESS && o.tls) {
        // The broker's certificate is checked, against the CA given or the system's.
        const QByteArray caFile = QFile::encodeName(o.caFile);
        // With no CA file, the certificates directory /etc/ssl/certs is given as the CA path
        // instead.
        rc = mosquitto_tls_set(m, o.caFile.isEmpty() ? nullptr : caFile.constData(),
                               o.caFile.isEmpty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
        if (rc == MOSQ_ERR_SUCCESS)
            rc = mosquitto_tls_opts_set(m, 1, nullptr, nullptr);
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = errorText(rc);
        return false;
    }
    return true;
}

// A second call does nothing while a client exists. The client is created with a clean session and
// this object as user data, which is what the static callbacks cast back.
void CMqttWay::start()
{
    if (m_mosq)
        return;
    m_mosq = mosquitto_new(m_options.clientId.toUtf8().constData(), true, this);
    if (!m_mosq) {
        emit connectionChanged(false, tr("the MQTT client could not be made"));
        return;
    }
    QString error;
    if (!configure(m_mosq, m_options, &error)) {
        emit connectionChanged(false, error);
        return;
    }
    mosquitto_connect_callback_set(m_mosq, &CMqttWay::onConnect);
    mosquitto_disconnect_callback_set(m_mosq, &CMqttWay::onDisconnect);
    mosquitto_publish_callback_set(m_mosq, &CMqttWay::onPublish);
    // Reconnects start at 1 s and, with backoff on, grow up to 30 s.
    mosquitto_reconnect_delay_set(m_mosq, 1, 30, true);
    // Each reading uses two QoS 1 messages (the reading and the retained last) and the status
    // takes more, so window 64 allows 130 in flight.
    mosquitto_max_inflight_messages_set(m_mosq, static_cast<unsigned>(m_options.window) * 2 + 2);
    // libmosquitto's own thread keeps the connection, and publishing from ours is safe
    // beside it. Started first: a connection begun beside a running loop is one the
    // loop retries when the broker is not there yet.
    if (const int loop = mosquitto_loop_start(m_mosq); loop != MOSQ_ERR_SUCCESS) {
        emit connectionChanged(false, errorText(loop));
        return;
    }
    connectFirstTime();
}

// Retries every 2 s only while connect_async itself fails at once; once it succeeds, the loop
// thread handles later failures through onConnect and onDisconnect.
void CMqttWay::connectFirstTime()
{
    if (!m_mosq)
        return;
    const int rc = mosquitto_connect_async(m_mosq, m_options.host.toUtf8().constData(), m_options.port,
                                           kKeepAliveSeconds);
    if (rc == MOSQ_ERR_SUCCESS)
        return;
    emit connectionChanged(false, errorText(rc));
    QTimer::singleShot(kFirstConnectRetryMs, this, &CMqttWay::connectFirstTime);
}

// m_pending is emptied first, so acknowledgements that arrive while shutting down match nothing
// and emit no delivered().
void CMqttWay::stop()
{
    if (!m_mosq)
        return;
    {
        QMutexLocker guard(&m_lock);
        m_pending.clear();
    }
    if (ready()) {
        // Said before going, so the will is not needed: the broker keeps "offline".
        const QByteArray statusTopic = (m_options.topic + QStringLiteral("/status")).toUtf8();
        int mid = 0;
        mosquitto_publish(m_mosq, &mid, statusTopic.constData(), int(sizeof kOffline - 1), kOffline, 1, true);
        QElapsedTimer waited;
        waited.start();
        // Polls every 5 ms for at most 500 ms so the queued offline message can leave before the
        // disconnect.
        while (mosquitto_want_write(m_mosq) && waited.elapsed() < 500)
            QThread::msleep(5);
    }
    mosquitto_disconnect(m_mosq);
    mosquitto_loop_stop(m_mosq, false);
    mosquitto_destroy(m_mosq);
    m_mosq = nullptr;
    QMutexLocker guard(&m_lock);
    m_connected = false;
}

// Taken under the lock because the callbacks change m_connected from libmosquitto's thread.
bool CMqttWay::ready() const
{
    QMutexLocker guard(&m_lock);
    return m_mosq && m_connected;
}

// Only the reading's message ID is mapped to the reading ID. The retained copy on {topic}/last is
// published with no ID kept, so its acknowledgement is ignored in onPublish. A failure emits
// failed() from the caller's thread.
void CMqttWay::send(qint64 id, const QByteArray& json)
{
    const QByteArray readingTopic = (m_options.topic + QStringLiteral("/reading")).toUtf8();
    const QByteArray lastTopic = (m_options.topic + QStringLiteral("/last")).toUtf8();
    // Stays MOSQ_ERR_NO_CONN when not connected, so failed() then carries that error's text.
    int rc = MOSQ_ERR_NO_CONN;
    {
        // The acknowledgement may come before publish returns: it waits for the lock.
        QMutexLocker guard(&m_lock);
        int mid = 0;
        if (m_mosq && m_connected) {
            rc = mosquitto_publish(m_mosq, &mid, readingTopic.constData(), int(json.size()), json.constData(),
                                   1, false);
            if (rc == MOSQ_ERR_SUCCESS)
                m_pending[mid] = id;
        }
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        emit failed(id, errorText(rc));
        return;
    }
    mosquitto_publish(m_mosq, nullptr, lastTopic.constData(), int(json.size()), json.constData(), 1, true);
}

// Runs on libmosquitto's thread; a nonzero rc is the broker's refusal, reported with its CONNACK
// text.
void CMqttWay::onConnect(mosquitto* m, void* self, int rc)
{
    auto* way = static_cast<CMqttWay*>(self);
    if (rc != 0) {
        emit way->connectionChanged(false, QString::fromUtf8(mosquitto_connack_string(rc)));
        return;
    }
    const QByteArray statusTopic = (way->m_options.topic + QStringLiteral("/status")).toUtf8();
    // The retained "online" replaces the retained "offline" the will or stop() left.
    mosquitto_publish(m, nullptr, statusTopic.constData(), int(sizeof kOnline - 1), kOnline, 1, true);
    {
        QMutexLocker guard(&way->m_lock);
        way->m_connected = true;
        // Message IDs from an earlier session are dropped. The outbox has already gone offline for
        // this way and sends those readings again from its mark.
        way->m_pending.clear();
    }
    emit way->connectionChanged(true, QString());
}

void CMqttWay::onDisconnect(mosquitto*, void* self, int rc)
{
    auto* way = static_cast<CMqttWay*>(self);
    {
        QMutexLocker guard(&way->m_lock);
        way->m_connected = false;
        way->m_pending.clear();
    }
    if (rc != 0) // 0: we asked for it
        emit way->connectionChanged(false, tr("the broker went away (%1)").arg(errorText(rc)));
}

// Called when a QoS 1 message is acknowledged; only IDs recorded by send() become
// delivered(reading ID).
void CMqttWay::onPublish(mosquitto*, void* self, int mid)
{
    auto* way = static_cast<CMqttWay*>(self);
    qint64 id = 0;
    {
        QMutexLocker guard(&way->m_lock);
        const auto it = way->m_pending.find(mid);
        if (it == way->m_pending.end())
            return; // the retained copy, or the status
        id = it->second;
        way->m_pending.erase(it);
    }
    emit way->delivered(id);
}

// Uses a client of its own, not tied to any CMqttWay, so it can run beside a started way.
QString CMqttWay::Test(const SOptions& options, int timeoutMs)
{
    initLibrary();
    mosquitto* m = mosquitto_new(nullptr, true, nullptr);
    if (!m)
        return tr("the MQTT client could not be made");
    QString error;
    // -1 means no answer yet; the CONNACK code stored by the callback is 0 on success.
    std::atomic<int> answer{-1};
    // The lambda has no captures, so it converts to the plain callback pointer and reaches answer
    // only through the user data.
    mosquitto_user_data_set(m, &answer);
    if (configure(m, options, &error)) {
        mosquitto_connect_callback_set(
            m, [](mosquitto*, void* user, int rc) { static_cast<std::atomic<int>*>(user)->store(rc); });
        const int rc =
            mosquitto_connect_async(m, options.host.toUtf8().constData(), options.port, kKeepAliveSeconds);
        if (rc != MOSQ_ERR_SUCCESS) {
            error = errorText(rc);
        } else {
            mosquitto_loop_start(m);
            QElapsedTimer waited;
            waited.start();
            // Polls every 20 ms, so the default 5000 ms allows about 250 looks.
            while (answer.load() < 0 && waited.elapsed() < timeoutMs)
                QThread::msleep(20);
            if (answer.load() < 0)
                error = tr("no answer from the broker in time");
            else if (answer.load() != 0)
                error = QString::fromUtf8(mosquitto_connack_string(answer.load()));
            // The loop thread is stopped before the client is destroyed and before answer leaves
            // scope, since the callback writes to it.
            mosquitto_disconnect(m);
            mosquitto_loop_stop(m, false);
        }
    }
    mosquitto_destroy(m);
    return error;
}
