// SPDX-License-Identifier: GPL-3.0-or-later
#include "CellCompare.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace CellCompare {

namespace {

// Decodes the code point starting at text[i]; a stray byte stands for itself.
char32_t decodeAt(QByteArrayView text, qsizetype i)
{
    // The lead byte sets the sequence length: F0..F7 takes three continuation bytes, E0..EF two
    // and C0..DF one. For example, E2 82 AC decodes to 0x20AC.
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
        extra = 3;
        cp = lead & 0x07;
    } else if (lead >= 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else {
        return lead;
    }
    // A sequence cut short by the end of the text returns its lead byte unchanged.
    if (i + extra >= text.size())
        return lead;
    for (int k = 1; k <= extra; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return cp;
}

char32_t firstUnit(char32_t cp)
{
    // Code points above U+FFFF map to their UTF-16 high surrogate. For example, U+1F600 gives
    // 0xD800 + (0xF600 >> 10) = 0xD83D, which sorts below U+E000..U+FFFF.
    return cp >= 0x10000 ? 0xD800 + ((cp - 0x10000) >> 10) : cp;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads up to maxDigits digits at text[pos]; false without any.
bool readNumber(QByteArrayView text, qsizetype& pos, int maxDigits, int& value)
{
    // Reading stops at maxDigits even if more digits follow. "12345" with a limit of 4 gives 1234
    // and leaves pos on the "5".
    value = 0;
    int digits = 0;
    while (pos < text.size() && isDigit(text[pos]) && digits < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

double secondsOf(const QDate& date, int h, int m, int s, int ms)
{
    // The Julian day times 86400, plus the seconds of the day, puts every date and time on one
    // scale of seconds.
    return static_cast<double>(date.toJulianDay()) * 86400.0 + h * 3600.0 + m * 60.0 + s + ms / 1000.0;
}

// "hh:mm[:ss[.zzz]]" at pos up to the end of the text.
bool readTime(QByteArrayView text, qsizetype pos, int& h, int& m, int& s, int& ms)
{
    s = 0;
    ms = 0;
    // The hour may have one or two digits. A colon must follow it.
    if (!readNumber(text, pos, 2, h) || pos >= text.size() || text[pos] != ':')
        return false;
    ++pos;
    if (!readNumber(text, pos, 2, m))
        return false;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!readNumber(text, pos, 2, s))
            return false;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            const qsizetype start = pos;
            if (!readNumber(text, pos, 3, ms))
                return false;
            // The fraction is scaled to milliseconds: ".5" gives 500 and ".05" gives 50. Digits
            // past the third are skipped, so ".1239" gives 123.
            for (qsizetype d = pos - start; d < 3; ++d)
                ms *= 10;
            while (pos < text.size() && isDigit(text[pos]))
                ++pos;
        }
    }
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    // Only blanks may trail the time. Seconds must be below 60, so a leap second is rejected.
    return pos == text.size() && h < 24 && m < 60 && s < 60;
}

std::optional<double> numericDateTime(QByteArrayView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    int h = 0, m = 0, s = 0, ms = 0;
    const qsizetype start = pos;
    int year = 0;
    // Up to four digits are read. A colon right after them makes them the hour of a time with no
    // date.
    if (!readNumber(text, pos, 4, year))
        return std::nullopt;
    if (pos < text.size() && text[pos] == ':') {
        if (readTime(text, start, h, m, s, ms))
            return secondsOf(QDate(1899, 12, 30), h, m, s, ms);
        return std::nullopt;
    }
    // A date needs exactly four year digits. The separator must be '-', '/' or '.', and the same
    // separator must come before the day.
    if (pos - start != 4 || pos >= text.size())
        return std::nullopt;
    const char separator = text[pos];
    if (separator != '-' && separator != '/' && separator != '.')
        return std::nullopt;
    ++pos;
    int month = 0, day = 0;
    if (!readNumber(text, pos, 2, month) || pos >= text.size() || text[pos] != separator)
        return std::nullopt;
    ++pos;
    if (!readNumber(text, pos, 2, day))
        return std::nullopt;
    // QDate rejects a month or day of 0, a day past the end of its month, and February 29 outside
    // leap years.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    qsizetype rest = pos;
    while (rest < text.size() && isBlank(text[rest]))
        ++rest;
    if (rest == text.size())
        return secondsOf(date, 0, 0, 0, 0);
    // A time must be set apart from the day by blanks or a 'T'. Digits glued straight onto the day
    // are rejected.
    if (rest == pos && text[pos] != 'T')
        return std::nullopt;
    if (text[rest] == 'T')
        ++rest;
    if (!readTime(text, rest, h, m, s, ms))
        return std::nullopt;
    return secondsOf(date, h, m, s, ms);
}

} // namespace

int compareText(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    // The search covers only the common prefix, so i == n means one text is a prefix of the other.
    const auto mismatch = std::mismatch(a.data(), a.data() + n, b.data());
    qsizetype i = mismatch.first - a.data();
    // When one text is a prefix of the other, the shorter one sorts first.
    if (i == n)
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    // Both agree up to i, so a code point starting before i starts at the
    // same place in both.
    while (i > 0 && (static_cast<unsigned char>(a[i]) & 0xC0) == 0x80)
        --i;
    // The first differing character is decoded from its start in both texts.
    const char32_t ca = decodeAt(a, i);
    const char32_t cb = decodeAt(b, i);
    // Order follows UTF-16 code units, not code points. U+1F600 (first unit 0xD83D) sorts before
    // U+FF01 even though its code point is larger.
    const char32_t ua = firstUnit(ca);
    const char32_t ub = firstUnit(cb);
    if (ua != ub)
        return ua < ub ? -1 : 1;
    // Characters with the same high surrogate are told apart by their full code point.
    return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

quint64 textPrefixKey(QByteArrayView text)
{
    // Lead bytes of characters beyond U+FFFF (F0..F4) go below those of
    // U+E000..U+FFFF (EE, EF), as their surrogates do in UTF-16.
    quint64 key = 0;
    qsizetype i = 0;
    // The first eight bytes are packed big-endian. A shorter text is padded with zero bytes, so a
    // prefix sorts first. Texts that agree in the first eight bytes share a key, so equal keys do
    // not mean equal texts.
    for (int k = 0; k < 8; ++k) {
        quint64 byte = 0;
        if (i < text.size()) {
            byte = static_cast<unsigned char>(text[i]);
            // F0..F4 become EE..F2, and EE, EF become F3, F4. ED stays below them all.
            if (byte >= 0xF0 && byte <= 0xF4)
                byte -= 2;
            else if (byte == 0xEE || byte == 0xEF)
                byte += 5;
            ++i;
        }
        key = (key << 8) | byte;
    }
    return key;
}

qint64 leadingInteger(QByteArrayView text)
{
    qsizetype pos = 0;
    // Leading blanks are skipped, then a sign and digits are read up to the first other character.
    // "  -42abc" gives -42, and text with no digits gives 0.
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        const int digit = text[pos] - '0';
        // On overflow the value saturates at the qint64 maximum, or at its negative for a minus
        // sign, and the remaining digits are ignored.
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
        ++pos;
    }
    return negative ? -value : value;
}

double leadingReal(QByteArrayView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    // The sign is handled here because std::from_chars does not accept a leading '+'.
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Both ".5" and "5." are accepted. An exponent counts only when a digit follows the 'e', so
    // "1e" reads as 1.
    const qsizetype start = pos;
    qsizetype end = pos;
    bool digits = false;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
        digits = true;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end])) {
            ++end;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        qsizetype exp = end + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-'))
            ++exp;
        if (exp < text.size() && isDigit(text[exp])) {
            while (exp < text.size() && isDigit(text[exp]))
                ++exp;
            end = exp;
        }
    }
    double value = 0.0;
    // std::from_chars reads independently of the locale. On a range error it leaves the value at
    // 0.0, so "1e999" gives 0.
    std::from_chars(text.data() + start, text.data() + end, value);
    return negative ? -value : value;
}

std::optional<double> dateTimeSeconds(QByteArrayView text)
{
    // The fixed numeric formats are tried first; the system locale is tried only when they fail.
    if (auto value = numericDateTime(text))
        return value;
    const QString string = QString::fromUtf8(text.data(), text.size()).trimmed();
    if (string.isEmpty())
        return std::nullopt;
    const QLocale locale = QLocale::system();
    for (const auto format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        // In each format, a full date-time is tried before a date alone. A date alone counts as
        // midnight.
        const QDateTime dateTime = locale.toDateTime(string, format);
        if (dateTime.isValid()) {
            const QTime time = dateTime.time();
            return secondsOf(dateTime.date(), time.hour(), time.minute(), time.second(), time.msec());
        }
        const QDate date = locale.toDate(string, format);
        if (date.isValid())
            return secondsOf(date, 0, 0, 0, 0);
    }
    return std::nullopt;
}

int compareDateTimes(const std::optional<double>& a, const std::optional<double>& b)
{
    // A value that cannot be parsed sorts before any parsed value, and two such values compare
    // equal.
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    // Values closer together than DateTimeTolerance compare equal.
    if (std::fabs(*a - *b) < DateTimeTolerance)
        return 0;
    return *a < *b ? -1 : 1;
}

int compare(int kind, QByteArrayView a, QByteArrayView b)
{
    switch (kind) {
    case Text:
        return compareText(a, b);
    case Integer: {
        const qint64 x = leadingInteger(a);
        const qint64 y = leadingInteger(b);
        // The values are compared instead of subtracted, since the difference of two qint64 values
        // near the limits would overflow.
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case Real: {
        const double x = leadingReal(a);
        const double y = leadingReal(b);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case DateTime:
        return compareDateTimes(dateTimeSeconds(a), dateTimeSeconds(b));
    case ReversedText:
        // The text order is simply negated, so equal texts still compare equal.
        return -compareText(a, b);
    // An unknown kind makes every pair compare equal.
    default:
        return 0;
    }
}

} // namespace CellCompare
