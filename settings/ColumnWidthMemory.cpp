// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ColumnWidthMemory.h"

#include "controls/MFCListCtrlEx.h"
#include "settings/SettingsStore.h"

#include <QHeaderView>

// Parented to the list, so it is deleted along with it. With a null store, no connection is made
// and restore() returns at once.
CColumnWidthMemory::CColumnWidthMemory(CMFCListCtrlEx& list, CSettingsStore* store, const QString& listName)
    : QObject(&list)
    , m_list(list)
    , m_store(store)
    , m_name(listName)
{
    if (!m_store)
        return;
    // Each width the list reports is saved under the column's caption at that moment.
    connect(&m_list, &CMFCListCtrlEx::columnWidthSet, this, [this](int column, int width) {
        const QString caption = m_list.headerText(column);
        if (!caption.isEmpty()) // a column still without a name has nothing to be known by
            SaveColumnWidth(*m_store, m_name, caption, width);
    });
}

void CColumnWidthMemory::restore()
{
    if (!m_store)
        return;
    for (int c = 0; c < m_list.GetHeaderItemCount(); ++c) {
        const QString caption = m_list.headerText(c);
        if (caption.isEmpty())
            continue;
        // A stored width of zero or less counts as none, so the column keeps its current width.
        if (const int width = StoredColumnWidth(*m_store, m_name, caption); width > 0)
            m_list.SetOperatorColumnWidth(c, width);
    }
}
