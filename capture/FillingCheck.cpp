// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/FillingCheck.h"

#include "capture/WeightText.h"

#include <QCoreApplication>

#include <cmath>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("FillingCheck", text);
}

// One band of the table: nominal quantities above `from` (grams or
// millilitres) up to the next band's `from`. A band gives either a
// percentage of Qn or a fixed amount.
struct STneBand
{
    double from;
    double percent; // 0: the fixed amount applies
    double amount;
};

// The bands meet where both give the same TNE (9 % of 50 is 4.5, 4.5 % of 200
// is 9, and so on), so which band an edge belongs to changes nothing.
constexpr STneBand kBands[] = {
    {5, 9, 0},    {50, 0, 4.5},   {100, 4.5, 0},   {200, 0, 9},   {300, 3, 0},
    {500, 0, 15}, {1000, 1.5, 0}, {10000, 0, 150}, {15000, 1, 0},
};

// Up to the next tenth; a product that is a tenth already (4.5 from 4.5 % of
// 100, give or take the last bit of a double) stays.
double roundUpToTenth(double grams)
{
    // The 1e-7 keeps an exact tenth. For example, 3 % of 310 is 9.3, which stays 9.3, while 3 % of
    // 301 is 9.03, which becomes 9.1.
    return std::ceil(grams * 10 - 1e-7) / 10;
}

// Limits are compared with a margin far below any scale's resolution, so a net
// printed as the limit is the limit, whatever the last bit of a double says.
double margin(double value)
{
    // The margin is relative, 1e-9 of the value, with 1e-9 as its floor for values below 1.
    return 1e-9 * std::max(1.0, std::fabs(value));
}

int decimalsOf(QStringView number)
{
    // The later of the two separators counts as the point. "12.340" has 3 decimals, and a number
    // without a separator has 0.
    const qsizetype point = std::max(number.indexOf(QLatin1Char('.')), number.indexOf(QLatin1Char(',')));
    return point < 0 ? 0 : static_cast<int>(number.size() - point - 1);
}

} // namespace

QString ZoneCode(EZone zone)
{
    switch (zone) {
    case EZone::T2:
        return QStringLiteral("T2");
    case EZone::T1:
        return QStringLiteral("T1");
    case EZone::OK:
        return QStringLiteral("OK");
    case EZone::Over:
        return QStringLiteral("OVER");
    case EZone::None:
        break;
    }
    return {};
}

// Matching is exact and case-sensitive; any other code, including an empty one, gives None.
EZone ZoneFromCode(QStringView code)
{
    if (code == QLatin1String("T2"))
        return EZone::T2;
    if (code == QLatin1String("T1"))
        return EZone::T1;
    if (code == QLatin1String("OK"))
        return EZone::OK;
    if (code == QLatin1String("OVER"))
        return EZone::Over;
    return EZone::None;
}

std::optional<double> UnitInGrams(const QString& unit)
{
    // The unit is trimmed and lower-cased, so " KG " counts as kg.
    const QString u = unit.trimmed().toLower();
    if (u == QLatin1String("g") || u == QLatin1String("ml"))
        return 1.0;
    if (u == QLatin1String("kg") || u == QLatin1String("l"))
        return 1000.0;
    if (u == QLatin1String("mg"))
        return 0.001;
    if (u == QLatin1String("cl"))
        return 10.0;
    return std::nullopt;
}

// The last band whose `from` is at or below Qn applies. 0.5 kg is 500 g, so the fixed 15 g
// applies, returned as 0.015 kg. 150 g uses 4.5 %: 6.75 rounds up to 6.8.
std::optional<double> TableTne(double nominal, const QString& unit)
{
    const std::optional<double> factor = UnitInGrams(unit);
    if (!factor || !std::isfinite(nominal))
        return std::nullopt;
    const double qn = nominal * *factor;
    if (qn < kBands[0].from - margin(kBands[0].from))
        return std::nullopt;
    const STneBand* band = &kBands[0];
    for (const STneBand& b : kBands)
        if (qn >= b.from)
            band = &b;
    const double grams = band->percent > 0 ? roundUpToTenth(qn * band->percent / 100) : band->amount;
    return grams / *factor;
}

SFillLimits ProductLimits(const SProduct& product)
{
    SFillLimits l;
    // The negated comparison also rejects NaN.
    if (!(product.nominal > 0) || !std::isfinite(product.nominal)) {
        l.problem = tr("The nominal quantity must be a number above 0.");
        return l;
    }
    if (product.t1.has_value() != product.t2.has_value()) {
        l.problem = tr("Give both T1 and T2, or neither.");
        return l;
    }
    if (product.t1 && product.tne) {
        l.problem = tr("Give either a TNE or T1 and T2, not both.");
        return l;
    }
    if (product.t1) {
        // The negated comparison rejects a T2 equal to T1, as well as NaN. T1 may equal the
        // nominal quantity.
        if (!(*product.t2 < *product.t1) || *product.t1 > product.nominal) {
            l.problem = tr("T2 must lie below T1, and T1 not above the nominal quantity.");
            return l;
        }
        l.t1 = *product.t1;
        l.t2 = *product.t2;
    } else {
        std::optional<double> tne = product.tne;
        if (tne) {
            if (!(*tne > 0) || *tne >= product.nominal) {
                l.problem = tr("The TNE must be above 0 and below the nominal quantity.");
                return l;
            }
        } else {
            tne = TableTne(product.nominal, product.unit);
            l.tneFromTable = tne.has_value();
        }
        if (!tne) {
            // A known unit means the nominal quantity was below 5; otherwise the unit itself is
            // what the table lacks.
            l.problem = UnitInGrams(product.unit)
                            ? tr("Below 5 g or 5 ml the table gives no TNE: give T1 and T2.")
                            : tr("The table knows g, kg, ml and l only: for this unit give a TNE or T1 and "
                                 "T2.");
            return l;
        }
        l.tne = tne;
        // For example, 500 g with a TNE of 15 gives T1 485 and T2 470.
        l.t1 = product.nominal - *tne;
        l.t2 = product.nominal - 2 * *tne;
    }
    if (product.upper) {
        if (!(*product.upper >= product.nominal)) {
            l.problem = tr("The upper limit must not lie below the nominal quantity.");
            return l;
        }
        l.upper = product.upper;
    }
    l.valid = true;
    return l;
}

QString ProductProblem(const SProduct& product)
{
    if (product.name.trimmed().isEmpty())
        return tr("The product needs a name.");
    if (product.slot < 1 || product.slot > kSlotCount)
        return tr("The weight's slot must be 1 to 9.");
    // The negated comparison rejects NaN and negatives, and isfinite rejects infinity.
    if (!(product.tare >= 0) || !std::isfinite(product.tare))
        return tr("The tare must be 0 or more.");
    if (product.unit.trimmed().isEmpty())
        return tr("The product needs a unit.");
    return ProductLimits(product).problem;
}

EZone ClassifyNet(double net, const SFillLimits& limits)
{
    if (!limits.valid)
        return EZone::None;
    // With T1 485 and T2 470: 469.9 is T2, 470 is T1, 484.99 is T1 and 485 is OK.
    if (net < limits.t2 - margin(limits.t2))
        return EZone::T2;
    if (net < limits.t1 - margin(limits.t1))
        return EZone::T1;
    if (limits.upper && net > *limits.upper + margin(*limits.upper))
        return EZone::Over;
    return EZone::OK;
}

SFillResult CheckFill(const SProduct& product, const std::array<QString, kSlotCount>& values)
{
    return CheckFill(product, ProductLimits(product), values);
}

SFillResult CheckFill(const SProduct& product, const SFillLimits& limits,
                      const std::array<QString, kSlotCount>& values)
{
    SFillResult r;
    if (product.isNull() || product.slot < 1 || product.slot > kSlotCount)
        return r;
    // Product slots are counted from 1, so slot 1 reads values[0].
    const SWeightText weight = FindWeight(values[static_cast<size_t>(product.slot - 1)]);
    if (!weight.found)
        return r;
    r.weighed = true;
    // For example, a weight of "498.7" and a tare of 12.35 (formatted "12.35") give 2 decimals, so
    // the net is "486.35".
    const int decimals = std::max(decimalsOf(weight.text), decimalsOf(FormatQuantity(product.tare)));
    r.net = weight.value - product.tare;
    r.netText = QString::number(r.net, 'f', decimals);
    if (r.netText.startsWith(QLatin1Char('-')) && r.netText.toDouble() == 0)
        r.netText.remove(0, 1);   // no "-0.0"
    // The zone is judged on the net as rounded and stored, not on the unrounded difference.
    r.net = r.netText.toDouble(); // the net as stored is the net the zone is of
    r.zone = ClassifyNet(r.net, limits);
    return r;
}

void ApplyProduct(const SProduct& product, SReading& reading)
{
    // These are cleared first, so nothing from an earlier product survives.
    reading.product.clear();
    reading.net.clear();
    reading.zone.clear();
    if (product.isNull())
        return;
    reading.product = product.name;
    const SFillResult r = CheckFill(product, reading.lineValue);
    // Without a number in the slot, the product name stays while net and zone stay empty.
    if (!r.weighed)
        return;
    reading.net = r.netText;
    reading.zone = ZoneCode(r.zone);
}

QString FormatQuantity(double value)
{
    // For example, 12.5 becomes "12.500000" and then "12.5", and 3 becomes "3". A tiny negative
    // gives "-0.000000", which becomes "-0" and then "0".
    QString text = QString::number(value, 'f', 6);
    while (text.contains(QLatin1Char('.')) &&
           (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}
