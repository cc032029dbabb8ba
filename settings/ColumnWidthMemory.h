// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class CMFCListCtrlEx;
class CSettingsStore;

// Remembers the widths the operator gives a list's columns, by list and
// caption, in the settings, and gives them back whenever the list's columns
// are built again (a restart, a new search, new settings). A column whose
// caption has no stored width keeps the width the program gives it.
class CColumnWidthMemory : public QObject
{
    Q_OBJECT

public:
    // store may be null: nothing is remembered.
    CColumnWidthMemory(CMFCListCtrlEx& list, CSettingsStore* store, const QString& listName);

    // After the list's columns were built: the stored widths, by caption.
    void restore();

private:
    CMFCListCtrlEx& m_list;
    CSettingsStore* m_store;
    QString m_name;
};
