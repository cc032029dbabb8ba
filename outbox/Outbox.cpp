// SPDX-License-Identifier: GPL-3.0-or-later
#include "outbox/Outbox.h"

#include "store/OutboxProgress.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// A look at the file for readings nobody nudged about, and at the counts.
constexpr int kLookMs = 3000;
// Readings fetched from the file at a time, at most.
constexpr int kBatch = 200;

} // namespace

// The registrations let SWayState lists travel in queued signals from the outbox's thread.
COutbox::COutbox()
{
    qRegisterMetaType<COutbox::SWayState>();
    qRegisterMetaType<QList<COutbox::SWayState>>();
    m_thread.setObjectName(QStringLiteral("outbox"));
}

COutbox::~COutbox()
{
    stop();
}

// Does nothing while running or when there are no ways. The ways and m_context move to the thread,
// and queued calls to m_context run there; m_context is deleted once the thread finishes.
void COutbox::start(const QString& databaseFile, int legacyCodePage,
                    std::vector<std::unique_ptr<COutboxWay>> ways, const SReadingJsonContext& context)
{
    if (m_thread.isRunning() || ways.empty())
        return;
    m_databaseFile = databaseFile;
    m_legacyCodePage = legacyCodePage;
    {
        QMutexLocker guard(&m_lock);
        m_jsonContext = context;
    }
    m_ways = std::move(ways);
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    for (auto& way : m_ways)
        way->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_context, [this] { begin(); }, Qt::QueuedConnection);
}

// The blocking call runs the cleanup on the outbox's thread while the caller waits, so it must not
// be called from that thread itself.
void COutbox::stop()
{
    if (!m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            if (m_look)
                m_look->stop();
            saveMarks();
            for (auto& way : m_ways)
                way->stop();
            // The ways live on this thread: they go before it ends.
            m_cursors.clear();
            m_ways.clear();
            m_db.reset();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // Cleared so that nudge() after stop() queues nothing.
    m_context = nullptr;
    m_look = nullptr;
}

void COutbox::setContext(const SReadingJsonContext& context)
{
    QMutexLocker guard(&m_lock);
    m_jsonContext = context;
}

void COutbox::nudge()
{
    if (m_context)
        QMetaObject::invokeMethod(
            m_context, [this] { pump(); }, Qt::QueuedConnection);
}

QList<COutbox::SWayState> COutbox::states() const
{
    QMutexLocker guard(&m_lock);
    return m_published;
}

// If the file cannot be opened m_db stays empty; every cursor then starts at 0 and pump() sends
// nothing.
void COutbox::begin()
{
    m_db = DbOpen(m_databaseFile, m_legacyCodePage);
    if (m_db)
        CreateOutboxProgressTable(m_db.get());
    m_cursors.resize(m_ways.size());
    for (size_t i = 0; i < m_ways.size(); ++i) {
        SCursor& c = m_cursors[i];
        c.way = m_ways[i].get();
        c.state.name = c.way->name();
        // A way configured now starts at the readings stored from now on.
        if (!m_db || !LoadOutboxMark(m_db.get(), c.way->name(), &c.mark)) {
            c.mark = m_db ? SelectLastReadingId(m_db.get()) : 0;
            if (m_db)
                SaveOutboxMark(m_db.get(), c.way->name(), c.mark);
        }
        c.savedMark = c.mark;
        // Sending restarts just after the last delivered reading, so readings sent but
        // unacknowledged before a restart go again.
        c.sentUpTo = c.mark;
        // A way's signals come from its own threads too (libmosquitto's): one
        // posted just before stop() ends the ways finds no cursor, and is dropped.
        connect(c.way, &COutboxWay::delivered, m_context, [this, i](qint64 id) {
            if (i < m_cursors.size())
                onDelivered(m_cursors[i], id);
        });
        connect(c.way, &COutboxWay::failed, m_context, [this, i](qint64, const QString& error) {
            if (i < m_cursors.size())
                onFailed(m_cursors[i], error);
        });
        connect(c.way, &COutboxWay::connectionChanged, m_context,
                [this, i](bool connected, const QString& error) {
                    if (i < m_cursors.size())
                        onConnection(m_cursors[i], connected, error);
                });
        c.way->start();
    }
    m_look = new QTimer(m_context);
    connect(m_look, &QTimer::timeout, m_context, [this] {
        saveMarks();
        refreshWaiting();
        pump();
    });
    m_look->start(kLookMs);
    refreshWaiting();
    pump();
}

void COutbox::pump()
{
    for (SCursor& c : m_cursors)
        pump(c);
}

// Fills the way's window from sentUpTo: with window 64 and 10 in flight it asks for min(200, 54) =
// 54 rows, and loops until the window is full or no rows remain.
void COutbox::pump(SCursor& c)
{
    if (!m_db || c.paused || !c.way->ready())
        return;
    SReadingJsonContext context;
    {
        QMutexLocker guard(&m_lock);
        context = m_jsonContext;
    }
    const int window = std::max(1, c.way->window());
    while (static_cast<int>(c.inFlight.size()) < window) {
        const int want = std::min(kBatch, window - static_cast<int>(c.inFlight.size()));
        CCellTable cells;
        int rows = 0;
        if (SelectReadingsAfter(m_db.get(), c.sentUpTo, want, cells, &rows) != 0 || rows == 0)
            return;
        for (int r = 0; r < rows; ++r) {
            const SStoredReading reading = ReadingFromRow(cells, r);
            c.sentUpTo = reading.id;
            c.inFlight.insert(reading.id);
            c.way->send(reading.id, ReadingJson(reading, context));
            if (c.paused) // the way failed at once (no connection): the rest waits
                return;
        }
    }
}

// Example: mark 4, in flight {5,6,7}. Delivering 6 leaves the mark at 4, since 5 is still out.
// Delivering 5 then moves it over 5 and 6, up to the first one still in flight, 7.
void COutbox::onDelivered(SCursor& c, qint64 id)
{
    if (c.inFlight.erase(id) == 0)
        return; // from before a reset: it is being sent again
    c.deliveredAhead.insert(id);
    // The mark moves over every delivered reading below the first still in flight.
    const qint64 limit = c.inFlight.empty() ? std::numeric_limits<qint64>::max() : *c.inFlight.begin();
    while (!c.deliveredAhead.empty() && *c.deliveredAhead.begin() < limit) {
        c.mark = *c.deliveredAhead.begin();
        c.deliveredAhead.erase(c.deliveredAhead.begin());
    }
    c.pause = kFirstRetry;
    const bool changed = c.state.status != SWayState::Connected || !c.state.error.isEmpty();
    c.state.status = SWayState::Connected;
    c.state.offlineSince = QDateTime();
    c.state.error.clear();
    if (changed)
        refreshWaiting();
    // Saved now and then, and when the way has caught up: after a crash a few are
    // sent again, which the receivers drop by their ID.
    if (c.inFlight.empty() || c.mark - c.savedMark >= 100)
        saveMarks();
    pump(c);
}

void COutbox::onFailed(SCursor& c, const QString& error)
{
    goOffline(c, error);
}

void COutbox::onConnection(SCursor& c, bool connected, const QString& error)
{
    if (connected) {
        c.pause = kFirstRetry;
        c.paused = false;
        c.state.status = SWayState::Connected;
        c.state.offlineSince = QDateTime();
        c.state.error.clear();
        refreshWaiting();
        pump(c);
        return;
    }
    goOffline(c, error);
}

// Resets sentUpTo to the mark, so pump() sends everything after it again in order.
void COutbox::goOffline(SCursor& c, const QString& error)
{
    // Everything not delivered goes again, in order, once the way is back.
    c.inFlight.clear();
    c.deliveredAhead.clear();
    c.sentUpTo = c.mark;
    // Keeps the time of the first failure when a way that is already offline fails again.
    if (c.state.status != SWayState::Offline || !c.state.offlineSince.isValid())
        c.state.offlineSince = QDateTime::currentDateTime();
    c.state.status = SWayState::Offline;
    c.state.error = error;
    saveMarks();
    refreshWaiting();
    // A retry is already waiting, so the pause is neither doubled nor scheduled twice.
    if (c.paused)
        return;
    c.paused = true;
    // Finds the cursor again by way, so a timer firing after stop() cleared the cursors finds
    // nothing.
    QTimer::singleShot(c.pause, m_context, [this, way = c.way] {
        for (SCursor& cursor : m_cursors)
            if (cursor.way == way) {
                cursor.paused = false;
                pump(cursor);
            }
    });
    // The pauses run 250, 500, 1000 … 32000 ms, then stay at 60000.
    c.pause = std::min(c.pause * 2, kLongestRetry);
}

// A mark counts as saved only when SaveOutboxMark returns 0, so a failed write is tried again next
// time.
void COutbox::saveMarks()
{
    if (!m_db)
        return;
    for (SCursor& c : m_cursors)
        if (c.mark != c.savedMark && SaveOutboxMark(m_db.get(), c.way->name(), c.mark) == 0)
            c.savedMark = c.mark;
}

void COutbox::refreshWaiting()
{
    for (SCursor& c : m_cursors) {
        qint64 waiting = 0;
        // If the count fails, the previous waiting count is kept.
        if (m_db && CountReadingsAfterId(m_db.get(), c.mark, &waiting) == 0)
            c.state.waiting = waiting;
    }
    publishStates();
}

// Emits only when the list differs from the one last published, and outside the lock.
void COutbox::publishStates()
{
    QList<SWayState> states;
    for (const SCursor& c : m_cursors)
        states << c.state;
    {
        QMutexLocker guard(&m_lock);
        if (states == m_published)
            return;
        m_published = states;
    }
    emit stateChanged(states);
}
