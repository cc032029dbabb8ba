// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/LineActivity.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class CScaleDecoder;

// Asks the scale for its weight: the request command, once on demand or every
// few seconds while the port is open. A request never goes out while the answer
// to the previous one (or any printout) is arriving: it waits until the burst
// has ended and the line has carried no byte for kQuiet (also bytes that no
// chunk has delivered yet), and after a request until the scale has answered or
// kAnswerWait has passed. The port's reader keeps the same silence before it
// writes, so a printout that begins meanwhile is not cut either. Lives on the
// thread that owns the port.
class CScaleRequester : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kAnswerWait{1000};
    static constexpr std::chrono::milliseconds kRetry{20};
    static constexpr std::chrono::milliseconds kQuiet{100};

    // write hands the bytes to the port; false when they cannot go.
    using Writer = std::function<bool(const QByteArray&)>;
    CScaleRequester(const CScaleDecoder& decoder, Writer write, QObject* parent = nullptr);

    // The bytes sent (empty: no request) and the interval in seconds (0: only on demand).
    void setCommand(const QByteArray& bytes);
    void setInterval(int seconds);
    QByteArray command() const { return m_command; }
    int interval() const { return m_intervalSeconds; }
    // The interval runs only while the port is open; closing drops a waiting request.
    void setPortOpen(bool open);
    // What the serial line is doing (the port's line monitor); unset: only the
    // decoder's bursts are looked at.
    void setLineActivity(std::function<SLineActivity()> activity) { m_lineActivity = std::move(activity); }

    enum class EResult
    {
        Sent,      // written to the port
        Waiting,   // goes out once the printout arriving now has ended
        NoCommand, // none is set
        PortClosed,
        Failed // the port did not take it (the device is away)
    };
    // One request now, as the button and the key ask for it.
    EResult requestNow();

    // The interval's timer, for tests.
    const QTimer& intervalTimer() const { return m_interval; }

signals:
    void requestSent();

private:
    bool blocked() const;
    // Sends the waiting request when nothing blocks it, else looks again shortly
    // and says Waiting; NoCommand when there is nothing to send.
    EResult trySend();
    void updateTimer();

    const CScaleDecoder& m_decoder;
    Writer m_write;
    std::function<SLineActivity()> m_lineActivity;
    QByteArray m_command;
    int m_intervalSeconds = 0;
    bool m_portOpen = false;
    bool m_pending = false;
    bool m_awaitingAnswer = false;
    std::chrono::steady_clock::time_point m_sentAt;
    quint64 m_linesAtSend = 0;
    QTimer m_interval;
    QTimer m_retry;
};
