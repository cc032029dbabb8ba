// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "capture/StableLoadDetector.h"
#include "serial/LineActivity.h"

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
    // Stable-load mode: a sample arrived (liveSample() has it). Called on the
    // reader thread, outside the burst lock; the default does nothing.
    virtual void sampleArrived() {}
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
// ends when the line has carried no byte for that long, on the capture side's
// monotonic clock. The reader thread tells when each chunk's first and last
// bytes arrived, and the committer passes what the line is doing now (bytes may
// be arriving that no chunk has delivered yet). A chunk that begins that long
// after the previous byte seals the burst before it (values, labels, operator
// parameters, end time) into an ordered queue and starts the next burst at line
// 0, so however late the commit comes, no two weighings are merged and none is
// lost. A printer that pauses between its lines, for less than the burst end,
// prints one reading however slow its rate.
class CScaleDecoder
{
public:
    using Clock = std::chrono::steady_clock;

    // codePage: the code page the scale's bytes are decoded with (936, 950, 1252 or 65001).
    explicit CScaleDecoder(SLineLayout& layout, SReading& reading, int codePage);

    // Feeds one chunk. Calls host.restartCommitTimer() after every completed line.
    // Returns the number of completed lines. With a burst end set, the chunk's
    // bytes arrived as times says (or all now, when not given).
    int feed(const unsigned char* bytes, int count, IDecoderHost* host);
    int feed(const unsigned char* bytes, int count, IDecoderHost* host, const SChunkTimes& times);
    int feed(const unsigned char* bytes, int count, IDecoderHost* host, Clock::time_point now)
    {
        return feed(bytes, count, host, SChunkTimes{now, now});
    }

    // The untimed hand-over (the decode command): copy values and learned labels,
    // reset the line counter.
    SBurstCopy takeBurst();

    // Live capture: a burst ends this long after its last completed line (zero,
    // the default, leaves the ends to whoever calls takeBurst).
    void setBurstEnd(std::chrono::milliseconds delay);
    std::chrono::milliseconds burstEnd() const;
    // What an operator parameter field holds from `at` on (now when not given). A
    // burst takes the text in force at the moment it ended, however late it is
    // sealed: a field changed while an insert waits does not reach the reading.
    void setOperatorParameter(int k, const QString& text);
    void setOperatorParameter(int k, const QString& text, Clock::time_point at);
    // The product chosen for the readings from `at` on (now when not given); an
    // empty name: none. A burst takes the product in force when it ended, as it
    // takes the parameters.
    void setProduct(const SProduct& product);
    void setProduct(const SProduct& product, Clock::time_point at);
    // The bursts that have ended by now, oldest first: those sealed by a late
    // chunk, then the current one when the line has carried no byte for a burst
    // end (or at once with force: the device went away, the program closes).
    // line: what the line is doing now (bytes that arrived after the last chunk
    // fed here keep a burst open when they continue it). When the current burst
    // is still open, *remaining (if given) is the time until it may end, else zero.
    std::vector<SSealedBurst> takeEndedBursts(Clock::time_point now, bool force,
                                              Clock::duration* remaining = nullptr,
                                              const SLineActivity* line = nullptr);
    // The device went away: the burst in progress ends here, with the lines that
    // arrived, and waits for takeEndedBursts; whatever comes next starts a new one.
    void sealBurstInProgress(Clock::time_point now);
    // Stable-load mode (a scale that streams its weight): every completed line
    // is a sample, and a reading is taken, one per load, when the samples have
    // settled (see CStableLoadDetector); it holds the weight as printed in slot
    // 0, stamped with the moment of the sample that completed the rule. Off:
    // printouts are readings, as above.
    void setStableLoad(bool on, const SStableSettings& settings = {});
    bool stableLoad() const;
    // The last sample, for the live read-out; serial 0: none yet.
    struct SLiveSample
    {
        quint64 serial = 0;
        QString text;
        double weight = 0;
        ELoadState state = ELoadState::None;
    };
    SLiveSample liveSample() const;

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
    void completeLine(IDecoderHost* host);
    // Stable-load mode: the completed line t[0, n) as a sample, under the burst lock.
    // True when it completed a reading.
    bool takeSampleLocked(const unsigned char* t, int n);
    // Under the burst lock: the current burst ends at `end`.
    SSealedBurst sealLocked(Clock::time_point end);
    // Under the burst lock: what field k held at `at`.
    QString parameterAtLocked(int k, Clock::time_point at) const;
    // Under the burst lock: the product chosen at `at`.
    SProduct productAtLocked(Clock::time_point at) const;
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
    int m_burstLines = 0;         // lines completed since the last take
    Clock::time_point m_lastByte; // of the last chunk fed
    // Each field's texts with the moment each took effect, oldest first; the
    // first entry is in force before the second's moment, and so on.
    struct SParameterText
    {
        Clock::time_point from;
        QString text;
    };
    std::array<std::deque<SParameterText>, kUserParamCount> m_parameterTimeline;
    struct SProductChoice
    {
        Clock::time_point from;
        SProduct product;
    };
    std::deque<SProductChoice> m_productTimeline; // in the same way
    // One moment on both clocks, to turn a burst's end into the local time.
    Clock::time_point m_steadyAnchor;
    std::chrono::system_clock::time_point m_wallAnchor;
    std::deque<SSealedBurst> m_sealed;
    quint64 m_linesCompleted = 0;
    bool m_stableMode = false;
    CStableLoadDetector m_detector;
    SLiveSample m_live;
};

// The data callback registered on the serial port. user is the IDecoderHost
// (the main window); bytes are valid only during the call.
void OnScaleData(void* user, const unsigned char* bytes, int count);
