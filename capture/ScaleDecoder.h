// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class CPrintoutHistory;

// What the decoder needs of its owner (the main window): whether its port is
// open, and a way to restart the commit timer that is safe from the reader thread.
class IDecoderHost
{
public:
    virtual ~IDecoderHost() = default;
    virtual bool isPortOpen() const = 0;
    virtual void restartCommitTimer() = 0;
    virtual class CScaleDecoder& scaleDecoder() = 0;
    // Where the raw bytes are kept for the operator to see; none by default.
    virtual CPrintoutHistory* printoutHistory() { return nullptr; }
};

// Turns the bytes the scale prints into labels and values of the nine slots.
// It knows STX, LF and CR, and a line made of a label, a separator and a value;
// nothing about any particular scale.
//
// The decoder runs on the reader thread; the commit takes the burst on another
// thread. One lock (the burst lock) guards the values, the learned labels, the
// line counter, the layout fields the decoder reads and the ended bursts.
//
// Live capture decides here where a reading ends: with a burst end set, a burst
// ends that long after its last completed line, on the capture side's monotonic
// clock. A line that completes later than that after the previous one seals the
// previous burst (values, labels, operator parameters, end time) into an ordered
// queue before it starts the next burst at line 0, so however late the commit
// comes, no two weighings are merged and none is lost.
class CScaleDecoder
{
public:
    using Clock = std::chrono::steady_clock;

    // codePage: the code page the scale's bytes are decoded with (936, 950, 1252 or 65001).
    explicit CScaleDecoder(SLineLayout& layout, SReading& reading, int codePage);

    // Feeds one chunk. Calls host.restartCommitTimer() after every completed line.
    // Returns the number of completed lines. The time of the chunk is taken from
    // the clock when a burst end is set; tests pass it.
    int feed(const unsigned char* bytes, int count, IDecoderHost* host);
    int feed(const unsigned char* bytes, int count, IDecoderHost* host, Clock::time_point now);

    // The untimed hand-over (the decode command): copy values and learned labels,
    // reset the line counter.
    SBurstCopy takeBurst();

    // Live capture: a burst ends this long after its last completed line (zero,
    // the default, leaves the ends to whoever calls takeBurst).
    void setBurstEnd(std::chrono::milliseconds delay);
    std::chrono::milliseconds burstEnd() const;
    // What the operator parameter fields hold; stored with every burst sealed from now on.
    void setOperatorParameter(int k, const QString& text);
    // The bursts that have ended by now, oldest first: those sealed by a late line,
    // then the current one when its last line lies a burst end back (or at once
    // with force: the device went away, the program closes). When the current
    // burst is still open, *remaining (if given) is the time until it ends,
    // else zero.
    std::vector<SSealedBurst> takeEndedBursts(Clock::time_point now, bool force,
                                              Clock::duration* remaining = nullptr);
    // The device went away: the burst in progress ends here, with the lines that
    // arrived, and waits for takeEndedBursts; whatever comes next starts a new one.
    void sealBurstInProgress(Clock::time_point now);
    // Lines have completed since the last burst was taken: a printout is arriving.
    bool burstInProgress() const;
    // Lines completed since the decoder was made (live capture): a new value
    // means the scale has printed since it was last read.
    quint64 linesCompleted() const;

    // Layout access for the user-interface thread. The decoder writes lineNameAuto
    // and reads skipLines and lineType, so these go through the burst lock.
    SLineLayout layoutSnapshot() const;
    void replaceLayout(const SLineLayout& layout); // keeps the learned labels
    void setCodePage(int codePage);
    int codePage() const { return m_codePage; }

    const SDecoderState& state() const { return m_state; }
    int lineCounter() const;

private:
    void completeLine(IDecoderHost* host, Clock::time_point now);
    // Under the burst lock: the current burst ends at `end`.
    SSealedBurst sealLocked(Clock::time_point end);
    // The local time of a moment on the monotonic clock.
    QDateTime wallTime(Clock::time_point t);

    SLineLayout& m_layout;
    SReading& m_reading;
    // Text in a double-byte code page costs a conversion. A printout repeats
    // itself, so each slot remembers the bytes it last converted and the text they
    // gave; ASCII is cheap and needs no memory.
    struct SConverted
    {
        std::string bytes;
        QString text;
    };
    void assign(QString& target, SConverted& last, const unsigned char* data, int n);
    std::array<SConverted, kSlotCount> m_lastLabel;
    std::array<SConverted, kSlotCount> m_lastValue;
    mutable std::mutex m_burstLock;
    SDecoderState m_state;
    int m_codePage;

    // Live capture, under the burst lock.
    Clock::duration m_burstEnd{0};
    int m_burstLines = 0; // lines completed since the last take
    Clock::time_point m_lastLine;
    // One moment on both clocks, to turn a burst's end into the local time.
    Clock::time_point m_steadyAnchor;
    std::chrono::system_clock::time_point m_wallAnchor;
    std::array<QString, kUserParamCount> m_operatorParams;
    std::deque<SSealedBurst> m_sealed;
    quint64 m_linesCompleted = 0;
};

// The data callback registered on the serial port. user is the IDecoderHost
// (the main window); bytes are valid only during the call.
void OnScaleData(void* user, const unsigned char* bytes, int count);
