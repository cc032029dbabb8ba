// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <deque>

// How a scale that streams its weight is read: one reading per load, taken when
// the weight has settled. The [SET] keys StableCount, StableBand, StableMarker,
// UnstableMarker, MinLoad and RecaptureOnChange.
struct SStableSettings
{
    int count = 3;                  // samples in a row that make a weight stable (at least 1)
    double band = 0;                // how far they may differ; 0: equal as printed
    QString stableMarker;           // text every stable sample carries ("ST", "S S"); empty: none asked for
    QString unstableMarker;         // text a sample in motion carries ("US", "S D", "?"); empty: none
    double minLoad = 0;             // a load weighs more than this (and more than zero)
    bool recaptureOnChange = false; // a stable weight that differs from the last reading by more
                                    // than the band is a new load too (adding to a pallet)

    friend bool operator==(const SStableSettings&, const SStableSettings&) = default;
};

// What the live read-out shows of a sample.
enum class ELoadState
{
    None,   // no sample yet
    Motion, // the weight has not settled
    Stable, // settled, and nothing to take (the scale is empty, or a load not yet taken)
    Taken   // settled, and this load's reading is taken
};

// Decides, sample by sample, when a streaming scale's weight is a reading: when
// `count` samples in a row agree within the band (and carry the stable marker,
// and none the unstable one), the weight is a load (above MinLoad and zero), and
// the scale has been unloaded since the last reading (a weight at or below
// MinLoad seen in between; the first load after the start counts as new).
// No clock, no I/O: the caller feeds completed lines.
class CStableLoadDetector
{
public:
    explicit CStableLoadDetector(const SStableSettings& settings = {});
    void setSettings(const SStableSettings& settings);
    const SStableSettings& settings() const { return m_settings; }

    struct SResult
    {
        bool sample = false; // the line held a weight
        bool taken = false;  // this sample completed the rule: a reading
        bool stable = false; // this sample is part of a stable run
        ELoadState state = ELoadState::None;
        QString text; // the weight as printed
        double weight = 0;
    };
    SResult addLine(QStringView line);
    // The scale's state as the last sample left it.
    ELoadState state() const { return m_state; }
    // Starts over, as after a start: the next load is new.
    void reset();

    // Whether a line counts towards a stable run by its markers alone.
    bool markersSayStable(QStringView line) const;

private:
    SStableSettings m_settings;
    std::deque<QString> m_runTexts; // the stable run's samples, as printed, newest last
    std::deque<double> m_runWeights;
    bool m_unloaded = true;
    bool m_haveTaken = false;
    double m_lastTaken = 0;
    ELoadState m_state = ELoadState::None;
};
