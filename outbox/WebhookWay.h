// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "outbox/OutboxWay.h"

#include <QUrl>

class QNetworkAccessManager;

// Readings POSTed to a URL as JSON (Content-Type: application/json), one at a
// time so that the receiver gets them in order: a 2xx answer delivers the
// reading, anything else or no answer within kTimeoutMs fails it (the outbox
// sends it again after a growing pause). HTTPS checks the server's certificate
// (the system's CAs); a token, when there is one, goes as "Authorization: Bearer …".
class CWebhookWay : public COutboxWay
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 15000;

    // http:// or https:// only; false with the reason (a URL with a password in
    // it is refused: the token file is the place for secrets).
    static bool CheckUrl(const QString& url, QString* error);

    CWebhookWay(const QUrl& url, const QString& token);

    QString name() const override { return QStringLiteral("Webhook"); }
    void start() override;
    void stop() override;
    int window() const override { return 1; }
    bool ready() const override { return m_net != nullptr; }
    void send(qint64 id, const QByteArray& json) override;

    // POSTs {"test": true, "station": …} and waits (at most timeoutMs): the
    // integration panel's test. Empty when a 2xx came back, else why not.
    static QString Test(const QUrl& url, const QString& token, const QString& station, int timeoutMs = 10000);

private:
    QUrl m_url;
    QString m_token;
    QNetworkAccessManager* m_net = nullptr;
};
