// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ServerForwarder.h"

#include "store/ForwardMark.h"
#include "store/ServerReadings.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

CServerForwarder::CServerForwarder(QObject* parent)
    : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("forward"));
}

CServerForwarder::~CServerForwarder()
{
    stop();
}

void CServerForwarder::start(const SOptions& options)
{
    if (m_thread.isRunning())
        return;
    m_options = options;
    m_stopping = false;
    m_nudged = false;
    m_attempts = 0;
    m_mark = -1;
    m_tableReady = false;
    m_retryPause = m_options.firstRetry;
    {
        QMutexLocker lock(&m_stateLock);
        m_state = SServerState();
    }
    auto* context = new QObject;
    m_timer = new QTimer(context);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, context, [this] { step(); });
    context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, context, &QObject::deleteLater);
    {
        QMutexLocker lock(&m_contextLock);
        m_context = context;
    }
    m_thread.start();
    QMetaObject::invokeMethod(
        context, [this] { step(); }, Qt::QueuedConnection);
}

void CServerForwarder::stop()
{
    if (!m_thread.isRunning())
        return;
    m_stopping = true;
    {
        QMutexLocker lock(&m_contextLock);
        m_context = nullptr;
    }
    m_thread.quit();
    m_thread.wait();
    // The thread has ended (and its timers and socket watch with it): its
    // connections can go from here.
    m_timer = nullptr;
    m_notifier = nullptr;
    m_pg.reset();
    m_db.reset();
}

void CServerForwarder::nudge()
{
    QMutexLocker lock(&m_contextLock);
    if (!m_context || m_nudged.exchange(true))
        return; // one nudge in the queue serves every reading stored meanwhile
    QMetaObject::invokeMethod(
        m_context, [this] { onNudge(); }, Qt::QueuedConnection);
}

SServerState CServerForwarder::state() const
{
    QMutexLocker lock(&m_stateLock);
    return m_state;
}

void CServerForwarder::onNudge()
{
    if (!m_nudged.exchange(false) || m_stopping)
        return;
    SServerState::EStatus status;
    {
        QMutexLocker lock(&m_stateLock);
        status = m_state.status;
    }
    if (status == SServerState::Connected) {
        step();
        return;
    }
    // While the server is away a reading only adds to the count; the retry
    // keeps its pace (a refusal must not be tried at every weighing).
    QMutexLocker lock(&m_stateLock);
    const SServerState before = m_state;
    lock.unlock();
    publish(before.status, before.error);
}

bool CServerForwarder::shouldStop()
{
    if (m_stopping)
        return true;
    if (Clock::now() >= m_deadline) {
        m_timedOut = true;
        return true;
    }
    return false;
}

void CServerForwarder::beginStatement()
{
    m_deadline = Clock::now() + m_options.answerTimeout;
    m_timedOut = false;
}

bool CServerForwarder::openJournal()
{
    if (!m_db) {
        int rc = 0;
        m_db = OpenForwardJournal(m_options.databaseFile, m_options.legacyCodePage, &rc);
        if (!m_db) {
            fail({EPgFailure::Passing,
                  QCoreApplication::translate("CServerForwarder", "%1 cannot be opened (error %2)")
                      .arg(m_options.databaseFile)
                      .arg(rc),
                  {}});
            return false;
        }
    }
    if (m_mark < 0 && ReadForwardMark(m_db.get(), m_options.server, m_options.station, &m_mark) != 0) {
        m_mark = -1;
        fail({EPgFailure::Passing,
              QStringLiteral("%1: %2").arg(m_options.databaseFile, DbLastError(m_db.get())),
              {}});
        return false;
    }
    return true;
}

void CServerForwarder::step()
{
    m_nudged = false;
    m_timer->stop();
    if (m_stopping || !openJournal())
        return;
    const PgStopCheck stopCheck = [this] { return shouldStop(); };
    if (!m_pg || !m_pg->isOpen()) {
        watchSocket(false);
        m_pg.reset();
        m_tableReady = false;
        ++m_attempts;
        SPgError error;
        m_deadline = Clock::time_point::max(); // the connection has a timeout of its own
        m_pg = PgConnect(m_options.server, &error, stopCheck);
        if (!m_pg) {
            fail(error);
            return;
        }
    }
    if (!m_tableReady) {
        SPgError error;
        beginStatement();
        if (!CreateServerTable(m_pg.get(), &error, stopCheck)) {
            fail(error);
            return;
        }
        m_tableReady = true;
    }
    forwardWaiting();
}

void CServerForwarder::forwardWaiting()
{
    const PgStopCheck stopCheck = [this] { return shouldStop(); };
    // Through a long backlog the count of what waits is told once a second, not
    // after every batch: counting a large backlog costs as much as a batch.
    auto lastTold = Clock::now();
    for (;;) {
        if (m_stopping)
            return;
        CCellTable rows;
        if (SelectReadingsToForward(m_db.get(), m_mark, m_options.batchRows, rows) != 0) {
            fail({EPgFailure::Passing,
                  QStringLiteral("%1: %2").arg(m_options.databaseFile, DbLastError(m_db.get())),
                  {}});
            return;
        }
        const int count = rows.rowCount();
        if (count == 0)
            break;
        SPgError error;
        QList<qint64> repeated;
        beginStatement();
        if (!InsertServerReadings(m_pg.get(), m_options.station, rows, &repeated, &error, stopCheck)) {
            fail(error);
            return;
        }
        if (!repeated.isEmpty() && !sameAsServer(rows, repeated, &error)) {
            fail(error);
            return;
        }
        m_mark = rows.utf8At(static_cast<qsizetype>(count) * ForwardColumnCount + FwdId).toLongLong();
        // Should this write fail, the mark stays in memory and goes with the next
        // batch; at worst a restart sends readings again, which the server ignores.
        WriteForwardMark(m_db.get(), m_options.server, m_options.station, m_mark);
        m_retryPause = m_options.firstRetry;
        emit forwarded(m_mark);
        if (count < m_options.batchRows)
            break;
        if (Clock::now() - lastTold >= std::chrono::seconds(1)) {
            publish(SServerState::Connected);
            lastTold = Clock::now();
        }
    }
    publish(SServerState::Connected);
    watchSocket(true);
    m_timer->start(m_options.poll);
}

// Readings the server held already: sent before a crash or a lost answer, the
// same reading; otherwise another file goes by this station's name.
bool CServerForwarder::sameAsServer(const CCellTable& rows, const QList<qint64>& repeated, SPgError* error)
{
    CCellTable held;
    beginStatement();
    if (!SelectServerReadings(m_pg.get(), m_options.station, repeated, held, error,
                              [this] { return shouldStop(); }))
        return false;
    QHash<qint64, int> heldRow;
    for (int r = 0; r < held.rowCount(); ++r)
        heldRow.insert(held.utf8At(static_cast<qsizetype>(r + 1) * ForwardColumnCount + FwdId).toLongLong(),
                       r);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint64 id =
            rows.utf8At(static_cast<qsizetype>(r + 1) * ForwardColumnCount + FwdId).toLongLong();
        if (!repeated.contains(id))
            continue;
        const auto found = heldRow.constFind(id);
        bool same = found != heldRow.constEnd();
        for (int c = FwdAddTime; same && c < ForwardColumnCount; ++c)
            same = held.utf8At(static_cast<qsizetype>(*found + 1) * ForwardColumnCount + c) ==
                   rows.utf8At(static_cast<qsizetype>(r + 1) * ForwardColumnCount + c);
        if (!same) {
            *error = {EPgFailure::Refused,
                      QCoreApplication::translate(
                          "CServerForwarder",
                          "the server holds another reading %1 of station \"%2\" (stored %3); is another "
                          "Tarelog.db using this station's name?")
                          .arg(id)
                          .arg(m_options.station, rows.cell(r, FwdAddTime)),
                      {}};
            return false;
        }
    }
    return true;
}

void CServerForwarder::fail(SPgError error)
{
    if (m_stopping)
        return;
    if (error.kind == EPgFailure::Stopped && m_timedOut)
        error = {EPgFailure::Passing,
                 QCoreApplication::translate("CServerForwarder", "no answer from the server within %1 s")
                     .arg(m_options.answerTimeout.count() / 1000.0),
                 {}};
    watchSocket(false);
    // Whatever went wrong, the next try starts on a fresh connection.
    m_pg.reset();
    m_tableReady = false;
    const bool refused = error.kind == EPgFailure::Refused;
    publish(refused ? SServerState::Refused : SServerState::Offline, error.message);
    if (refused) {
        m_timer->start(m_options.refusedRetry);
    } else {
        m_timer->start(m_retryPause);
        m_retryPause = std::min(m_retryPause * 2, m_options.longestRetry);
    }
}

void CServerForwarder::publish(SServerState::EStatus status, const QString& error)
{
    qint64 waiting = 0;
    if (m_db && m_mark >= 0)
        CountReadingsAfter(m_db.get(), m_mark, &waiting);
    SServerState next;
    {
        QMutexLocker lock(&m_stateLock);
        next = m_state;
    }
    next.status = status;
    next.error = status == SServerState::Connected ? QString() : error;
    next.waiting = waiting;
    const bool away = status == SServerState::Offline || status == SServerState::Refused;
    if (!away)
        next.offlineSince = QDateTime();
    else if (!next.offlineSince.isValid())
        next.offlineSince = QDateTime::currentDateTime();
    {
        QMutexLocker lock(&m_stateLock);
        if (next == m_state)
            return;
        m_state = next;
    }
    emit stateChanged(next);
}

void CServerForwarder::watchSocket(bool watch)
{
    if (m_notifier) {
        // Off at once (the socket may close next); deleted later, as this may run
        // inside the notifier's own signal.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (!watch || !m_pg || m_pg->socket() < 0)
        return;
    m_notifier = new QSocketNotifier(m_pg->socket(), QSocketNotifier::Read, m_timer->parent());
    connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] {
        if (m_pg && m_pg->checkAlive())
            return;
        m_retryPause = m_options.firstRetry;
        fail({EPgFailure::Passing,
              QCoreApplication::translate("CServerForwarder", "the server closed the connection"),
              {}});
    });
}
