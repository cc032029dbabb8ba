#include "advert/AdvertProbeThread.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

std::atomic<bool> advertOnline{false};

namespace {

bool isOnlineStatus(int status)
{
    return status >= 200 && status <= 300;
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
    if (m_url.isEmpty() || !url.isValid() || m_online.load(std::memory_order_acquire))
        return;

    // The timer outlives the manager: destroying the manager aborts an attempt in flight,
    // whose handler is bound to the timer and must find it still there.
    QTimer pause;
    pause.setSingleShot(true);
    pause.setInterval(m_intervalMs);
    QNetworkAccessManager net;

    QObject::connect(&pause, &QTimer::timeout, &net, [&] {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        // A redirect is an answer of its own (3xx), not something to follow.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tarelog"));
        request.setTransferTimeout(m_timeoutMs);
        QNetworkReply* reply = net.get(request);

        // The status line is all we need: the attempt is settled as soon as the headers are
        // in, and the rest of the answer is dropped.
        auto settle = [&, reply] {
            if (isInterruptionRequested())
                return;
            const QVariant attribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!attribute.isValid() && reply->isRunning())
                return;
            reply->disconnect(&pause);
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
            reply->deleteLater();
            const int status = attribute.toInt();
            if (isOnlineStatus(status))
                m_online.store(true, std::memory_order_release);
            emit attemptFinished(status);
            if (isOnlineStatus(status))
                quit();
            else
                pause.start();
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &pause, settle);
        QObject::connect(reply, &QNetworkReply::finished, &pause, settle);
    });

    pause.start();
    exec();
}
