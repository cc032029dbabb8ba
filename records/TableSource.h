// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// A table as the export reads it: column headings, then rows of cell texts in
// the order shown. The records browser's list is adapted to it.
class ITableSource
{
public:
    virtual ~ITableSource() = default;

    virtual int columnCount() const = 0;
    virtual QString headerText(int column) const = 0;
    virtual int rowCount() const = 0;
    virtual QString cellText(int row, int column) const = 0;
    // Whether the column shows a slot whose line type is Number. Formats that
    // know numbers store its plain decimal values as numbers; text stays text.
    virtual bool isNumberColumn(int /*column*/) const { return false; }
    // A line the file ends with, below the rows (the last seal of the readings
    // exported); empty for none. Written as text, without borders.
    virtual QStringList footer() const { return {}; }
};
