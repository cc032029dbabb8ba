// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// One way out of the outbox (an MQTT broker, a webhook): it takes readings as
// JSON, one at a time or several in flight, and says for each whether it was
// delivered. The outbox decides what to send and keeps the order and the marks;
// a way only carries. Lives on the outbox's thread; its signals may be emitted
// from a thread of the way's own (they reach the outbox queued).
class COutboxWay : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~COutboxWay() override = default;

    // The way's name: the key of its mark in Tarelog.db and the head of its
    // field in the status line ("MQTT", "Webhook").
    virtual QString name() const = 0;
    // On the outbox's thread, once it runs.
    virtual void start() = 0;
    // On the outbox's thread, before it ends: a way with a session closes it in order.
    virtual void stop() = 0;
    // How many readings may be in flight at once; 1 keeps a receiver's order strict.
    virtual int window() const = 0;
    // Whether readings can go now (a broker connected); a way that connects for
    // each reading is always ready and says so by its results.
    virtual bool ready() const = 0;
    virtual void send(qint64 id, const QByteArray& json) = 0;

signals:
    void delivered(qint64 id);
    // Not delivered: everything from this reading on is sent again, after a pause.
    void failed(qint64 id, const QString& error);
    // A way with a session: it came up, or went down (why).
    void connectionChanged(bool connected, const QString& error);
};
