#pragma once

#include "controls/MFCListCtrlEx.h"
#include "records/TableSource.h"

// What the export reads of a list: its headings and its rows in their current order.
class CListTableSource final : public ITableSource
{
public:
    explicit CListTableSource(const CMFCListCtrlEx& list)
        : m_list(list)
    {
    }
    int columnCount() const override { return m_list.GetHeaderItemCount(); }
    QString headerText(int column) const override { return m_list.headerText(column); }
    int rowCount() const override { return m_list.GetItemCount(); }
    QString cellText(int row, int column) const override { return m_list.GetItemText(row, column); }

private:
    const CMFCListCtrlEx& m_list;
};
