// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/PrintoutHistory.h"

#include <algorithm>

// A burst ended here never goes over kMaxBytes. The loop stops at one burst, so the newest is
// always kept.
CPrintoutHistory::CPrintoutHistory(QObject* parent)
    : QObject(parent)
{
}

// Bytes past kMaxBytes are counted, not kept. With 16000 bytes open and a 500-byte chunk arriving,
// room is 384: 384 bytes are appended and droppedBytes grows by 116. changed() is emitted after
// the lock is released, so a directly connected slot may call back in without deadlocking.
void CPrintoutHistory::append(const unsigned char* bytes, int count)
{
    if (count <= 0)
        return;
    {
        std::lock_guard guard(m_lock);
        const qsizetype room = std::max<qsizetype>(0, kMaxBytes - m_open.bytes.size());
        const qsizetype kept = std::min<qsizetype>(room, count);
        m_open.bytes.append(reinterpret_cast<const char*>(bytes), kept);
        m_open.droppedBytes += count - kept;
    }
    emit changed();
}

// With "A\nB\nxy" open, the last LF is at index 3 and end is 4. "A\nB\n" becomes the ended burst
// and "xy" stays open. With no LF yet, end is 0, so nothing changes and changed() is not emitted.
void CPrintoutHistory::endBurst()
{
    {
        std::lock_guard guard(m_lock);
        // A burst cut short at kMaxBytes ends whole: its tail, where the last line
        // end lies, was never kept.
        const qsizetype end =
            m_open.droppedBytes > 0 ? m_open.bytes.size() : m_open.bytes.lastIndexOf('\n') + 1;
        if (end <= 0)
            return;
        SPrintout burst;
        burst.bytes = m_open.bytes.left(end);
        burst.droppedBytes = m_open.droppedBytes;
        burst.time = QDateTime::currentDateTime();
        burst.serial = ++m_serial;
        m_open.bytes.remove(0, end);
        m_open.droppedBytes = 0;

        m_ended.append(burst);
        qsizetype total = 0;
        for (const SPrintout& p : m_ended)
            total += p.bytes.size();
        // The oldest bursts go first until both limits hold.
        while (m_ended.size() > 1 && (m_ended.size() > m_maxBursts || total > kMaxBytes)) {
            total -= m_ended.first().bytes.size();
            m_ended.removeFirst();
        }
    }
    emit changed();
}

void CPrintoutHistory::setMaxBursts(int bursts)
{
    std::lock_guard guard(m_lock);
    // A count below 1 becomes 1.
    m_maxBursts = std::max(1, bursts);
    while (m_ended.size() > m_maxBursts)
        m_ended.removeFirst();
}

CPrintoutHistory::SPrintout CPrintoutHistory::last() const
{
    std::lock_guard guard(m_lock);
    return m_ended.isEmpty() ? SPrintout() : m_ended.last();
}

QList<CPrintoutHistory::SPrintout> CPrintoutHistory::printouts() const
{
    std::lock_guard guard(m_lock);
    return m_ended;
}

CPrintoutHistory::SPrintout CPrintoutHistory::pending() const
{
    std::lock_guard guard(m_lock);
    return m_open;
}
