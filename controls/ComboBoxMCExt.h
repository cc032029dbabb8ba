// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controls/ComboBoxExt.h"

// Fixed-list combo editor whose items carry a description after a TAB or a
// "|": the cell receives only the part before it.
class CComboBoxMCExt : public CComboBoxExt
{
    Q_OBJECT

public:
    static constexpr int ControlId = 111;

    explicit CComboBoxMCExt(QWidget* parent = nullptr);

    QString value() const override;
    // The item text cut before its first TAB, or when it has none before its
    // first "|", provided the cut leaves at least one character.
    static QString valueOf(const QString& item);
};
