// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComboBoxMCExt.h"

CComboBoxMCExt::CComboBoxMCExt(QWidget* parent)
    : CComboBoxExt(parent)
{
    setObjectName(QStringLiteral("111"));
}

QString CComboBoxMCExt::valueOf(const QString& item)
{
    qsizetype cut = item.indexOf(QLatin1Char('\t'));
    if (cut < 0)
        cut = item.indexOf(QLatin1Char('|'));
    // A TAB or "|" at position 0 leaves the item whole. For example, "A\tAlpha" gives "A", and
    // "\tx" stays "\tx" without looking for a "|".
    return cut > 0 ? item.left(cut) : item;
}

QString CComboBoxMCExt::value() const
{
    return valueOf(currentText());
}
