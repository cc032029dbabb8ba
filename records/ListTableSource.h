// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/MFCListCtrlEx.h"
#include "records/TableSource.h"

#include <QList>

// What the export reads of a list: its headings and its rows in their current
// order, and which of its columns show Number slots (see SRecordColumns).
class CListTableSource final : public ITableSource
{
public:
    CListTableSource(const CMFCListCtrlEx& list, const QList<bool>& numberColumns)
        : m_list(list)
        , m_numberColumns(numberColumns)
    {
    }
    int columnCount() const override { return m_list.GetHeaderItemCount(); }
    QString headerText(int column) const override { return m_list.headerText(column); }
    int rowCount() const override { return m_list.GetItemCount(); }
    QString cellText(int row, int column) const override { return m_list.GetItemText(row, column); }
    bool isNumberColumn(int column) const override { return m_numberColumns.value(column, false); }
    QStringList footer() const override { return m_footer; }
    void setFooter(const QStringList& footer) { m_footer = footer; }

private:
    QStringList m_footer;
    const CMFCListCtrlEx& m_list;
    QList<bool> m_numberColumns;
};
