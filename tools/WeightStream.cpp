// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/WeightStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The rate is clamped to at least 1, so a phase always has at least one sample. The seed is
// multiplied and offset before use.
CWeightStream::CWeightStream(EFormat format, int rate, std::uint32_t seed)
    : m_format(format)
    , m_rate(std::max(1, rate))
    , m_state(seed * 2862933555777941757ULL + 3037000493ULL)
{
    enter(EPhase::Empty);
}

std::uint32_t CWeightStream::nextRandom()
{
    // A 64-bit linear congruential step; the result is bits 33 to 63 of the state, a 31-bit value.
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(m_state >> 33);
}

double CWeightStream::noise(double amplitude)
{
    // nextRandom() % 2001 / 1000 − 1 runs from −1.000 to +1.000 in steps of 0.001, scaled by the
    // amplitude.
    return amplitude * (static_cast<double>(nextRandom() % 2001) / 1000.0 - 1.0);
}

void CWeightStream::enter(EPhase phase)
{
    m_phase = phase;
    // Seconds each phase lasts: empty 1.5, rising 0.6, settled 2, falling 0.4.
    double seconds = 1.5;
    switch (phase) {
    case EPhase::Empty:
        seconds = 1.5;
        break;
    case EPhase::Rising:
        seconds = 0.6;
        m_load = 0.5 + static_cast<double>(nextRandom() % 2400) / 100.0; // 0.50 .. 24.49 kg
        break;
    case EPhase::Settled:
        seconds = 2.0;
        break;
    case EPhase::Falling:
        seconds = 0.4;
        break;
    }
    // At 10 samples per second: empty 15, rising 6, settled 20, falling 4.
    m_phaseLength = std::max(1, static_cast<int>(std::lround(seconds * m_rate)));
    m_left = m_phaseLength;
}

QByteArray CWeightStream::next()
{
    double weight = 0;
    bool stable = true;
    // For a 6-sample phase, done runs 0, 1/6, …, 5/6.
    const double done = 1.0 - static_cast<double>(m_left) / m_phaseLength; // 0 .. <1
    switch (m_phase) {
    case EPhase::Empty:
        weight = 0;
        break;
    case EPhase::Rising:
        // Overshoot and swing, then close in on the load.
        weight = m_load * (1.0 + 0.08 * std::sin(done * 9.0) * (1.0 - done)) * std::min(1.0, done * 2.5) +
                 noise(0.02);
        stable = false;
        break;
    case EPhase::Settled:
        weight = m_load;
        break;
    case EPhase::Falling:
        weight = m_load * (1.0 - done) + noise(0.02);
        stable = false;
        break;
    }
    // The phase moves on after the weight is computed, so this sample still belongs to the old
    // phase.
    if (--m_left <= 0) {
        switch (m_phase) {
        case EPhase::Empty:
            enter(EPhase::Rising);
            break;
        case EPhase::Rising:
            enter(EPhase::Settled);
            break;
        case EPhase::Settled:
            enter(EPhase::Falling);
            break;
        case EPhase::Falling:
            ++m_loadsDone;
            enter(EPhase::Empty);
            break;
        }
    }
    // Stable weights are never below zero; unstable ones may dip to −0.05 kg.
    weight = std::max(weight, stable ? 0.0 : -0.05);
    char line[64];
    if (m_format == EFormat::Marker)
        std::snprintf(line, sizeof line, "%s,GS,%+08.2fkg\r\n", stable ? "ST" : "US", weight);
    else
        std::snprintf(line, sizeof line, "%8.2f kg\r\n", weight);
    return QByteArray(line);
}
