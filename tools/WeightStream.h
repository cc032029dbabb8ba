// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>

// The lines of a scale that streams its weight, one sample at a time: the
// empty scale, a load put on (rising, in motion), settling, staying, taken
// off (in motion), empty again. Each load has a weight of its own; given a
// seed, the same samples on every run.
class CWeightStream
{
public:
    enum class EFormat
    {
        Marker, // "ST,GS,+0012.34kg" when stable, "US,GS,+0012.31kg" in motion
        Plain   // "   12.34 kg", numbers only
    };
    // rate: samples a second (the phases last the same time at any rate).
    CWeightStream(EFormat format, int rate, std::uint32_t seed);

    // The next sample's line, with its CR LF.
    QByteArray next();
    // Loads put on and taken off completely so far.
    int loadsDone() const { return m_loadsDone; }
    // The weight of the load now on the scale (or the last one).
    double loadWeight() const { return m_load; }

private:
    enum class EPhase
    {
        Empty,
        Rising,
        Settled,
        Falling
    };
    double noise(double amplitude);
    std::uint32_t nextRandom();
    void enter(EPhase phase);

    EFormat m_format;
    int m_rate;
    std::uint64_t m_state;
    EPhase m_phase = EPhase::Empty;
    int m_left = 0; // samples left in the phase
    int m_phaseLength = 1;
    double m_load = 0;
    int m_loadsDone = 0;
};
