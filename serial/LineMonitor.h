// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/LineActivity.h"

#include <mutex>

// The line's activity as the reader thread publishes it, for any thread to read:
// the end of a weighing, the request guard and the status all look here. One
// per port object, kept across its opens, so a reader is never read after it
// has gone.
class CLineMonitor
{
public:
    SLineActivity activity() const;

    // The reader thread received bytes at `at`; it holds them since heldSince.
    void received(SLineActivity::Clock::time_point at, SLineActivity::Clock::time_point heldSince);
    // Everything received so far has been delivered (or dropped with the device).
    void delivered();

    // The chunk the data callback running on this thread is handed, or null
    // outside a data callback. Set by the reader thread around each delivery.
    static const SChunkTimes* deliveringChunk();
    static void setDeliveringChunk(const SChunkTimes* chunk);

private:
    mutable std::mutex m_lock;
    SLineActivity m_activity;
};
