#pragma once

#include "capture/LineLayout.h"

#include <mutex>
#include <string>

// What the decoder needs of its owner (the main window): whether its port is
// open, and a way to restart the commit timer that is safe from the reader thread.
class IDecoderHost
{
public:
    virtual ~IDecoderHost() = default;
    virtual bool isPortOpen() const = 0;
    virtual void restartCommitTimer() = 0;
    virtual class CScaleDecoder& scaleDecoder() = 0;
};

// Turns the bytes the scale prints into labels and values of the nine slots.
// It knows STX, LF and CR, and a line made of a label, a separator and a value;
// nothing about any particular scale.
//
// The decoder runs on the reader thread; the commit takes the burst on the
// user-interface thread. One lock (the burst lock) guards the values, the
// learned labels, the line counter and the layout fields the decoder reads.
class CScaleDecoder
{
public:
    // codePage: the code page the scale's bytes are decoded with (936, 950, 1252 or 65001).
    explicit CScaleDecoder(SLineLayout& layout, SReading& reading, int codePage);

    // Feeds one chunk. Calls host.restartCommitTimer() after every completed line.
    // Returns the number of completed lines.
    int feed(const unsigned char* bytes, int count, IDecoderHost* host);

    // The commit's hand-over: copy values and learned labels, reset the line counter.
    SBurstCopy takeBurst();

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
};

// The data callback registered on the serial port. user is the IDecoderHost
// (the main window); bytes are valid only during the call.
void OnScaleData(void* user, const unsigned char* bytes, int count);
