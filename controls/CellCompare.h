// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#include <optional>

// Comparison of list cells for header sorting, on the cells' UTF-8 text.
namespace CellCompare {

enum Kind
{
    Text = 0,
    Integer = 1,
    Real = 2,
    DateTime = 3,
    ReversedText = 4
};

// Ordinal comparison in UTF-16 code-unit order (not code-point order: a
// character beyond U+FFFF sorts before U+E000..U+FFFF): -1, 0 or 1.
int compareText(QByteArrayView a, QByteArrayView b);
// The first eight bytes arranged so that comparing two keys as unsigned
// numbers agrees with compareText whenever the keys differ.
quint64 textPrefixKey(QByteArrayView text);

// The leading integer (blanks, optional sign, digits); 0 without digits.
// Saturates instead of overflowing.
qint64 leadingInteger(QByteArrayView text);
// The leading decimal number (blanks, sign, digits, point, exponent); 0
// without one.
double leadingReal(QByteArrayView text);
// Seconds on a continuous local-time scale, for ordering. Reads
// "yyyy-MM-dd[ hh:mm[:ss[.zzz]]]" with '-', '/' or '.' between the date
// parts, a bare time "hh:mm[:ss]" (on 1899-12-30, the zero date of the
// conversion this follows) and the locale's short and long formats. None for
// a text that is no date-time.
std::optional<double> dateTimeSeconds(QByteArrayView text);

// Values closer than this are the same date-time.
constexpr double DateTimeTolerance = 0.5;

// Compares two date-time keys; a text that is no date-time sorts before every
// date-time, and two such texts are equal.
int compareDateTimes(const std::optional<double>& a, const std::optional<double>& b);

// One comparison by a column's kind: -1, 0 or 1; 0 for an unknown kind.
int compare(int kind, QByteArrayView a, QByteArrayView b);

} // namespace CellCompare
