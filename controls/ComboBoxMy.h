// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/XTipListBox.h"

#include <QComboBox>

// Combo box whose drop-down list shows the whole text of an item too wide for
// it while the pointer rests on the item.
class CComboBoxMy : public QComboBox
{
    Q_OBJECT

public:
    explicit CComboBoxMy(QWidget* parent = nullptr);

    void showPopup() override;

    CXTipListBox& tipList() { return m_tipList; }

private:
    CXTipListBox m_tipList;
};
