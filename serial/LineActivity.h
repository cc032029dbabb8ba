// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

// What the serial line has been doing, as the reader thread sees it: when the
// last byte arrived (also one it still holds for a chunk not yet delivered) and
// whether it holds bytes nobody has seen yet. A weighing ends after a stretch
// with no byte on the line, and a request must not go out while bytes arrive;
// both are timed from here, not from when a chunk was handed on, which is 50 ms
// after its last byte and says nothing about a chunk still arriving.
struct SLineActivity
{
    using Clock = std::chrono::steady_clock;

    Clock::time_point lastByte;  // epoch: no byte yet
    Clock::time_point heldSince; // the first byte held back, when holding
    bool holding = false;        // bytes received and not yet delivered

    bool anyByte() const { return lastByte != Clock::time_point(); }
    // The line has carried no byte for at least quiet at now.
    bool quietFor(Clock::duration quiet, Clock::time_point now) const
    {
        return !holding && (!anyByte() || now - lastByte >= quiet);
    }
};

// The times of the chunk being delivered: its first and its last byte.
struct SChunkTimes
{
    SLineActivity::Clock::time_point firstByte;
    SLineActivity::Clock::time_point lastByte;
};
