// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/WeightText.h"

namespace {

bool isDigit(QChar c)
{
    // Only ASCII digits count, so digits from other scripts are not part of a number.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

SWeightText FindWeight(QStringView line)
{
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!isDigit(line[i]))
            continue;
        // The number starts at its first digit, or at a sign right before it.
        qsizetype from = i;
        // A sign counts only when it stands directly before the first digit. In "ST,GS,+0012.34kg"
        // the text starts at '+'; "- 5" gives a positive 5.
        if (i > 0 && (line[i - 1] == QLatin1Char('+') || line[i - 1] == QLatin1Char('-')))
            from = i - 1;
        qsizetype to = i;
        while (to < n && isDigit(line[to]))
            ++to;
        // A point or comma joins the number only when a digit follows it, so "12." gives "12" and
        // "1,234" gives the value 1.234.
        if (to + 1 < n && (line[to] == QLatin1Char('.') || line[to] == QLatin1Char(',')) &&
            isDigit(line[to + 1])) {
            ++to;
            while (to < n && isDigit(line[to]))
                ++to;
        }
        SWeightText w;
        w.found = true;
        w.text = line.mid(from, to - from).toString();
        QString plain = w.text;
        plain.replace(QLatin1Char(','), QLatin1Char('.'));
        w.value = plain.toDouble();
        return w;
    }
    // A line without a digit gives found false and the value 0.
    return {};
}
