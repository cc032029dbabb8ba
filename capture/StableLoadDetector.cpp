// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/StableLoadDetector.h"

#include "capture/WeightText.h"

#include <algorithm>
#include <cmath>

CStableLoadDetector::CStableLoadDetector(const SStableSettings& settings)
{
    setSettings(settings);
}

void CStableLoadDetector::setSettings(const SStableSettings& settings)
{
    m_settings = settings;
    // A count below 1 becomes 1. A band that is negative, infinite or NaN becomes 0, which means
    // exact text equality.
    m_settings.count = std::max(1, settings.count);
    m_settings.band = std::isfinite(settings.band) ? std::max(0.0, settings.band) : 0.0;
    // New settings discard the current run but keep the unloaded and taken state, so a load
    // already taken is not taken again.
    m_runTexts.clear();
    m_runWeights.clear();
}

void CStableLoadDetector::reset()
{
    m_runTexts.clear();
    m_runWeights.clear();
    m_unloaded = true;
    m_haveTaken = false;
    m_state = ELoadState::None;
}

bool CStableLoadDetector::markersSayStable(QStringView line) const
{
    // The two markers are independent. A set stable marker must appear, a set unstable marker must
    // not appear, and with both empty every line counts.
    if (!m_settings.stableMarker.isEmpty() && !line.contains(m_settings.stableMarker))
        return false;
    return m_settings.unstableMarker.isEmpty() || !line.contains(m_settings.unstableMarker);
}

CStableLoadDetector::SResult CStableLoadDetector::addLine(QStringView line)
{
    SResult r;
    const SWeightText w = FindWeight(line);
    if (!w.found)
        return r; // not a sample: nothing changes
    r.sample = true;
    r.text = w.text;
    r.weight = w.value;

    // Unloaded: the scale showed no load since the last reading, in motion or not.
    const bool load = w.value > m_settings.minLoad && w.value > 0;
    // A weight counts as a load only when it is above both minLoad and zero. With minLoad 0.5, a
    // sample of 0.4 marks the scale unloaded, even while it is still moving.
    if (!load)
        m_unloaded = true;

    if (markersSayStable(line)) {
        m_runTexts.push_back(w.text);
        m_runWeights.push_back(w.value);
        // The run is a sliding window of the newest count samples. Any line that fails the markers
        // empties it, so the samples must come in a row.
        while (static_cast<int>(m_runTexts.size()) > m_settings.count) {
            m_runTexts.pop_front();
            m_runWeights.pop_front();
        }
    } else {
        m_runTexts.clear();
        m_runWeights.clear();
    }
    bool stable = static_cast<int>(m_runTexts.size()) == m_settings.count;
    if (stable) {
        // Band 0 compares the printed text, so "12.30" and "12.3" disagree even though their
        // values are equal.
        if (m_settings.band == 0) {
            stable = std::all_of(m_runTexts.begin(), m_runTexts.end(),
                                 [&](const QString& t) { return t == m_runTexts.back(); });
        } else {
            // Otherwise the spread must fit the band. With band 0.02, the run 12.30, 12.31, 12.32
            // has a spread of 0.02 and is stable.
            const auto [lo, hi] = std::minmax_element(m_runWeights.begin(), m_runWeights.end());
            stable = *hi - *lo <= m_settings.band;
        }
    }
    r.stable = stable;
    if (!stable) {
        m_state = ELoadState::Motion;
    } else if (!load) {
        // A settled weight that is not a load is an empty scale. It shows Stable, and nothing is
        // taken.
        m_state = ELoadState::Stable;
    } else if (m_unloaded || (m_settings.recaptureOnChange && m_haveTaken &&
                              std::abs(w.value - m_lastTaken) > m_settings.band)) {
        // This sample is taken when the scale was unloaded since the last reading, or when
        // recapture is on and the weight moved by more than the band. For example, with band 0.5,
        // a last reading of 10.0 and a new one of 10.8 is taken. Later stable samples within the
        // band of the taken weight show Taken without being taken again.
        r.taken = true;
        m_unloaded = false;
        m_haveTaken = true;
        m_lastTaken = w.value;
        m_state = ELoadState::Taken;
    } else {
        // The load already taken, still on the scale (or a load that was not
        // taken because the scale was never unloaded in between).
        m_state = m_haveTaken && std::abs(w.value - m_lastTaken) <= std::max(m_settings.band, 0.0)
                      ? ELoadState::Taken
                      : ELoadState::Stable;
    }
    // Samples with no weight returned earlier, so they leave the state as it was.
    r.state = m_state;
    return r;
}
