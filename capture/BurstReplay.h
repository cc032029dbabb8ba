// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"
#include "capture/ScaleDecoder.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What became of one line of a printout.
struct SReplayedLine
{
    QByteArray bytes; // the line's text as the decoder took it: no CR LF, nothing before an STX
    QString text;     // the same, in the code page of the replay
    int slot = -1;    // the slot it filled; -1 when it was skipped
    bool hasLabel = false;
    QString label; // the label it gave its slot, when it had one
    QString value; // the value it gave its slot
};

// One burst, replayed: its lines, and what the commit takes from the slots afterwards.
struct SReplayedBurst
{
    QList<SReplayedLine> lines;
    SBurstCopy committed;
};

// Feeds printouts to a decoder of its own, as the port would, one burst at a
// time, and watches every line complete. The live decoder is never touched: the
// command line reads captured printouts with it, and the settings dialog reads
// the last printout with the operator's choices before they are confirmed.
class CBurstReplay final : private IDecoderHost
{
public:
    CBurstReplay(const SLineLayout& layout, int codePage);

    // Feeds one burst in pieces of chunk bytes (0: all at once), then commits it.
    // Slots the burst does not reach keep what earlier bursts gave them.
    SReplayedBurst replay(const QByteArray& burst, int chunk = 0);

private:
    bool isPortOpen() const override { return true; }
    // The decoder calls this after every completed line.
    void restartCommitTimer() override;
    CScaleDecoder& scaleDecoder() override { return m_decoder; }

    SLineLayout m_layout;
    SReading m_reading;
    CScaleDecoder m_decoder;
    int m_codePage;
    int m_counter = 0; // the decoder's line counter before the line that completes next
    // The decoder writes a label only when a line has one. While a burst is
    // replayed, the layout's learned labels stay null and collect here instead, so
    // each line shows whether it brought a label.
    std::array<QString, kSlotCount> m_learned;
    SReplayedBurst* m_current = nullptr;
};
