// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/ReadingCommitter.h"

#include "capture/FillingCheck.h"
#include "capture/PrintoutHistory.h"
#include "capture/ScaleDecoder.h"
#include "store/Readings.h"
#include "store/StoredKeys.h"

#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

namespace {

int roundUpMs(std::chrono::steady_clock::duration d)
{
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(d).count());
}

// Keys this committer stored are forgotten in batches of this many, once no
// journal holds a reading any more.
constexpr int kForgetBatch = 64;

} // namespace

CReadingCommitter::CReadingCommitter(CScaleDecoder& decoder, QObject* parent)
    : QObject(parent)
    , m_decoder(decoder)
{
    m_thread.setObjectName(QStringLiteral("commit"));
}

CReadingCommitter::~CReadingCommitter()
{
    stop();
}

void CReadingCommitter::start(DbConnection db, const QString& databaseFile)
{
    if (m_thread.isRunning())
        return;
    m_db = std::move(db);
    if (m_db)
        CreateStoredKeysTable(m_db.get()); // a file we may not write takes no reading either
    m_journal = databaseFile.isEmpty() ? nullptr : std::make_unique<CReadingJournal>(databaseFile);
    m_decoder.setBurstEnd(kBurstEnd);
    m_context = new QObject;
    m_endTimer = new QTimer(m_context);
    m_endTimer->setSingleShot(true);
    // 100 ms of silence ends a reading; a coarse timer may wait 5 % longer.
    m_endTimer->setTimerType(Qt::PreciseTimer);
    connect(m_endTimer, &QTimer::timeout, m_context, [this] { collect(false); });
    m_retryTimer = new QTimer(m_context);
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, m_context, [this] { storeWaiting(); });
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start(QThread::HighPriority);
    // First what the journal still holds from an earlier run, then what ends now.
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            if (!m_journal)
                return;
            std::vector<SJournalEntry> kept;
            const bool open = m_journal->open(&kept);
            {
                std::lock_guard guard(m_journalInfoLock);
                m_journalPath = m_journal->path();
                m_journalError = open ? QString() : m_journal->error();
            }
            for (SJournalEntry& e : kept)
                m_queue.push_back({e.key, std::move(e.reading), true, QString()});
            if (!m_queue.empty())
                storeWaiting();
        },
        Qt::QueuedConnection);
}

std::vector<SReading> CReadingCommitter::stop()
{
    if (!m_thread.isRunning())
        return {};
    std::vector<SReading> lost;
    QMetaObject::invokeMethod(
        m_context,
        [this, &lost] {
            m_endTimer->stop();
            m_retryTimer->stop();
            collect(true); // ends the burst in progress; one more try for what waits
            m_retryTimer->stop();
            keepWaiting();
            for (std::deque<SPending>* list : {&m_queue, &m_refused})
                for (SPending& p : *list)
                    if (!p.kept)
                        m_lost.push_back(std::move(p.reading));
            lost = std::move(m_lost);
            m_lost.clear();
            m_queue.clear();
            m_refused.clear();
            m_db.reset();
            m_journal.reset(); // what it holds is stored at the next start
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    m_context = nullptr;
    m_endTimer = m_retryTimer = nullptr;
    m_waiting.store(0, std::memory_order_release);
    m_unkept.store(0, std::memory_order_release);
    return lost;
}

void CReadingCommitter::lineCompleted()
{
    if (m_context)
        QMetaObject::invokeMethod(
            m_context, [this] { collect(false); }, Qt::QueuedConnection);
}

void CReadingCommitter::commitNow()
{
    if (m_context)
        QMetaObject::invokeMethod(
            m_context, [this] { collect(true); }, Qt::QueuedConnection);
}

void CReadingCommitter::retryRefused()
{
    if (!m_context)
        return;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            if (m_refused.empty())
                return;
            // They are older than anything waiting: they go first.
            while (!m_refused.empty()) {
                m_refused.back().refusal.clear();
                m_queue.push_front(std::move(m_refused.back()));
                m_refused.pop_back();
            }
            m_retryTimer->stop();
            m_retryPause = kFirstRetry;
            storeWaiting();
        },
        Qt::QueuedConnection);
}

QString CReadingCommitter::journalPath() const
{
    std::lock_guard guard(m_journalInfoLock);
    return m_journalPath;
}

QString CReadingCommitter::journalError() const
{
    std::lock_guard guard(m_journalInfoLock);
    return m_journalError;
}

qint64 CReadingCommitter::newKey()
{
    // 63 random bits: no two readings of any file or run share one.
    qint64 key = 0;
    while (key == 0)
        key = static_cast<qint64>(QRandomGenerator::system()->generate64() >> 1);
    return key;
}

void CReadingCommitter::collect(bool force)
{
    std::chrono::steady_clock::duration remaining{0};
    const SLineActivity line = m_lineActivity ? m_lineActivity() : SLineActivity();
    std::vector<SSealedBurst> ended = m_decoder.takeEndedBursts(CScaleDecoder::Clock::now(), force,
                                                                &remaining, m_lineActivity ? &line : nullptr);
    if (remaining.count() > 0)
        m_endTimer->start(roundUpMs(remaining));
    else
        m_endTimer->stop();
    // The kept bytes end where the decoder's burst ended. Two at once happen only
    // when a late chunk sealed a burst before this thread came round: the kept
    // bytes then end after the later one's lines too.
    if (m_printouts)
        for (size_t i = 0; i < ended.size(); ++i)
            m_printouts->endBurst();
    for (SSealedBurst& burst : ended) {
        emit readingEnded(burst);
        SPending p;
        p.key = newKey();
        p.reading.time = burst.time;
        p.reading.addTime = formatTimestamp(burst.time);
        p.reading.lineValue = std::move(burst.lineValue);
        for (int k = 0; k < kUserParamCount; ++k)
            p.reading.userVar[static_cast<size_t>(k + 1)] = std::move(burst.userVar[static_cast<size_t>(k)]);
        // With a product chosen, its net and zone are stored with the reading.
        ApplyProduct(burst.product, p.reading);
        m_queue.push_back(std::move(p));
    }
    if (ended.empty())
        return;
    // Behind a failed insert the new readings wait their turn, kept in the
    // journal at once; the retry takes them all.
    if (m_retryTimer->isActive()) {
        keepWaiting();
        reportState(m_lastError);
        return;
    }
    storeWaiting();
}

void CReadingCommitter::keepWaiting()
{
    for (std::deque<SPending>* list : {&m_queue, &m_refused}) {
        for (SPending& p : *list) {
            if (p.kept || !m_journal || !m_journal->isOpen())
                continue;
            if (!m_journal->append({p.key, p.reading}))
                break; // the disk takes nothing: the rest cannot be kept either
            p.kept = true;
        }
    }
}

void CReadingCommitter::reportState(const QString& error)
{
    const int refused = static_cast<int>(m_refused.size());
    const int waiting = static_cast<int>(m_queue.size()) + refused;
    int unkept = 0;
    for (const std::deque<SPending>* list : {&m_queue, &m_refused})
        for (const SPending& p : *list)
            unkept += p.kept ? 0 : 1;
    m_waiting.store(waiting, std::memory_order_release);
    m_unkept.store(unkept, std::memory_order_release);
    QString shown = error;
    if (shown.isEmpty() && !m_refused.empty())
        shown = m_refused.front().refusal;
    if (waiting == m_reportedWaiting && refused == m_reportedRefused && unkept == m_reportedUnkept &&
        shown == m_lastError)
        return;
    m_reportedWaiting = waiting;
    m_reportedRefused = refused;
    m_reportedUnkept = unkept;
    m_lastError = shown;
    emit storeStateChanged(waiting, shown, refused, unkept);
}

void CReadingCommitter::storeWaiting()
{
    std::vector<qint64> stored;
    while (!m_queue.empty()) {
        SPending& p = m_queue.front();
        if (!m_db) {
            // Nothing to store in (the window said so when it started): the
            // journal keeps the readings for the next start, or they are lost.
            keepWaiting();
            while (!m_queue.empty() && !m_queue.front().kept) {
                emit readingLost(m_queue.front().reading, QString());
                m_lost.push_back(std::move(m_queue.front().reading));
                m_queue.pop_front();
            }
            if (m_queue.empty())
                break;
            reportState(tr("Tarelog.db cannot be opened"));
            return;
        }
        qint64 id = 0;
        QString error;
        const int rc = InsertReadingOnce(m_db.get(), p.reading, p.key, &id, nullptr, &error);
        if (rc == 0) {
            if (p.kept && m_journal)
                m_journal->markStored(p.key);
            stored.push_back(p.key);
            emit readingStored(id, p.reading);
            m_queue.pop_front();
            continue;
        }
        if (error.isEmpty())
            error = QStringLiteral("error %1").arg(rc);
        if (!DbIsPassingFailure(rc)) {
            // Waiting would not help, and the readings after it must not wait
            // behind it: it is kept aside in the journal and shown.
            if (!p.kept && m_journal && m_journal->isOpen() && m_journal->append({p.key, p.reading}))
                p.kept = true;
            p.refusal = error;
            emit readingRefused(p.reading, error);
            m_refused.push_back(std::move(p));
            m_queue.pop_front();
            continue;
        }
        // The file is busy, full or failing for now: everything waits, kept.
        keepWaiting();
        reportState(error);
        m_retryTimer->start(static_cast<int>(m_retryPause.count()));
        m_retryPause = std::min(m_retryPause * 2, kLongestRetry);
        m_storedKeys.insert(m_storedKeys.end(), stored.begin(), stored.end());
        return;
    }
    m_retryPause = kFirstRetry;
    reportState(QString());
    // A key is needed only while the journal may hold its reading: once it is
    // durably empty, the keys this committer stored are let go.
    m_storedKeys.insert(m_storedKeys.end(), stored.begin(), stored.end());
    if (m_db && m_storedKeys.size() >= static_cast<size_t>(kForgetBatch) &&
        (!m_journal || m_journal->pendingCount() == 0)) {
        if (ForgetStoredKeys(m_db.get(), m_storedKeys) == 0)
            m_storedKeys.clear();
    }
}
