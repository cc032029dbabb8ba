// SPDX-License-Identifier: GPL-3.0-or-later
#include "advert/AdvertProbeThread.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkProxyFactory>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>

std::atomic<bool> advertOnline{false};

namespace {

bool isOnlineStatus(int status)
{
    return status >= 200 && status <= 300;
}

// "HTTP/1.1 204 No Content" -> 204; anything else -> 0.
int parseStatusLine(const QByteArray& line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() < 2 || !parts.at(0).startsWith("HTTP/") || parts.at(1).size() != 3)
        return 0;
    bool ok = false;
    const int status = parts.at(1).toInt(&ok);
    return ok ? status : 0;
}

// One name lookup. The system resolver cannot be interrupted, so it runs on a thread of its
// own that nobody waits for: a lookup stuck on an unreachable name server holds up neither
// the next attempt nor the end of the program. Whoever waits for the answer registers a
// receiver and clears it when it goes away.
struct SLookup
{
    std::mutex mutex;
    QObject* receiver = nullptr;
    std::function<void()> onDone; // run on the receiver's thread
    bool done = false;
    QList<QHostAddress> addresses;
};

void startLookup(const std::shared_ptr<SLookup>& lookup, const QByteArray& host)
{
    std::thread([lookup, host] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        QList<QHostAddress> addresses;
        if (getaddrinfo(host.constData(), nullptr, &hints, &found) == 0) {
            for (const addrinfo* a = found; a; a = a->ai_next) {
                const QHostAddress address(a->ai_addr);
                if (!address.isNull() && !addresses.contains(address))
                    addresses.append(address);
            }
            freeaddrinfo(found);
        }
        const std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->addresses = addresses;
        lookup->done = true;
        if (lookup->receiver)
            QMetaObject::invokeMethod(lookup->receiver, lookup->onDone, Qt::QueuedConnection);
    }).detach();
}

} // namespace

CAdvertProbeThread::CAdvertProbeThread(const QString& advertUrl, std::atomic<bool>& online, int intervalMs,
                                       int timeoutMs, QObject* parent)
    : QThread(parent)
    , m_url(advertUrl.trimmed())
    , m_online(online)
    , m_intervalMs(intervalMs)
    , m_timeoutMs(timeoutMs)
{
}

CAdvertProbeThread::~CAdvertProbeThread()
{
    Stop();
}

void CAdvertProbeThread::Stop()
{
    requestInterruption();
    // A quit() that comes before run() reaches exec() still makes exec() return at once.
    quit();
    wait();
}

void CAdvertProbeThread::run()
{
    const QUrl url(m_url);
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 || url.host().isEmpty() ||
        m_online.load(std::memory_order_acquire))
        return;

    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    quint16 port = static_cast<quint16>(url.port(80));
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray proxyAuthorization;
    // Where the system sends web traffic through a proxy (http_proxy, no_proxy and
    // the desktop's settings), the probe asks the proxy for the whole address.
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    if (!proxies.isEmpty() && proxies.first().type() == QNetworkProxy::HttpProxy) {
        const QNetworkProxy& proxy = proxies.first();
        host = proxy.hostName().toLatin1();
        port = proxy.port();
        target = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment).toEncoded();
        if (!proxy.user().isEmpty())
            proxyAuthorization = "Proxy-Authorization: Basic " +
                                 (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64() +
                                 "\r\n";
    }
    // Fetched from the server, never from a cache; only the status line is ever read.
    const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " +
                               url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() +
                               "\r\n" + proxyAuthorization +
                               "User-Agent: Tarelog\r\nAccept: */*\r\nCache-Control: no-cache\r\n"
                               "Pragma: no-cache\r\nConnection: close\r\n\r\n";

    QObject context;
    QTimer pause;
    pause.setSingleShot(true);
    pause.setInterval(m_intervalMs);
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setInterval(m_timeoutMs);
    QTcpSocket socket;
    std::shared_ptr<SLookup> lookup;
    QList<QHostAddress> candidates;
    QByteArray answer;
    bool inAttempt = false;
    bool connected = false;

    auto finish = [&](int status) {
        if (!inAttempt)
            return;
        inAttempt = false;
        deadline.stop();
        socket.abort();
        if (isInterruptionRequested())
            return;
        if (isOnlineStatus(status))
            m_online.store(true, std::memory_order_release);
        emit attemptFinished(status);
        if (isOnlineStatus(status))
            quit();
        else
            pause.start();
    };
    // The addresses of a name are tried in turn until one takes the connection.
    auto connectNext = [&] {
        if (!inAttempt)
            return;
        if (candidates.isEmpty()) {
            finish(0);
            return;
        }
        socket.abort();
        answer.clear();
        connected = false;
        socket.connectToHost(candidates.takeFirst(), port);
    };

    QObject::connect(&socket, &QTcpSocket::connected, &context, [&] {
        connected = true;
        socket.write(request);
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &context, [&] {
        answer += socket.read(1024 - answer.size());
        const qsizetype eol = answer.indexOf('\n');
        if (eol >= 0)
            finish(parseStatusLine(answer.left(eol)));
        else if (answer.size() >= 1024)
            finish(0);
    });
    // Closed by the server, or the connection failed.
    auto closed = [&] {
        if (!inAttempt)
            return;
        if (connected) {
            // Whatever came before the close still counts.
            if (socket.isOpen())
                answer += socket.read(1024 - answer.size());
            const qsizetype eol = answer.indexOf('\n');
            finish(parseStatusLine(eol >= 0 ? answer.left(eol) : answer));
        } else {
            QMetaObject::invokeMethod(&context, connectNext, Qt::QueuedConnection);
        }
    };
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &context, closed);
    QObject::connect(&socket, &QTcpSocket::disconnected, &context, closed);
    QObject::connect(&deadline, &QTimer::timeout, &context, [&] { finish(0); });

    QObject::connect(&pause, &QTimer::timeout, &context, [&] {
        inAttempt = true;
        deadline.start();
        QHostAddress literal;
        if (literal.setAddress(QString::fromLatin1(host))) {
            candidates = {literal};
            connectNext();
            return;
        }
        // A lookup still stuck from an earlier attempt is waited for, not repeated.
        if (lookup && !lookup->done)
            return;
        lookup = std::make_shared<SLookup>();
        lookup->receiver = &context;
        lookup->onDone = [&, which = lookup.get()] {
            if (lookup.get() != which)
                return;
            const std::lock_guard<std::mutex> lock(which->mutex);
            candidates = which->addresses;
            QMetaObject::invokeMethod(&context, connectNext, Qt::QueuedConnection);
        };
        startLookup(lookup, host);
    });

    pause.start();
    exec();

    if (lookup) {
        const std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->receiver = nullptr;
    }
}
