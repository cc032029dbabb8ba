// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>

// Dialog units: x in quarters of the dialog font's average character width,
// y in eighths of its height.
class CDialogUnits
{
public:
    explicit CDialogUnits(const QFont& font)
        : m_charWidth(QFontMetrics(font).averageCharWidth())
        , m_charHeight(QFontMetrics(font).height())
    {
    }
    int x(int du) const { return du * m_charWidth / 4; }
    int y(int du) const { return du * m_charHeight / 8; }
    QRect rect(int left, int top, int width, int height) const
    {
        return QRect(x(left), y(top), x(width), y(height));
    }

private:
    int m_charWidth;
    int m_charHeight;
};
