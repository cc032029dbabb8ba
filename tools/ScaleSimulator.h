#pragma once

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
    QByteArray NextBurst();

private:
    std::uint32_t nextRandom();

    int m_kind = -1;
    bool m_seeded;
    std::uint64_t m_state;
    QDateTime m_clock;
};
