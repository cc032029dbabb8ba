// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/TableSource.h"

#include <QStringList>

#include <functional>
#include <vector>

// A table held in memory, or computed cell by cell for very long lists.
class CVectorTable : public ITableSource
{
public:
    QStringList headers;
    std::vector<QStringList> rows;
    // When set, the table has generatedRows rows whose texts come from here.
    std::function<QString(int row, int column)> generator;
    int generatedRows = 0;

    int columnCount() const override { return static_cast<int>(headers.size()); }
    QString headerText(int column) const override { return headers.value(column); }
    int rowCount() const override { return generator ? generatedRows : static_cast<int>(rows.size()); }
    QString cellText(int row, int column) const override
    {
        return generator ? generator(row, column) : rows[row].value(column);
    }
};
