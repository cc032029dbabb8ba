// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Peers of the ways out for tests: a free port on 127.0.0.1 and a webhook
// receiver that answers a number of requests 500, then 200.

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// An HTTP server for the webhook: answers the first `failures` requests with
// 500, the rest with 200, and keeps every body and header it got.
class CHookServer : public QObject
{
public:
    explicit CHookServer(int failures)
        : m_failures(failures)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                auto* buffer = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                    if (headerEnd < 0)
                        return;
                    const QByteArray head = buffer->left(headerEnd);
                    qsizetype length = 0;
                    for (const QByteArray& line : head.split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    if (buffer->size() < headerEnd + 4 + length)
                        return;
                    requests << SRequest{head, buffer->mid(headerEnd + 4, length)};
                    const bool fail = requests.size() <= m_failures;
                    s->write(fail ? "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"
                                  : "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
                    buffer->clear();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    s->deleteLater();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/hook").arg(m_server.serverPort())); }
    struct SRequest
    {
        QByteArray head;
        QByteArray body;
    };
    QList<SRequest> requests;
    // The IDs of the readings answered 200, in order.
    QList<qint64> delivered() const
    {
        QList<qint64> ids;
        for (int i = m_failures; i < requests.size(); ++i)
            ids << QJsonDocument::fromJson(requests[i].body).object().value(QStringLiteral("id")).toInteger();
        return ids;
    }

private:
    QTcpServer m_server;
    int m_failures;
};
