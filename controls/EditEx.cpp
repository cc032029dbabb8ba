// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditEx.h"

#include <QKeyEvent>

CEditEx::CEditEx(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("100"));
}

void CEditEx::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_commit = false;
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Consumed here: the key never reaches the window's default button.
        event->accept();
        emit finishRequested();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}
