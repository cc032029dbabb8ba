// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutDlg.h"

#include "app/TarelogApp.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Lays out the about box: the application icon at 32 by 32 pixels beside a fixed text carrying the
// compiled-in TARELOG_VERSION, a translated licence notice below, and one button that accepts the
// dialog. The notice label is rich text, so its link is live, and setOpenExternalLinks hands a
// click on it to the system's browser. Its minimum width of 56 average character widths of its own
// font keeps the wrapped notice from shrinking into a narrow column. The text label's stretch
// factor of 1 gives it all the spare width of the top row.
CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于 Tarelog"));
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(CTarelogApp::AppIcon().pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("Tarelog 电子秤数据记录器 %1 版\n"
                                           "版权所有 (C) 2026 Tarelog\n"
                                           "www.tarelog.example")
                                .arg(QStringLiteral(TARELOG_VERSION)),
                            this);
    // The licence notice is in the interface language, so that everyone can read
    // what they may do with the program.
    auto* licence = new QLabel(
        tr("Tarelog is free software: you may use, study, share and change it under the terms of the "
           "GNU General Public License, version 3 or (at your option) any later version "
           "(GPL-3.0-or-later). It comes with ABSOLUTELY NO WARRANTY. The licence:") +
            QStringLiteral("<br><a href=\"https://www.gnu.org/licenses/gpl-3.0.html\">"
                           "https://www.gnu.org/licenses/gpl-3.0.html</a>"),
        this);
    licence->setObjectName(QStringLiteral("licence"));
    licence->setTextFormat(Qt::RichText);
    licence->setWordWrap(true);
    licence->setMinimumWidth(licence->fontMetrics().averageCharWidth() * 56);
    licence->setOpenExternalLinks(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(licence);
    column->addWidget(buttons);
}
