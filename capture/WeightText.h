// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// The weight a line (or a stored value) holds: its first number, an optional
// sign, digits, and an optional decimal point or comma with more digits, as a
// scale prints it ("+0012.34" in "ST,GS,+0012.34kg", "12.34" in "S S     12.34 g").
struct SWeightText
{
    bool found = false;
    QString text;     // as printed: "+0012.34", "12,5"
    double value = 0; // the number it stands for: 12.34, 12.5
};

SWeightText FindWeight(QStringView line);
