// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "records/TableSource.h"

#include <QStringList>

#include <vector>

// A table the export writers read in the fixture programs: captions, rows of
// texts, and which columns hold Number slots.
class CFixtureTable : public ITableSource
{
public:
    QStringList headers;
    std::vector<QStringList> rows;
    QList<bool> numbers;

    int columnCount() const override { return static_cast<int>(headers.size()); }
    QString headerText(int column) const override { return headers.value(column); }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    QString cellText(int row, int column) const override { return rows[row].value(column); }
    bool isNumberColumn(int column) const override { return numbers.value(column, false); }
};

// columns × rows of short texts ("3-7") under CJK captions ("列1").
inline CFixtureTable WideFixtureTable(int columns, int rows)
{
    CFixtureTable t;
    for (int c = 0; c < columns; ++c)
        t.headers << QStringLiteral("列%1").arg(c + 1);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QStringLiteral("%1-%2").arg(r + 1).arg(c + 1);
        t.rows.push_back(row);
    }
    return t;
}
