// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/ColumnWidth.h"

#include <algorithm>
#include <cmath>

namespace {

// Advance widths of printable ASCII (0x20-0x7E) in tenths of a digit.
constexpr quint8 kAsciiTenths[95] = {
    5,  5,  7,  10, 10, 16, 12, 4,  7,  7,  7,  10, 5,  7,  5,  5,  // space to /
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 5,  5,  10, 10, 10, 10, // 0 to ?
    18, 12, 12, 13, 13, 12, 11, 14, 13, 5,  9,  12, 10, 15, 13, 14, // @ to O
    12, 14, 13, 12, 11, 13, 12, 17, 12, 12, 11, 5,  5,  5,  7,  10, // P to _
    7,  10, 10, 9,  10, 10, 5,  10, 10, 4,  4,  9,  4,  15, 10, 10, // ` to o
    10, 10, 7,  9,  5,  10, 9,  13, 9,  9,  9,  7,  5,  7,  10,     // p to ~
};

constexpr double kMargin = 0.75;
constexpr int kDigitPixels = 7;
constexpr int kPaddingPixels = 5;
constexpr int kDefaultWidth = 2340; // 8.43 characters, the width of an unfitted column
constexpr int kMaxWidth = 255 * 256;

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFF);
}

double charWidth(char32_t c)
{
    if (c >= 0x20 && c <= 0x7E)
        return kAsciiTenths[c - 0x20] / 10.0;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return 0.0;
    return isWide(c) ? 2.0 : 1.0;
}

} // namespace

double TextWidthInDigits(QStringView text)
{
    double widest = 0.0;
    double line = 0.0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[++i].unicode());
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0.0;
            continue;
        }
        line += charWidth(c);
    }
    return std::max(widest, line);
}

int ColumnWidthFor(double digits)
{
    // Excel's own conversion for Arial 10 (a 7-pixel digit plus 5 pixels of
    // padding): 256 per digit and 256 * 5 / 7 for the padding.
    // A column of empty texts keeps the default width; any other is fitted to
    // its texts, narrower than the default too (a column of row numbers), as a
    // spreadsheet's own fit does.
    if (digits <= 0.0)
        return kDefaultWidth;
    const double width = std::floor(256.0 * (digits + kMargin) + 256.0 * kPaddingPixels / kDigitPixels);
    return static_cast<int>(std::min(width, double(kMaxWidth)));
}

double ColumnCharacters(int width)
{
    // Excel shows a column trunc((width + trunc(128 / 7)) / 256 * 7) pixels wide,
    // 5 of them padding.
    const int pixels = (width + 128 / kDigitPixels) * kDigitPixels / 256;
    return double(pixels - kPaddingPixels) / kDigitPixels;
}
