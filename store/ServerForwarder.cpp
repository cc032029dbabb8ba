// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/ServerForwarder.h"

#include "store/FileIdentity.h"
#include "store/ForwardJournal.h"
#include "store/ServerReadings.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QSysInfo>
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
    m_registered = false;
    m_identity = QUuid();
    m_takeOverFrom = m_options.takeOverFrom;
    m_deletedSeen.clear();
    m_deletedNoted.clear();
    m_awaySince = QDateTime();
    m_holder = SStationHolder();
    m_station.clear();
    m_renamedFrom.clear();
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
    // How far the server had got, for the count of readings waiting at the next start.
    if (m_db && m_mark >= 0)
        remember(m_awaySince);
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
        if (m_db) {
            m_identity = FileIdentity(m_db.get(), &rc);
            if (m_identity.isNull())
                m_db.reset();
        }
        if (!m_db) {
            fail({EPgFailure::Passing,
                  QCoreApplication::translate("CServerForwarder", "%1 cannot be opened (error %2)")
                      .arg(m_options.databaseFile)
                      .arg(rc),
                  {}});
            return false;
        }
        // Since when the server has been away, and how far it had got, as the last
        // run left it: shown until the server answers.
        const SServerMemory memory = ReadServerMemory(m_db.get(), m_options.server);
        m_awaySince = memory.awaySince;
        m_mark = memory.knownOnServer;
        QMutexLocker lock(&m_stateLock);
        m_state.offlineSince = m_awaySince;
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
        m_registered = false;
        ++m_attempts;
        SPgError error;
        m_deadline = Clock::time_point::max(); // the connection has a timeout of its own
        m_pg = PgConnect(m_options.server, &error, stopCheck);
        if (!m_pg) {
            fail(error);
            return;
        }
    }
    if (!m_registered && !prepareServer())
        return;
    forwardWaiting();
}

// The tables, the file's registration and where to go on; then what was set aside.
bool CServerForwarder::prepareServer()
{
    const PgStopCheck stopCheck = [this] { return shouldStop(); };
    SPgError error;
    beginStatement();
    if (!CreateServerTable(m_pg.get(), &error, stopCheck)) {
        fail(error);
        return false;
    }
    SStationRegistration registration;
    beginStatement();
    const QString host = m_options.host.isEmpty() ? QSysInfo::machineHostName() : m_options.host;
    // Whether the last reading an earlier version sent under this name is this file's.
    const OwnReadingCheck isOwnReading = [this](const QList<QByteArray>& row) {
        CCellTable local;
        const qint64 id = row.value(FwdId).toLongLong();
        // The earlier version's rows have no seal: the values tell.
        if (row.size() < FwdSeal || SelectReadingsToForward(m_db.get(), id - 1, 1, local) != 0 ||
            local.rowCount() != 1)
            return false;
        for (int c = 0; c < FwdSeal; ++c)
            if (local.utf8At(ForwardColumnCount + c) != row.at(c))
                return false;
        return true;
    };
    if (!RegisterStation(m_pg.get(), m_identity, m_options.station, host, m_takeOverFrom, &registration,
                         &error, stopCheck, isOwnReading)) {
        fail(error);
        return false;
    }
    if (registration.result == SStationRegistration::NameTaken) {
        // Nothing of this file goes until the operator says which file is the station.
        m_holder = registration.holder;
        const QString lastSent = m_holder.lastSent.isValid()
                                     ? m_holder.lastSent.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                     : QCoreApplication::translate("CServerForwarder", "never");
        fail({EPgFailure::Refused,
              QCoreApplication::translate("CServerForwarder",
                                          "the station name \"%1\" belongs to another Tarelog.db, on host %2 "
                                          "(last sent: %3); nothing of this file was stored. If this PC "
                                          "replaces that one, confirm it in the server panel.")
                  .arg(m_options.station, m_holder.host, lastSent),
              {}});
        return false;
    }
    m_holder = SStationHolder();
    // Taken over once: should the other file take the name back later, that is
    // for the operator to settle again, not for this file to undo by itself.
    m_takeOverFrom = QUuid();
    m_station = m_options.station;
    if (!registration.renamedFrom.isEmpty())
        m_renamedFrom = registration.renamedFrom;
    m_mark = registration.resumeAfter;
    m_deletedSeen.clear();
    m_registered = true;
    m_retryPause = m_options.firstRetry;
    // The server (or the settings) changed since these were refused: once more.
    return retrySetAside() && syncDeleted();
}

// Sends one batch. What the server refused is noted in the file before the
// server commits, so a crash never forgets a reading the server moved past; a
// reading set aside earlier that the server took loses its note only after the
// commit (a note that outlives a crash sends the reading once more, which the
// server recognises). False: failed (and handled).
bool CServerForwarder::sendBatch(const CCellTable& rows, bool retry)
{
    SServerBatch batch;
    batch.file = m_identity;
    batch.zone = m_options.zone;
    SBatchResult result;
    SPgError error;
    beginStatement();
    const bool ok = SendServerBatch(
        m_pg.get(), batch, rows, &result, &error,
        [this](const SBatchResult& r) {
            return WriteServerNotes(m_db.get(), EServerNote::SetAside, r.setAside) == 0;
        },
        [this] { return shouldStop(); });
    if (!ok) {
        fail(error);
        return false;
    }
    if (result.replaced) {
        // Another file has taken the name meanwhile: registering again says which.
        m_registered = false;
        m_timer->start(0);
        return false;
    }
    if (retry)
        WriteServerNotes(m_db.get(), EServerNote::SetAside, {}, result.taken);
    m_station = result.station;
    return true;
}

bool CServerForwarder::retrySetAside()
{
    qint64 after = 0;
    for (;;) {
        CCellTable rows;
        if (SelectSetAsideReadings(m_db.get(), after, m_options.batchRows, rows) != 0) {
            fail({EPgFailure::Passing,
                  QStringLiteral("%1: %2").arg(m_options.databaseFile, DbLastError(m_db.get())),
                  {}});
            return false;
        }
        const int count = rows.rowCount();
        if (count == 0)
            return true;
        if (!sendBatch(rows, true))
            return false;
        after = rows.utf8At(static_cast<qsizetype>(count) * ForwardColumnCount + FwdId).toLongLong();
    }
}

bool CServerForwarder::syncDeleted()
{
    m_lastDeletedLook = Clock::now();
    QList<SServerNote> deleted;
    SPgError error;
    beginStatement();
    if (!SelectDeletedOnServer(m_pg.get(), m_identity, m_deletedSeen, &deleted, &m_deletedSeen, &error,
                               [this] { return shouldStop(); })) {
        fail(error);
        return false;
    }
    // The look reaches back a while: what is noted already is not written again.
    QList<SServerNote> fresh;
    for (const SServerNote& note : std::as_const(deleted))
        if (!m_deletedNoted.contains(note.localId))
            fresh.append(note);
    if (fresh.isEmpty())
        return true;
    if (WriteServerNotes(m_db.get(), EServerNote::Deleted, fresh) != 0) {
        m_deletedSeen.clear(); // written at the next look
        return true;
    }
    for (const SServerNote& note : std::as_const(fresh))
        m_deletedNoted.insert(note.localId);
    return true;
}

void CServerForwarder::forwardWaiting()
{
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
        if (!sendBatch(rows, false))
            return;
        m_mark = rows.utf8At(static_cast<qsizetype>(count) * ForwardColumnCount + FwdId).toLongLong();
        m_retryPause = m_options.firstRetry;
        emit forwarded(m_mark);
        if (count < m_options.batchRows)
            break;
        if (Clock::now() - lastTold >= std::chrono::seconds(1)) {
            publish(SServerState::Connected);
            lastTold = Clock::now();
        }
    }
    // Deletions on the server, looked for at the pace of the look for new readings
    // (not after every reading: a station weighing fast would ask at every one).
    if (Clock::now() - m_lastDeletedLook >= m_options.poll) {
        if (!syncDeleted())
            return;
    }
    publish(SServerState::Connected);
    watchSocket(true);
    m_timer->start(m_options.poll);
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
    m_registered = false;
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
    SServerState next;
    {
        QMutexLocker lock(&m_stateLock);
        next = m_state;
    }
    if (m_db) {
        qint64 waiting = 0;
        CountReadingsAfter(m_db.get(), std::max<qint64>(m_mark, 0), &waiting);
        next.waiting = waiting;
        CountSetAside(m_db.get(), &next.setAside, &next.setAsideReason);
    }
    next.status = status;
    next.error = status == SServerState::Connected ? QString() : error;
    next.station = m_station;
    next.renamedFrom = m_renamedFrom;
    next.holder = m_holder;
    const bool away = status == SServerState::Offline || status == SServerState::Refused;
    if (status == SServerState::Connected)
        next.offlineSince = QDateTime();
    else if (away && !next.offlineSince.isValid())
        next.offlineSince = QDateTime::currentDateTime();
    // Kept in the file when it changes, so a restart still says since when.
    if (next.offlineSince != m_awaySince)
        remember(next.offlineSince);
    {
        QMutexLocker lock(&m_stateLock);
        if (next == m_state)
            return;
        m_state = next;
    }
    emit stateChanged(next);
}

void CServerForwarder::remember(const QDateTime& awaySince)
{
    if (!m_db)
        return;
    SServerMemory memory;
    memory.awaySince = awaySince;
    memory.knownOnServer = m_mark;
    if (WriteServerMemory(m_db.get(), m_options.server, memory) == 0)
        m_awaySince = awaySince;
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
