// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/LineMonitor.h"

namespace {
// Thread-local, so each thread sees only the chunk handed to its own callback, and every other
// thread sees null.
thread_local const SChunkTimes* t_delivering = nullptr;
} // namespace

SLineActivity CLineMonitor::activity() const
{
    std::lock_guard guard(m_lock);
    return m_activity;
}

void CLineMonitor::received(SLineActivity::Clock::time_point at, SLineActivity::Clock::time_point heldSince)
{
    std::lock_guard guard(m_lock);
    m_activity.lastByte = at;
    // Overwritten on each call; the reader passes the time its first held byte arrived.
    m_activity.heldSince = heldSince;
    m_activity.holding = true;
}

void CLineMonitor::delivered()
{
    std::lock_guard guard(m_lock);
    m_activity.holding = false;
}

const SChunkTimes* CLineMonitor::deliveringChunk()
{
    return t_delivering;
}

void CLineMonitor::setDeliveringChunk(const SChunkTimes* chunk)
{
    t_delivering = chunk;
}
