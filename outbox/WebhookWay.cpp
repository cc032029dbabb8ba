// SPDX-License-Identifier: GPL-3.0-or-later
#include "outbox/WebhookWay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Uses the "CWebhookWay" context, so the messages of these free functions are translated together
// with the class's own.
QString tr(const char* text)
{
    return QCoreApplication::translate("CWebhookWay", text);
}

QNetworkRequest requestFor(const QUrl& url, const QString& token)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The Authorization header is sent only when a token is set.
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // A transfer with no data for kTimeoutMs is aborted, so a server that never answers ends in
    // failed() instead of holding the one-reading window forever.
    request.setTransferTimeout(CWebhookWay::kTimeoutMs);
    return request;
}

// Empty for a 2xx answer, else what went wrong.
QString outcome(QNetworkReply* reply)
{
    // The status is 0 when no HTTP answer came at all (refused connection, TLS error, timeout). In
    // that case the network error text is used below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 200 && status < 300)
        return {};
    // Any other answer names its status, such as "the webhook answered 404 Not Found".
    if (status > 0)
        return tr("the webhook answered %1 %2")
            .arg(status)
            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    return reply->errorString();
}

} // namespace

bool CWebhookWay::CheckUrl(const QString& text, QString* error)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        *error = tr("a webhook is an http:// or https:// address");
        return false;
    }
    if (!url.password().isEmpty()) {
        *error = tr("the webhook's address holds a password: give a token in a token file instead");
        return false;
    }
    return true;
}

CWebhookWay::CWebhookWay(const QUrl& url, const QString& token)
    : m_url(url)
    , m_token(token)
{
}

void CWebhookWay::start()
{
    // ready() reports true from here on.
    m_net = new QNetworkAccessManager(this);
}

void CWebhookWay::stop()
{
    // After this, ready() is false and each send() fails its reading with "not started" until
    // start() runs again.
    delete m_net;
    m_net = nullptr;
}

void CWebhookWay::send(qint64 id, const QByteArray& json)
{
    if (!m_net) {
        emit failed(id, tr("not started"));
        return;
    }
    QNetworkReply* reply = m_net->post(requestFor(m_url, m_token), json);
    connect(reply, &QNetworkReply::finished, this, [this, reply, id] {
        // deleteLater only takes effect once control returns to the event loop, so outcome() below
        // can still read the reply.
        reply->deleteLater();
        const QString problem = outcome(reply);
        if (problem.isEmpty())
            emit delivered(id);
        else
            emit failed(id, problem);
    });
}

// Blocks the caller in a local event loop on its own network manager. The loop quits on whichever
// comes first, the reply finishing or timeoutMs passing.
QString CWebhookWay::Test(const QUrl& url, const QString& token, const QString& station, int timeoutMs)
{
    QNetworkAccessManager net;
    QJsonObject body;
    body.insert(QStringLiteral("test"), true);
    body.insert(QStringLiteral("station"), station);
    QNetworkReply* reply = net.post(requestFor(url, token), QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QString result;
    // A reply that has not finished means the timer ended the loop, so the request is aborted
    // instead of left running.
    if (!reply->isFinished()) {
        reply->abort();
        result = tr("no answer from the webhook in time");
    } else {
        result = outcome(reply);
    }
    // The reply is freed here, while its manager still exists.
    delete reply;
    return result;
}
