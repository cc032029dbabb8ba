// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serial/PortSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

// The printouts of a virtual scale: one burst per weighing, in one of several
// real-world styles, with plausible weights that change from burst to burst.
// Given a seed, the bursts are the same on every run (weights and the printed
// date and time, which then follow a clock of their own).
class CScaleSimulator
{
public:
    // ticket     STX, a header line, Date, Time, G, T, N (labels with ':')
    // ticket-cn  the same with Chinese labels, in code page 936
    // net        one line: "NET 12.50 kg"
    // st         one line: "ST,GS,+0012.50kg"
    static QStringList Formats();

    // seeded: weights from seed and a printed clock that starts at 2024-05-06
    // 10:20:30 and moves on a few seconds per weighing; otherwise a seed from the
    // time of day and the real clock.
    CScaleSimulator(const QString& format, bool seeded, std::uint32_t seed);

    bool IsValid() const { return m_kind >= 0; }
    // Whether the format's text is all ASCII (a scale with 7 data bits can print it).
    bool IsSevenBit() const;
    QByteArray NextBurst();
    // A packing line: every net is near this many hundredths of a kilogram
    // (a little above on average, now and then short), the tare 0. 0: any
    // weight from 0.20 to 59.99 kg with one of a few tares.
    void SetFill(int hundredths) { m_fill = hundredths; }

    // The bytes a receiver set to 8N1 takes off a line that carries bytes framed
    // as settings says. With 7 data bits the eighth bit it sees is the parity bit
    // (even or odd), or the first stop bit (always 1) without parity; with 8 data
    // bits the bytes are as sent. A receiver set to 7 data bits strips that bit.
    static QByteArray OnTheWire(const QByteArray& bytes, const SPortSettings& settings);

private:
    std::uint32_t nextRandom();

    int m_kind = -1;
    int m_fill = 0;
    bool m_seeded;
    std::uint64_t m_state;
    QDateTime m_clock;
};
