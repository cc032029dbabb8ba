// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/ReadingCommitter.h"

#include "capture/PrintoutHistory.h"
#include "capture/ScaleDecoder.h"
#include "store/Readings.h"

#include <QTimer>

#include <algorithm>

namespace {

int roundUpMs(std::chrono::steady_clock::duration d)
{
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(d).count());
}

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

void CReadingCommitter::start(DbConnection db)
{
    if (m_thread.isRunning())
        return;
    m_db = std::move(db);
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
}

int CReadingCommitter::stop()
{
    if (!m_thread.isRunning())
        return m_unstored;
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_endTimer->stop();
            m_retryTimer->stop();
            collect(true); // stores what waits, one more try
            m_retryTimer->stop();
            m_unstored = static_cast<int>(m_queue.size());
            m_queue.clear();
            m_db.reset();
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    m_context = nullptr;
    m_endTimer = m_retryTimer = nullptr;
    return m_unstored;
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

void CReadingCommitter::collect(bool force)
{
    std::chrono::steady_clock::duration remaining{0};
    std::vector<SSealedBurst> ended =
        m_decoder.takeEndedBursts(CScaleDecoder::Clock::now(), force, &remaining);
    if (remaining.count() > 0)
        m_endTimer->start(roundUpMs(remaining));
    else
        m_endTimer->stop();
    // The kept bytes end where the decoder's burst ended. Two at once happen only
    // when a late line sealed a burst before this thread came round: the kept
    // bytes then end after the later one's lines too.
    if (m_printouts)
        for (size_t i = 0; i < ended.size(); ++i)
            m_printouts->endBurst();
    for (SSealedBurst& burst : ended) {
        emit readingEnded(burst);
        SReading reading;
        reading.time = burst.time;
        reading.addTime = formatTimestamp(burst.time);
        reading.lineValue = std::move(burst.lineValue);
        for (int k = 0; k < kUserParamCount; ++k)
            reading.userVar[static_cast<size_t>(k + 1)] = std::move(burst.userVar[static_cast<size_t>(k)]);
        m_queue.push_back(std::move(reading));
    }
    m_waiting.store(static_cast<int>(m_queue.size()), std::memory_order_release);
    // Behind a failed insert the new readings wait their turn; the retry takes them all.
    if (!m_queue.empty() && !m_retryTimer->isActive())
        storeWaiting();
}

void CReadingCommitter::storeWaiting()
{
    while (!m_queue.empty()) {
        const SReading& reading = m_queue.front();
        if (!m_db) {
            // No database to store in: the window said so when it started.
            emit readingLost(reading, QString());
            m_queue.pop_front();
            continue;
        }
        qint64 id = 0;
        const int rc = InsertReading(m_db.get(), reading, &id);
        if (rc == 0) {
            emit readingStored(id, reading);
            m_queue.pop_front();
            continue;
        }
        const QString error = DbLastError(m_db.get());
        if (!DbIsPassingFailure(rc)) {
            // The file takes no row of this shape (another program's table, say):
            // waiting would not help, and the readings after it must not wait behind it.
            emit readingLost(reading, error);
            m_queue.pop_front();
            continue;
        }
        m_waiting.store(static_cast<int>(m_queue.size()), std::memory_order_release);
        m_lastError = error.isEmpty() ? QStringLiteral("error %1").arg(rc) : error;
        emit storeStateChanged(static_cast<int>(m_queue.size()), m_lastError);
        m_retryTimer->start(static_cast<int>(m_retryPause.count()));
        m_retryPause = std::min(m_retryPause * 2, kLongestRetry);
        return;
    }
    m_waiting.store(0, std::memory_order_release);
    m_retryPause = kFirstRetry;
    if (!m_lastError.isEmpty()) {
        m_lastError.clear();
        emit storeStateChanged(0, QString());
    }
}
