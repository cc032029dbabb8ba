// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/MessageBoxWidth.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {
// The title bar's icon and its three buttons, with their margins, as window
// managers draw them at 100 %.
constexpr int kTitleBarExtras = 120;
} // namespace

int CaptionWidth(const QMessageBox& box)
{
    // Title bars use a bold font, often a point larger than the window's.
    QFont title = box.font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    return QFontMetrics(title).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
}

void WidenForCaption(QMessageBox& box)
{
    // QMessageBox sizes itself from its layout: a spacer across the layout's
    // last row makes it at least that wide.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(CaptionWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
