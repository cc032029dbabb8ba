// SPDX-License-Identifier: GPL-3.0-or-later
// Readings for other systems, against real peers: Debian's mosquitto broker
// started on a free port with a subscriber of libmosquitto, an HTTP server of
// the test's own on 127.0.0.1 for the webhook, and the local web API asked over
// HTTP. The readings come from a real SQLite file.
#include "outbox/LocalWebServer.h"
#include "outbox/MqttWay.h"
#include "outbox/Outbox.h"
#include "outbox/ReadingJson.h"
#include "outbox/WebhookWay.h"
#include "store/Readings.h"
#include "tests/outbox/HookServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <mosquitto.h>

#include <mutex>

namespace {

// Debian's broker, on a port of its own, without persistence.
class CBroker
{
public:
    explicit CBroker(const QString& folder)
        : m_config(folder + QStringLiteral("/mosquitto.conf"))
        , m_port(freePort())
    {
        // Persistent, so that a subscriber's session and its messages outlive a restart.
        QFile conf(m_config);
        if (conf.open(QIODevice::WriteOnly))
            conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence true\n"
                                      "persistence_location %2/\n")
                           .arg(m_port)
                           .arg(folder)
                           .toUtf8());
    }
    ~CBroker() { stop(); }
    bool start()
    {
        m_process.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), m_config});
        if (!m_process.waitForStarted())
            return false;
        // Up once it takes a connection.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            if (s.waitForConnected(100))
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }

private:
    QString m_config;
    quint16 m_port;
    QProcess m_process;
};

// A subscriber: every message on the topics, in the order they came.
class CSubscriber
{
public:
    // A named subscriber keeps its session (and the messages meant for it) while away.
    CSubscriber(quint16 port, const QString& topic, const QString& name = QString())
        : m_topic(topic.toUtf8())
    {
        mosquitto_lib_init();
        m_mosq = name.isEmpty() ? mosquitto_new(nullptr, true, this)
                                : mosquitto_new(name.toUtf8().constData(), false, this);
        mosquitto_connect_callback_set(m_mosq, [](mosquitto* m, void* self, int rc) {
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, static_cast<CSubscriber*>(self)->m_topic.constData(), 1);
        });
        mosquitto_message_callback_set(m_mosq, [](mosquitto*, void* self, const mosquitto_message* msg) {
            auto* s = static_cast<CSubscriber*>(self);
            std::lock_guard guard(s->m_lock);
            s->m_messages.append({QString::fromUtf8(msg->topic),
                                  QByteArray(static_cast<const char*>(msg->payload), msg->payloadlen),
                                  msg->retain});
        });
        mosquitto_reconnect_delay_set(m_mosq, 1, 1, false);
        mosquitto_connect_async(m_mosq, "127.0.0.1", port, 30);
        mosquitto_loop_start(m_mosq);
    }
    ~CSubscriber()
    {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }
    struct SMessage
    {
        QString topic;
        QByteArray payload;
        bool retained = false;
    };
    QList<SMessage> messages() const
    {
        std::lock_guard guard(m_lock);
        return m_messages;
    }
    // The reading IDs that came on topic, in order.
    QList<qint64> ids(const QString& topic) const
    {
        QList<qint64> out;
        for (const SMessage& m : messages())
            if (m.topic == topic)
                out << QJsonDocument::fromJson(m.payload).object().value(QStringLiteral("id")).toInteger();
        return out;
    }
    QStringList payloads(const QString& topic) const
    {
        QStringList out;
        for (const SMessage& m : messages())
            if (m.topic == topic)
                out << QString::fromUtf8(m.payload);
        return out;
    }

private:
    QByteArray m_topic;
    mosquitto* m_mosq = nullptr;
    mutable std::mutex m_lock;
    QList<SMessage> m_messages;
};

QList<qint64> withoutRepeats(const QList<qint64>& ids)
{
    QList<qint64> out;
    for (qint64 id : ids)
        if (!out.contains(id))
            out << id;
    return out;
}

QList<qint64> range(qint64 from, qint64 to)
{
    QList<qint64> out;
    for (qint64 i = from; i <= to; ++i)
        out << i;
    return out;
}

} // namespace

class TestOutbox : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_case = 0;
    QString m_file;

    void weigh(int n, const QString& value = QStringLiteral(" 12.50"))
    {
        DbConnection db = DbOpen(m_file);
        for (int i = 0; i < n; ++i) {
            SReading r;
            r.addTime = formatTimestamp(QDateTime::currentDateTime());
            r.lineValue[0] = value;
            QVERIFY(InsertReading(db.get(), r) == 0);
        }
    }
    SReadingJsonContext context() const
    {
        SReadingJsonContext c;
        c.station = QStringLiteral("line-1");
        c.layout.lineName[0] = QStringLiteral("Net");
        c.layout.lineType[0] = Number;
        return c;
    }

private slots:
    void init()
    {
        const QString folder = m_dir.filePath(QString::number(++m_case));
        QVERIFY(QDir().mkpath(folder));
        m_file = folder + QStringLiteral("/Tarelog.db");
        DbConnection db = DbOpen(m_file);
        QCOMPARE(CreateReadingsTable(db.get()), 0);
    }

    // One JSON form of a reading: captions as the lists show them, numbers only
    // for Number lines that hold a plain decimal, the labelled parameters.
    void readingJson()
    {
        SReadingJsonContext c;
        c.station = QStringLiteral("line-1");
        c.layout.dataLines = 5;
        c.layout.lineType = {Text, Text, Number, Number, Number, Number, Number, Number, Number};
        c.layout.lineNameAuto = {QStringLiteral("Date"),
                                 QStringLiteral("Time"),
                                 QStringLiteral("G"),
                                 QStringLiteral("T"),
                                 QStringLiteral("G"),
                                 {},
                                 {},
                                 {},
                                 {}};
        c.layout.lineName[3] = QStringLiteral("Tare");
        c.layout.userName = {QStringLiteral("Batch"), QString(), QStringLiteral("Operator")};
        SStoredReading r;
        r.id = 42;
        r.reading.addTime = QStringLiteral("2026-12-17 10:20:30");
        r.reading.time = QDateTime(QDate(2026, 12, 17), QTime(10, 20, 30));
        r.reading.lineValue = {QStringLiteral(" 17/12/2026"), QStringLiteral("10:20"),
                               QStringLiteral(" 12.50"),      QStringLiteral("-0.5"),
                               QStringLiteral("12.5kg"),      QStringLiteral("hidden")};
        r.reading.userVar[1] = QStringLiteral("Lot 12");
        r.reading.userVar[2] = QStringLiteral("unlabelled");
        r.reading.userVar[3] = QStringLiteral("Ann");
        const QJsonObject o = ReadingJsonObject(r, c);
        QCOMPARE(o.value("id").toInteger(), 42);
        QCOMPARE(o.value("station").toString(), QStringLiteral("line-1"));
        QCOMPARE(o.value("saved_at").toString(), QStringLiteral("2026-12-17 10:20:30"));
        const QDateTime time = QDateTime::fromString(o.value("time").toString(), Qt::ISODate);
        QCOMPARE(time, r.reading.time);
        QCOMPARE(o.value("values").toObject(), QJsonObject({{"Date", " 17/12/2026"},
                                                            {"Time", "10:20"},
                                                            {"G", " 12.50"},
                                                            {"Tare", "-0.5"},
                                                            {"G (2)", "12.5kg"}}));
        QCOMPARE(o.value("numbers").toObject(), QJsonObject({{"G", 12.5}, {"Tare", -0.5}}));
        QCOMPARE(o.value("parameters").toObject(), QJsonObject({{"Batch", "Lot 12"}, {"Operator", "Ann"}}));
        QVERIFY(!o.contains("product") && !o.contains("net") && !o.contains("zone")); // no product chosen

        // Checked against a product: its name, the net as a number and the zone.
        r.reading.product = QStringLiteral("Coffee 500 g");
        r.reading.net = QStringLiteral(" 497.20");
        r.reading.zone = QStringLiteral("T1");
        const QJsonObject checked = ReadingJsonObject(r, c);
        QCOMPARE(checked.value("product").toString(), QStringLiteral("Coffee 500 g"));
        QCOMPARE(checked.value("net").toDouble(), 497.2);
        QCOMPARE(checked.value("zone").toString(), QStringLiteral("T1"));
    }

    // MQTT, against a real broker: every reading once and in order on
    // {topic}/reading, the last one retained on {topic}/last, the status retained
    // "online"; then the broker goes away for a while: readings stored meanwhile
    // arrive once it is back, none lost, the order kept.
    void mqttInOrderAcrossAnOutage()
    {
        CBroker broker(m_dir.path());
        QVERIFY(broker.start());
        CSubscriber subscriber(broker.port(), QStringLiteral("plant/line-1/#"),
                               QStringLiteral("test-subscriber"));
        QTest::qWait(300);
        weigh(1); // before the way exists: it starts at the readings stored from then on
        CMqttWay::SOptions options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = broker.port();
        options.topic = QStringLiteral("plant/line-1");
        options.clientId = QStringLiteral("tarelog-test");
        std::vector<std::unique_ptr<COutboxWay>> ways;
        ways.push_back(std::make_unique<CMqttWay>(options));
        COutbox outbox;
        outbox.start(m_file, 1252, std::move(ways), context());
        QTRY_VERIFY_WITH_TIMEOUT(!outbox.states().isEmpty() &&
                                     outbox.states().first().status == COutbox::SWayState::Connected,
                                 10000);
        weigh(20);
        outbox.nudge();
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.ids("plant/line-1/reading"), range(2, 21), 10000);
        QCOMPARE(subscriber.payloads("plant/line-1/status").value(0), QStringLiteral("online"));
        const QJsonObject first =
            QJsonDocument::fromJson(subscriber.payloads("plant/line-1/reading").first().toUtf8()).object();
        QCOMPARE(first.value("numbers").toObject().value("Net").toDouble(), 12.5);

        broker.stop();
        QTRY_VERIFY_WITH_TIMEOUT(outbox.states().first().status == COutbox::SWayState::Offline, 10000);
        weigh(30);
        outbox.nudge();
        QTRY_COMPARE_WITH_TIMEOUT(outbox.states().first().waiting, 30, 10000);
        QVERIFY(broker.start());
        QTRY_COMPARE_WITH_TIMEOUT(withoutRepeats(subscriber.ids("plant/line-1/reading")), range(2, 51),
                                  20000);
        outbox.stop();

        // A newcomer gets the last reading and the status kept by the broker.
        CSubscriber late(broker.port(), QStringLiteral("plant/line-1/#"));
        QTRY_COMPARE_WITH_TIMEOUT(late.ids("plant/line-1/last"), QList<qint64>{51}, 5000);
        QTRY_COMPARE(late.payloads("plant/line-1/status"), QStringList{"offline"}); // said when it stopped
    }

    // The program starts while the broker is down (a power cut that brought both
    // down, the broker's machine slower to come back): once the broker is there,
    // the way connects and the readings stored meanwhile arrive.
    void mqttBrokerUpAfterTheProgram()
    {
        CBroker broker(m_dir.path());
        CMqttWay::SOptions options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = broker.port();
        options.topic = QStringLiteral("late/line-1");
        options.clientId = QStringLiteral("tarelog-late");
        std::vector<std::unique_ptr<COutboxWay>> ways;
        ways.push_back(std::make_unique<CMqttWay>(options));
        COutbox outbox;
        outbox.start(m_file, 1252, std::move(ways), context());
        QTRY_VERIFY_WITH_TIMEOUT(!outbox.states().isEmpty() &&
                                     outbox.states().first().status == COutbox::SWayState::Offline,
                                 10000);
        weigh(5);
        outbox.nudge();
        QTRY_COMPARE_WITH_TIMEOUT(outbox.states().first().waiting, 5, 10000);
        QVERIFY(broker.start());
        QTRY_COMPARE_WITH_TIMEOUT(outbox.states().first().waiting, 0, 30000);
        QCOMPARE(outbox.states().first().status, COutbox::SWayState::Connected);
        CSubscriber subscriber(broker.port(), QStringLiteral("late/line-1/last")); // the retained one only
        QTRY_COMPARE_WITH_TIMEOUT(subscriber.ids("late/line-1/last"), QList<qint64>{5}, 10000);
        outbox.stop();
    }

    // The webhook answers 500 three times, then 200: every reading arrives, in
    // order, with the token; the pause grows between the tries.
    void webhookRetriesInOrder()
    {
        CHookServer hook(3);
        weigh(0);
        std::vector<std::unique_ptr<COutboxWay>> ways;
        ways.push_back(std::make_unique<CWebhookWay>(hook.url(), QStringLiteral("s3cret")));
        COutbox outbox;
        outbox.start(m_file, 1252, std::move(ways), context());
        QTest::qWait(200);
        weigh(5);
        outbox.nudge();
        QTRY_COMPARE_WITH_TIMEOUT(withoutRepeats(hook.delivered()), range(1, 5), 15000);
        QCOMPARE(hook.delivered(), range(1, 5)); // one at a time: nothing twice after it was taken
        QCOMPARE(hook.requests.first().body, hook.requests[3].body); // the first reading, tried again
        for (const auto& request : hook.requests) {
            QVERIFY(request.head.startsWith("POST /hook "));
            QVERIFY(request.head.toLower().contains("content-type: application/json"));
            QVERIFY(request.head.contains("Authorization: Bearer s3cret"));
        }
        QTRY_COMPARE(outbox.states().first().status, COutbox::SWayState::Connected);
        QTRY_COMPARE(outbox.states().first().waiting, 0);
        outbox.stop();
    }

    // The local API: the last reading, readings after an ID, the status, the
    // event stream; outside 127.0.0.1 only with the token.
    void localApi()
    {
        CLocalWebServer web;
        CLocalWebServer::SOptions options;
        options.databaseFile = m_file;
        QString error;
        QVERIFY2(web.start(options, context(), &error), qPrintable(error));
        QNetworkAccessManager net;
        const auto get = [&](const QString& path, const QByteArray& token = {}) {
            QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(web.port()).arg(path)));
            if (!token.isEmpty())
                request.setRawHeader("Authorization", "Bearer " + token);
            QNetworkReply* reply = net.get(request);
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(5000);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray body = reply->readAll();
            reply->deleteLater();
            return std::make_pair(status, body);
        };
        QCOMPARE(get("/api/last").first, 204);
        weigh(3);
        auto [status, body] = get("/api/last");
        QCOMPARE(status, 200);
        QCOMPARE(QJsonDocument::fromJson(body).object().value("id").toInteger(), 3);
        std::tie(status, body) = get("/api/readings?since=1&limit=5");
        QCOMPARE(status, 200);
        QCOMPARE(QJsonDocument::fromJson(body).array().size(), 2);
        QCOMPARE(QJsonDocument::fromJson(body).array().first().toObject().value("id").toInteger(), 2);
        QCOMPARE(get("/api/readings?since=x").first, 400);
        weigh(1200);
        std::tie(status, body) = get("/api/readings?since=0&limit=5000");
        QCOMPARE(QJsonDocument::fromJson(body).array().size(), 1000);
        web.setStatus(QJsonObject{{"state", "Connected"}});
        QCOMPARE(QJsonDocument::fromJson(get("/api/status").second).object().value("state").toString(),
                 QStringLiteral("Connected"));
        const QByteArray page = get("/").second;
        QVERIFY(page.contains("<script>") && !page.contains("src=")); // nothing from outside

        // The event stream: a reading stored is an event at once.
        QNetworkReply* events =
            net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/api/events").arg(web.port()))));
        QByteArray stream;
        connect(events, &QNetworkReply::readyRead, this, [&] { stream += events->readAll(); });
        QTRY_VERIFY(stream.contains(": listening"));
        weigh(1);
        web.readingStored(1204);
        QTRY_VERIFY_WITH_TIMEOUT(stream.contains("event: reading\ndata: {\"id\":1204"), 5000);
        web.liveWeight(QStringLiteral("+0012.34"), QStringLiteral("Stable"));
        QTRY_VERIFY(stream.contains("event: weight\ndata: {\"state\":\"Stable\",\"text\":\"+0012.34\"}"));
        events->abort();
        events->deleteLater();
        web.stop();

        // Any address but a loopback one needs the token.
        options.address = QHostAddress::AnyIPv4;
        QVERIFY(!web.start(options, context(), &error));
        QVERIFY(error.contains("token"));
        options.token = QStringLiteral("t0ken");
        QVERIFY2(web.start(options, context(), &error), qPrintable(error));
        for (const char* path : {"/api/last", "/api/readings", "/api/status", "/api/events"})
            QCOMPARE(get(path).first, 401);
        QCOMPARE(get("/api/last", "wrong").first, 401);
        QCOMPARE(get("/api/last", "t0ken").first, 200);
        QCOMPARE(get("/").first, 200); // the page holds no readings: it asks for the token
        web.stop();
    }

    void addressesRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("mqtt") << "mqtt"
                              << "mqtt://plant@broker:1884" << true;
        QTest::newRow("mqtts") << "mqtt"
                               << "mqtts://broker" << true;
        QTest::newRow("mqtt with a password") << "mqtt"
                                              << "mqtt://plant:secret@broker" << false;
        QTest::newRow("not mqtt") << "mqtt"
                                  << "http://broker" << false;
        QTest::newRow("webhook") << "webhook"
                                 << "https://erp.plant/hook?x=1" << true;
        QTest::newRow("webhook with a password") << "webhook"
                                                 << "https://u:p@erp.plant/hook" << false;
        QTest::newRow("webhook, no http") << "webhook"
                                          << "ftp://erp.plant/" << false;
        QTest::newRow("port") << "http"
                              << "8080" << true;
        QTest::newRow("address and port") << "http"
                                          << "0.0.0.0:8080" << true;
        QTest::newRow("IPv6") << "http"
                              << "[::1]:8080" << true;
        QTest::newRow("no port") << "http"
                                 << "0.0.0.0:" << false;
        QTest::newRow("port too big") << "http"
                                      << "70000" << false;
        QTest::newRow("a name") << "http"
                                << "plant:8080" << false;
    }
    void addressesRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QString error;
        bool accepted = false;
        if (kind == QLatin1String("mqtt")) {
            CMqttWay::SOptions options;
            accepted = CMqttWay::ParseUrl(text, &options, &error);
        } else if (kind == QLatin1String("webhook")) {
            accepted = CWebhookWay::CheckUrl(text, &error);
        } else {
            QHostAddress address;
            quint16 port = 0;
            accepted = CLocalWebServer::ParseListen(text, &address, &port, &error);
        }
        QCOMPARE(accepted, ok);
        QCOMPARE(error.isEmpty(), ok);
        QVERIFY(!error.contains(QStringLiteral("secret")) && !error.contains(QStringLiteral("u:p")));
    }
};

QTEST_GUILESS_MAIN(TestOutbox)
#include "tst_outbox.moc"
