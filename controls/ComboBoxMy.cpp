// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComboBoxMy.h"

#include <QAbstractItemView>

CComboBoxMy::CComboBoxMy(QWidget* parent)
    : QComboBox(parent)
{
}

void CComboBoxMy::showPopup()
{
    // The list is served from its first drop-down on, and again after the
    // view was replaced.
    if (m_tipList.list() != view())
        m_tipList.Attach(view());
    QComboBox::showPopup();
}
