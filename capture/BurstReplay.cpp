// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/BurstReplay.h"

#include "store/TextCodec.h"

#include <algorithm>
#include <cstring>

// The decoder works on this object's own layout and reading. Both are declared before it, so they
// are built first.
CBurstReplay::CBurstReplay(const SLineLayout& layout, int codePage)
    : m_layout(layout)
    , m_decoder(m_layout, m_reading, codePage)
    , m_codePage(codePage)
{
}

// A chunk of 0 or less feeds the whole burst in one call. For example, 10 bytes in chunks of 4 are
// fed as 4, 4 and 2. Learned labels move into m_learned and the layout's are nulled, so that
// restartCommitTimer can tell which lines brought a label.
SReplayedBurst CBurstReplay::replay(const QByteArray& burst, int chunk)
{
    SReplayedBurst result;
    m_current = &result;
    m_counter = m_decoder.lineCounter();
    m_learned = m_layout.lineNameAuto;
    m_layout.lineNameAuto.fill(QString());

    const auto* bytes = reinterpret_cast<const unsigned char*>(burst.constData());
    const int size = static_cast<int>(burst.size());
    const int step = chunk > 0 ? chunk : std::max(size, 1);
    for (int off = 0; off < size; off += step)
        OnScaleData(static_cast<IDecoderHost*>(this), bytes + off, std::min(step, size - off));

    // A slot that no line labelled in this burst gets back the label it had before.
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (m_layout.lineNameAuto[slot].isNull())
            m_layout.lineNameAuto[slot] = m_learned[slot];
    // From here on, restartCommitTimer records nothing.
    m_current = nullptr;
    result.committed = m_decoder.takeBurst();
    return result;
}

void CBurstReplay::restartCommitTimer()
{
    if (!m_current)
        return;
    SReplayedLine line;
    // The completed line is in the decoder's buffer up to its first zero byte
    // until the decoder moves on.
    const auto& buffer = m_decoder.state().lineBuffer;
    const auto* text = reinterpret_cast<const char*>(buffer.data());
    const auto* nul = static_cast<const char*>(std::memchr(text, 0, buffer.size()));
    line.bytes = QByteArray(text, nul ? nul - text : static_cast<qsizetype>(buffer.size()));
    line.text = CTextCodec::decode(m_codePage, line.bytes);

    // The decoder's own rule: line `counter` of the burst fills slot counter - skip.
    const int counter = m_counter;
    const int skip = m_layout.skipLines;
    m_counter = m_decoder.lineCounter();
    // With skip 2: counter 2 fills slot 0, counter 10 fills slot 8, and counters 1 and 11 are
    // skipped.
    if (skip <= counter && skip > counter - kSlotCount) {
        line.slot = counter - skip;
        QString& learned = m_layout.lineNameAuto[line.slot];
        // A non-null label can only have been written during this line. It is kept in m_learned
        // and nulled again, so a later line for the same slot starts empty.
        line.hasLabel = !learned.isNull();
        if (line.hasLabel) {
            line.label = learned;
            m_learned[line.slot] = learned;
            learned = QString();
        }
        line.value = m_reading.lineValue[line.slot];
    }
    m_current->lines.append(line);
}
