// SPDX-License-Identifier: GPL-3.0-or-later
#include "quality/LotStatistics.h"

#include <algorithm>
#include <cmath>

namespace {

// Derives the remaining figures and the verdict from the counts, mean, sd, min and max already in
// s. Both the accumulator and the whole-lot path use it, so they judge alike. It relies on belowT1
// already including belowT2.
void judge(SLotStatistics& s, const SFillLimits& limits, double nominal)
{
    s.range = s.max - s.min;
    // For example, n 100, belowT1 3 and over 2 give ok 95 and zoneT1 3 minus belowT2.
    s.ok = s.n - s.belowT1 - s.over;
    s.zoneT1 = s.belowT1 - s.belowT2;
    s.shareBelowT1 = s.n > 0 ? static_cast<double>(s.belowT1) / s.n : 0;
    // Cpk needs a spread above zero and valid limits; a single pack, or nets that are all equal,
    // leave it unset. For example, mean 502, T1 491 and sd 3 give 11/9 ≈ 1.22; with an upper limit
    // of 510, the lower value (510−502)/9 ≈ 0.89 is kept.
    if (s.sd && *s.sd > 0 && limits.valid) {
        double cpk = (s.mean - limits.t1) / (3 * *s.sd);
        if (limits.upper)
            cpk = std::min(cpk, (*limits.upper - s.mean) / (3 * *s.sd));
        s.cpk = cpk;
    }
    // The mean is compared with the margin the zones use (a mean printed as Qn is Qn).
    s.meanMet = s.n > 0 && s.mean >= nominal - 1e-9 * std::max(1.0, std::fabs(nominal));
    // Counted, not divided: one pack in forty is exactly 2.5 %.
    s.t1Met = static_cast<qint64>(s.belowT1) * 1000 <= static_cast<qint64>(s.n) * kShareBelowT1PerMille;
    s.t2Met = s.belowT2 == 0;
    s.failed.clear();
    if (!s.meanMet)
        s.failed << QStringLiteral("mean");
    if (!s.t1Met)
        s.failed << QStringLiteral("t1");
    if (!s.t2Met)
        s.failed << QStringLiteral("t2");
    // An empty lot never passes, even though only "mean" is in its failed list.
    s.pass = s.n > 0 && s.failed.isEmpty();
}

} // namespace

CLotAccumulator::CLotAccumulator(const SFillLimits& limits, double nominal)
    : m_limits(limits)
    , m_nominal(nominal)
{
}

void CLotAccumulator::reset(const SFillLimits& limits, double nominal)
{
    *this = CLotAccumulator(limits, nominal);
}

void CLotAccumulator::add(double net)
{
    ++m_n;
    // Welford's update: delta is taken from the old mean and the second factor from the new one.
    // For example, nets 10 then 12 give mean 10 and m2 0, then delta 2, mean 11 and m2 2, so sd =
    // √(2/1) ≈ 1.414.
    const double delta = net - m_mean;
    m_mean += delta / m_n;
    m_m2 += delta * (net - m_mean);
    // The first net sets min and max directly; otherwise their starting 0 could win.
    m_min = m_n == 1 ? net : std::min(m_min, net);
    m_max = m_n == 1 ? net : std::max(m_max, net);
    switch (ClassifyNet(net, m_limits)) {
    // A T2 pack counts in both belowT2 and belowT1, as judge expects.
    case EZone::T2:
        ++m_belowT2;
        ++m_belowT1;
        break;
    case EZone::T1:
        ++m_belowT1;
        break;
    case EZone::Over:
        ++m_over;
        break;
    default:
        break;
    }
}

SLotStatistics CLotAccumulator::statistics() const
{
    SLotStatistics s;
    s.n = m_n;
    s.mean = m_mean;
    if (m_n >= 2)
        s.sd = std::sqrt(std::max(0.0, m_m2 / (m_n - 1)));
    s.min = m_min;
    s.max = m_max;
    s.belowT1 = m_belowT1;
    s.belowT2 = m_belowT2;
    s.over = m_over;
    judge(s, m_limits, m_nominal);
    return s;
}

SLotStatistics LotStatistics(const std::vector<double>& nets, const SFillLimits& limits, double nominal)
{
    SLotStatistics s;
    s.n = static_cast<int>(nets.size());
    if (s.n > 0) {
        // Two passes: the mean first, then the deviations from it.
        double sum = 0;
        // The first net seeds min and max, so an empty lot never reaches this; it keeps zeros and
        // goes straight to judge.
        s.min = s.max = nets.front();
        for (const double v : nets) {
            sum += v;
            s.min = std::min(s.min, v);
            s.max = std::max(s.max, v);
            switch (ClassifyNet(v, limits)) {
            case EZone::T2:
                ++s.belowT2;
                ++s.belowT1;
                break;
            case EZone::T1:
                ++s.belowT1;
                break;
            case EZone::Over:
                ++s.over;
                break;
            default:
                break;
            }
        }
        s.mean = sum / s.n;
        if (s.n >= 2) {
            double squares = 0;
            for (const double v : nets)
                squares += (v - s.mean) * (v - s.mean);
            // Uses the same n − 1 divisor as the accumulator, so both paths give the same sd up to
            // rounding.
            s.sd = std::sqrt(squares / (s.n - 1));
        }
    }
    judge(s, limits, nominal);
    return s;
}

SXbarS XbarS(const std::vector<double>& nets)
{
    SXbarS x;
    // The nets are split into consecutive groups of five in weighing order, and the remainder is
    // dropped; 23 nets give 4 groups. Fewer than five nets give no groups and all-zero limits.
    const size_t groups = nets.size() / kSubgroupSize;
    x.groups.reserve(groups);
    double sumMeans = 0;
    double sumSds = 0;
    for (size_t g = 0; g < groups; ++g) {
        const double* v = nets.data() + g * kSubgroupSize;
        double mean = 0;
        for (int i = 0; i < kSubgroupSize; ++i)
            mean += v[i];
        mean /= kSubgroupSize;
        double squares = 0;
        for (int i = 0; i < kSubgroupSize; ++i)
            squares += (v[i] - mean) * (v[i] - mean);
        const double sd = std::sqrt(squares / (kSubgroupSize - 1));
        x.groups.push_back({mean, sd});
        sumMeans += mean;
        sumSds += sd;
    }
    if (groups > 0) {
        x.grandMean = sumMeans / static_cast<double>(groups);
        x.meanSd = sumSds / static_cast<double>(groups);
        // For example, a grand mean of 500 and an s-bar of 2 give X limits of 500 ± 2.854 and s
        // limits of 0 and 4.178.
        x.xUcl = x.grandMean + kA3 * x.meanSd;
        x.xLcl = x.grandMean - kA3 * x.meanSd;
        x.sUcl = kB4 * x.meanSd;
        x.sLcl = kB3 * x.meanSd;
    }
    return x;
}

SHistogram Histogram(const std::vector<double>& nets, const SFillLimits& limits, double nominal)
{
    SHistogram h;
    // An empty input returns the default histogram: no counts and width 1.
    if (nets.empty())
        return h;
    const auto [lowest, highest] = std::minmax_element(nets.begin(), nets.end());
    double lo = *lowest;
    double hi = *highest;
    // Uses √n rounded and clamped: 100 nets give 10 bins, 9 nets give 5, and 5000 nets (√ ≈ 71)
    // give 40.
    const int bins =
        std::clamp(static_cast<int>(std::lround(std::sqrt(static_cast<double>(nets.size())))), 5, 40);
    // The marks in view: T2 (or T1), Qn, and the upper limit.
    if (limits.valid) {
        lo = std::min(lo, limits.t2);
        hi = std::max({hi, nominal, limits.upper.value_or(hi)});
    }
    // When all nets are equal and the limits are not valid, the range becomes 1 wide, so the width
    // is never zero.
    if (hi <= lo)
        hi = lo + 1;
    h.width = (hi - lo) / bins;
    h.lo = lo;
    // The largest net falls into the last bin, not beyond it.
    h.counts.assign(static_cast<size_t>(bins), 0);
    for (const double v : nets) {
        int b = static_cast<int>(std::floor((v - lo) / h.width));
        // The largest net gives index bins exactly and is pulled back into the last bin; nothing
        // falls below 0, because lo is at most the smallest net.
        b = std::clamp(b, 0, bins - 1);
        ++h.counts[static_cast<size_t>(b)];
    }
    return h;
}
