// SPDX-License-Identifier: GPL-3.0-or-later
// A day's readings held back by a broker outage: the outbox is set up with the
// broker away, a day of readings (one a second, 86,400) is stored, then the
// broker starts; timed is how long until a subscriber has every one of them.
// Debian's mosquitto on a free port, a real SQLite file. Prints figures;
// asserts nothing.
//   bench_outbox [READINGS]
#include "BenchUtil.h"

#include "outbox/MqttWay.h"
#include "outbox/Outbox.h"
#include "store/Readings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <mosquitto.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace bench;

namespace {

// Measures how long a subscriber takes to receive every reading that was stored while the MQTT
// broker was down. The SQLite file gets its table, then an outbox with one MQTT way is started
// against a loopback port where nothing listens yet. Only after that way reports Offline are COUNT
// readings inserted and the outbox nudged until its waiting count reaches COUNT. Then mosquitto is
// started with a generated config, and a libmosquitto subscriber counts the messages on
// bench/reading. The catch-up wall time and this process's CPU time are printed and emitted as
// figures.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Returns true as soon as done holds, or false once more than ms milliseconds have passed without
// it. Between checks it runs this thread's Qt events for up to 20 ms and then sleeps 5 ms, so
// signals queued to the main thread are still delivered while the bench waits.
bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Counts the readings that arrive on the topic.
struct SCounter
{
    // Atomic because the libmosquitto loop thread increments it while the main thread reads it in
    // waitUntil.
    std::atomic<long> messages{0};
    // The filter subscribed to on every successful connect; the outbox's own topic option is
    // bench.
    QByteArray topic;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // No lower bound: a non-numeric argument gives 0 readings.
    const int count = argc > 1 ? std::atoi(argv[1]) : 86400;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tarelog.db"));
    {
        // The connection is scoped so that it is out of the way before the outbox is started on
        // the same file.
        DbConnection db = DbOpen(file);
        if (CreateReadingsTable(db.get()) != 0)
            return 1;
    }
    const quint16 port = freePort();
    QFile conf(dir.filePath(QStringLiteral("mosquitto.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return 1;
    // The broker listens only on loopback at the probed port and allows anonymous clients, so the
    // way needs no credentials.
    conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n").arg(port).toUtf8());
    conf.close();

    CMqttWay::SOptions options;
    options.host = QStringLiteral("127.0.0.1");
    options.port = port;
    options.topic = QStringLiteral("bench");
    options.clientId = QStringLiteral("tarelog-bench");
    std::vector<std::unique_ptr<COutboxWay>> ways;
    ways.push_back(std::make_unique<CMqttWay>(options));
    SReadingJsonContext context;
    context.station = QStringLiteral("bench");
    context.layout.lineName[0] = QStringLiteral("Net");
    context.layout.lineType[0] = Number;
    COutbox outbox;
    outbox.start(file, 1252, std::move(ways), context); // the broker is away: offline from the start
    // Storing waits until the first way is seen Offline, so all COUNT readings are written while
    // the broker is absent; the limit is 20 s.
    if (!waitUntil(
            [&] {
                return !outbox.states().isEmpty() &&
                       outbox.states().first().status == COutbox::SWayState::Offline;
            },
            20000)) {
        std::fprintf(stderr, "the way never went offline\n");
        return 1;
    }

    CStep storing;
    {
        DbConnection db = DbOpen(file);
        // All inserts share one transaction, and storing.wall covers all of it.
        DbExec(QStringLiteral("BEGIN"), db.get());
        const QDateTime start = QDateTime::currentDateTime().addSecs(-count);
        for (int i = 0; i < count; ++i) {
            SReading r;
            r.addTime = formatTimestamp(start.addSecs(i));
            // The value cycles through " 400.0" to " 599.9"; for example, i = 1234 gives 400 + 34
            // and 4, so " 434.4".
            r.lineValue[0] = QStringLiteral(" %1.%2").arg(400 + i % 200).arg(i % 10);
            if (InsertReading(db.get(), r) != 0)
                return 1;
        }
        DbExec(QStringLiteral("COMMIT"), db.get());
    }
    std::printf("%d readings stored during the outage in %.2f s\n", count, storing.wall());
    // Nudged so the outbox looks at the file now. The following wait of up to 30 s for waiting ==
    // count is not checked; the count is only printed.
    outbox.nudge();
    waitUntil([&] { return outbox.states().first().waiting == count; }, 30000);
    std::printf("waiting for the broker: %lld\n", static_cast<long long>(outbox.states().first().waiting));

    mosquitto_lib_init();
    SCounter counter;
    counter.topic = "bench/reading";
    QProcess broker;
    broker.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), conf.fileName()});
    if (!broker.waitForStarted())
        return 1;
    // The broker counts as up once a TCP connection to the port succeeds, tried every few
    // milliseconds for up to 10 s.
    const bool up = waitUntil(
        [&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            return s.waitForConnected(100);
        },
        10000);
    if (!up)
        return 1;
    // The subscriber first, so that nothing goes past it: a clean session started
    // before the outbox reconnects (the outbox waits at least a second between tries).
    mosquitto* sub = mosquitto_new(nullptr, true, &counter);
    // The subscription is made from the connect callback with QoS 1, so it is renewed on every
    // successful reconnect.
    mosquitto_connect_callback_set(sub, [](mosquitto* m, void* self, int rc) {
        if (rc == 0)
            mosquitto_subscribe(m, nullptr, static_cast<SCounter*>(self)->topic.constData(), 1);
    });
    mosquitto_message_callback_set(sub, [](mosquitto*, void* self, const mosquitto_message*) {
        static_cast<SCounter*>(self)->messages.fetch_add(1);
    });
    // If the subscriber's connection drops, it retries every second.
    mosquitto_reconnect_delay_set(sub, 1, 1, false);
    // Catch-up timing starts just before the subscriber connects, so it includes the subscriber's
    // connect and the outbox's reconnect to the broker.
    CStep catchingUp;
    mosquitto_connect_async(sub, "127.0.0.1", port, 30);
    mosquitto_loop_start(sub);
    QElapsedTimer told;
    told.start();
    // Waits up to 10 minutes, printing progress at most once every 5 s.
    const bool all = waitUntil(
        [&] {
            if (told.elapsed() > 5000) {
                told.restart();
                const COutbox::SWayState state = outbox.states().first();
                std::printf("  %ld at the subscriber, %lld waiting, the way %s\n", counter.messages.load(),
                            static_cast<long long>(state.waiting),
                            state.status == COutbox::SWayState::Connected ? "connected" : "not connected");
                std::fflush(stdout);
            }
            return counter.messages.load() >= count;
        },
        600000);
    // Read before the wait for waiting == 0, so draining the outbox's count is not part of the
    // figure.
    const double seconds = catchingUp.wall();
    const double cpu = catchingUp.cpu();
    waitUntil([&] { return outbox.states().first().waiting == 0; }, 30000);
    std::printf("the broker back: %ld of %d readings at the subscriber after %.2f s (%.0f readings/s; "
                "CPU of this process, the outbox's included: %.2f s)%s\n",
                counter.messages.load(), count, seconds, counter.messages.load() / seconds, cpu,
                all ? "" : " - NOT ALL");
    figure("outbox_catchup_s", seconds);
    figure("outbox_catchup_cpu_s", cpu);
    figure("outbox_catchup_received", static_cast<double>(counter.messages.load()));
    outbox.stop();
    mosquitto_disconnect(sub);
    mosquitto_loop_stop(sub, false);
    mosquitto_destroy(sub);
    broker.terminate();
    broker.waitForFinished(5000);
    // Exit 2 means readings are missing at the subscriber; setup failures exit 1.
    return all ? 0 : 2;
}
