// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

class CXlsWorkbook;

// Turns a workbook into the "Workbook" stream of an Excel 97-2003 file: the
// BIFF8 globals (fonts, formats, palette, shared strings) followed by the one
// worksheet. The stream still has to go into a compound file.
class CBiffWriter
{
public:
    // The palette entry redefined to the header blue, RGB(83,141,221).
    static constexpr int kHeaderColourIndex = 0x30;
    // Largest record body; longer data continues in further records.
    static constexpr int kMaxRecordBody = 8224;

    static QByteArray workbookStream(const CXlsWorkbook& book);
    // The cell format (XF) index used for a combination of XlsFormat bits.
    static int xfIndexFor(quint8 formats);
};
