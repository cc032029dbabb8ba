// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/LineLayout.h"

#include <QString>
#include <QStringView>

#include <optional>

// Filling control of prepackages: the limits a product's packs are held to and
// the zone of each weighed pack.
//
// The tolerable negative error (TNE) comes from the table of the EU prepackage
// directive (76/211/EEC, Annex I), which OIML R 87 and China's JJF 1070 share,
// unless the operator gives a TNE or T1 and T2 of their own. T1 = Qn - TNE,
// T2 = Qn - 2 TNE. The table holds for quantities in grams or millilitres;
// kilograms and litres are computed in grams and millilitres and converted back.

enum class EZone
{
    None, // no product, or no weight in the product's slot
    T2,   // below T2: to be rejected
    T1,   // below T1, not below T2
    OK,
    Over // above the upper limit, when the product has one
};

// The zone as stored in SaveData's Zone column ("OK", "T1", "T2", "OVER"; empty for None).
QString ZoneCode(EZone zone);
EZone ZoneFromCode(QStringView code);

// How many grams (millilitres) one unit is, for the units the table knows:
// g, mg, kg, ml, cl, l (letter case aside). Empty for any other unit.
std::optional<double> UnitInGrams(const QString& unit);

// The table's TNE for a nominal quantity in unit; empty below 5 g (ml) or for a
// unit the table does not know. A TNE from a percentage is rounded up to the
// next tenth of a gram (millilitre).
std::optional<double> TableTne(double nominal, const QString& unit);

// The limits in force for a product.
struct SFillLimits
{
    bool valid = false;
    QString problem;           // why not valid (the operator must say more)
    std::optional<double> tne; // empty when the operator gave T1 and T2
    bool tneFromTable = false;
    double t1 = 0;
    double t2 = 0;
    std::optional<double> upper;
};
SFillLimits ProductLimits(const SProduct& product);

// Whether the product can be stored as it is; the problem in words when not
// (in the interface language), empty when it can.
QString ProductProblem(const SProduct& product);

// The zone of a net against the limits. A net equal to a limit is not beyond
// it: T1 itself is OK, T2 itself is T1, the upper limit itself is OK.
EZone ClassifyNet(double net, const SFillLimits& limits);

// The check of one reading: the weight is the first number in the product's
// slot; the net is that less the tare, with as many decimals as the weight and
// the tare have.
struct SFillResult
{
    bool weighed = false; // the slot held a number
    double net = 0;
    QString netText;
    EZone zone = EZone::None;
};
SFillResult CheckFill(const SProduct& product, const std::array<QString, kSlotCount>& values);
SFillResult CheckFill(const SProduct& product, const SFillLimits& limits,
                      const std::array<QString, kSlotCount>& values);

// Fills the reading's product, net and zone; leaves them empty without a product.
void ApplyProduct(const SProduct& product, SReading& reading);

// A number as the lists and reports show a quantity of this product: no more
// decimals than it needs (at most 6), no trailing zeros.
QString FormatQuantity(double value);
