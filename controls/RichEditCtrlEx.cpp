// SPDX-License-Identifier: GPL-3.0-or-later
#include "RichEditCtrlEx.h"

#include <QKeyEvent>

CRichEditCtrlEx::CRichEditCtrlEx(QWidget* parent)
    : QTextEdit(parent)
{
    // Pasted rich text arrives as plain text.
    setAcceptRichText(false);
    setFrameShape(QFrame::Box);
    // Tab goes into the text rather than moving the focus.
    setTabChangesFocus(false);
}

void CRichEditCtrlEx::keyPressEvent(QKeyEvent* event)
{
    // Accepted and not passed on, so QTextEdit never sees the Escape.
    if (event->key() == Qt::Key_Escape) {
        m_commit = false;
        event->accept();
        emit finishRequested();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
