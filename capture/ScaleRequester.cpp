// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/ScaleRequester.h"

#include "capture/ScaleDecoder.h"

#include <algorithm>

// The decoder is held by reference, so it must outlive this requester.
CScaleRequester::CScaleRequester(const CScaleDecoder& decoder, Writer write, QObject* parent)
    : QObject(parent)
    , m_decoder(decoder)
    , m_write(std::move(write))
{
    // A precise timer keeps each tick close to the set period.
    m_interval.setTimerType(Qt::PreciseTimer);
    // A tick only marks a request as pending and tries it once. If the request is blocked, the
    // retry timer carries it on, so ticks that come while it waits merge into that one request.
    connect(&m_interval, &QTimer::timeout, this, [this] {
        m_pending = true;
        trySend();
    });
    // The retry timer fires once, 20 ms after it starts. trySend starts it again for as long as
    // blocked() holds.
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetry);
    connect(&m_retry, &QTimer::timeout, this, [this] { trySend(); });
}

void CScaleRequester::setCommand(const QByteArray& bytes)
{
    m_command = bytes;
    // An empty command drops the pending request and its retry, so nothing is sent until a command
    // is set again.
    if (m_command.isEmpty()) {
        m_pending = false;
        m_retry.stop();
    }
    updateTimer();
}

void CScaleRequester::setInterval(int seconds)
{
    // A negative interval is clamped to 0, which means requests go out only on demand.
    m_intervalSeconds = std::max(0, seconds);
    updateTimer();
}

void CScaleRequester::setPortOpen(bool open)
{
    // Repeating the current state changes nothing, so a running timer is not restarted.
    if (open == m_portOpen)
        return;
    m_portOpen = open;
    // Opening or closing the port drops the wait for an answer, so the first request after
    // reopening is not held back for kAnswerWait.
    m_awaitingAnswer = false;
    if (!open) {
        m_pending = false;
        m_retry.stop();
    }
    updateTimer();
}

void CScaleRequester::updateTimer()
{
    const bool run = m_portOpen && m_intervalSeconds > 0 && !m_command.isEmpty();
    if (!run) {
        m_interval.stop();
        return;
    }
    const int ms = m_intervalSeconds * 1000;
    // The timer restarts only when it is stopped or its period changed. Calling setInterval(5)
    // twice leaves the 5000 ms timer running and its next tick unmoved.
    if (!m_interval.isActive() || m_interval.interval() != ms)
        m_interval.start(ms);
}

CScaleRequester::EResult CScaleRequester::requestNow()
{
    if (m_command.isEmpty())
        return EResult::NoCommand;
    if (!m_portOpen)
        return EResult::PortClosed;
    // This request goes through the same checks as a timer tick. When the result is Waiting, the
    // retry timer still sends it later.
    m_pending = true;
    return trySend();
}

bool CScaleRequester::blocked() const
{
    // A printout is arriving: the request would land in the middle of it.
    if (m_decoder.burstInProgress())
        return true;
    // With a line monitor set, a request is blocked until the line has been silent for kQuiet as
    // of now.
    if (m_lineActivity && !m_lineActivity().quietFor(kQuiet, std::chrono::steady_clock::now()))
        return true;
    // The scale has not begun to answer the last request yet.
    return m_awaitingAnswer && m_decoder.linesCompleted() == m_linesAtSend &&
           std::chrono::steady_clock::now() - m_sentAt < kAnswerWait;
}

CScaleRequester::EResult CScaleRequester::trySend()
{
    // A retry that fires after the request has already gone out finds nothing pending and sends
    // nothing.
    if (!m_pending || m_command.isEmpty() || !m_portOpen)
        return EResult::NoCommand;
    if (blocked()) {
        if (!m_retry.isActive())
            m_retry.start();
        return EResult::Waiting;
    }
    // The pending flag is cleared before the write, so a failed write is not retried; the next
    // tick or requestNow starts a new request.
    m_pending = false;
    m_retry.stop();
    if (!m_write(m_command))
        return EResult::Failed;
    // The next request is held until the decoder completes a line beyond this count or kAnswerWait
    // has passed.
    m_awaitingAnswer = true;
    m_sentAt = std::chrono::steady_clock::now();
    m_linesAtSend = m_decoder.linesCompleted();
    emit requestSent();
    return EResult::Sent;
}
