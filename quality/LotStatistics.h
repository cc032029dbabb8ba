// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/FillingCheck.h"

#include <QStringList>

#include <optional>
#include <vector>

// The statistics of a lot of packs against their product's limits, and the
// verdict by the packer's three rules:
//   "mean": the mean of the nets is at least the nominal quantity;
//   "t1":   no more than 2.5 % of the packs lie below T1;
//   "t2":   none lies below T2.
// The zones are those of the nets against the limits in force now (a product
// whose limits were changed is judged by its new ones).
struct SLotStatistics
{
    int n = 0;
    double mean = 0;
    std::optional<double> sd; // sample standard deviation (n - 1); none below two packs
    double min = 0;
    double max = 0;
    double range = 0;
    int belowT1 = 0; // below T1, those below T2 included
    int belowT2 = 0;
    int over = 0;   // above the upper limit
    int ok = 0;     // neither below T1 nor over
    int zoneT1 = 0; // below T1 but not below T2
    double shareBelowT1 = 0;
    std::optional<double> cpk; // against T1, and the upper limit when there is one
    bool meanMet = false;
    bool t1Met = false;
    bool t2Met = false;
    bool pass = false;
    QStringList failed; // "mean", "t1", "t2", in that order
};

// The share of packs below T1 a lot may hold: 2.5 %, as a fraction n·25/1000.
inline constexpr int kShareBelowT1PerMille = 25;

// Accumulates a lot one net at a time (the live check adds each reading as it
// is stored): constant memory, and the same figures as the whole lot at once
// except the standard deviation's last bits.
class CLotAccumulator
{
public:
    explicit CLotAccumulator(const SFillLimits& limits = {}, double nominal = 0);
    void reset(const SFillLimits& limits, double nominal);
    void add(double net);
    SLotStatistics statistics() const;
    int count() const { return m_n; }

private:
    SFillLimits m_limits;
    double m_nominal = 0;
    int m_n = 0;
    double m_mean = 0;
    double m_m2 = 0; // sum of squared deviations from the running mean (Welford)
    double m_min = 0;
    double m_max = 0;
    int m_belowT1 = 0;
    int m_belowT2 = 0;
    int m_over = 0;
};

SLotStatistics LotStatistics(const std::vector<double>& nets, const SFillLimits& limits, double nominal);

// One subgroup of the X-bar/s chart: the mean and standard deviation of five
// consecutive packs.
struct SSubgroup
{
    double mean = 0;
    double sd = 0;
};
struct SXbarS
{
    std::vector<SSubgroup> groups; // a last, incomplete group is left out
    double grandMean = 0;          // X-double-bar
    double meanSd = 0;             // s-bar
    double xUcl = 0, xLcl = 0;     // X-double-bar ± A3 s-bar
    double sUcl = 0, sLcl = 0;     // B4 s-bar, B3 s-bar
};
inline constexpr int kSubgroupSize = 5;
// The control chart constants for subgroups of five.
inline constexpr double kA3 = 1.427;
inline constexpr double kB3 = 0.0;
inline constexpr double kB4 = 2.089;
SXbarS XbarS(const std::vector<double>& nets);

// A histogram of the nets: bins of equal width over [lo, hi).
struct SHistogram
{
    double lo = 0;
    double width = 1;
    std::vector<int> counts;
};
// About √n bins (5 to 40), widened so that the limits fall in view.
SHistogram Histogram(const std::vector<double>& nets, const SFillLimits& limits, double nominal);
