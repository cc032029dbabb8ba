// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// Column widths fitted to their texts without asking a font system, so the
// result is the same on every machine. Widths are counted in the widest digit
// of the workbook's default font (Arial 10): Latin letters from a table of
// Arial's advances, CJK ideographs, kana, Hangul, full-width forms and emoji as two.

// The width of the longest line of text.
double TextWidthInDigits(QStringView text);

// The column width (1/256 of a character, padding included) that shows a text
// of the given width, with a little room to spare, narrower than the default
// width where the texts are narrow; the default width for empty texts, and
// never above the widest column a sheet allows.
int ColumnWidthFor(double digits);

// The same width as an Office Open XML (.xlsx) column width: characters of the
// widest digit without the padding, at the whole pixel Excel shows a column of
// the given width in (Arial 10 and Calibri 11 both have a 7-pixel digit).
double ColumnCharacters(int width);
