// SPDX-License-Identifier: GPL-3.0-or-later
#include "RHTipWnd.h"

#include <QCursor>
#include <QLabel>
#include <QToolTip>

CRHTipWnd::CRHTipWnd(QObject* parent)
    : QObject(parent)
{
    // Single-shot, so each ShowTip with a timeout hides the tip once.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CRHTipWnd::hideTip);
}

CRHTipWnd::~CRHTipWnd()
{
    // The label has no parent, so it is freed here; after hideTip the pointer is null and nothing
    // is deleted.
    delete m_window;
}

QWidget* CRHTipWnd::tipWindow() const
{
    return m_window;
}

void CRHTipWnd::ShowTipAtCursor(const QString& text, int timeoutMs)
{
    const QPoint at = QCursor::pos();
    ShowTip(text, timeoutMs, at.x(), at.y());
}

void CRHTipWnd::ShowTip(const QString& text, int timeoutMs, int x, int y)
{
    // The new text is dropped and the running timer is not restarted.
    if (m_shown)
        return;
    // Without a parent the label is its own top-level window.
    m_window = new QLabel;
    m_window->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setTextFormat(Qt::PlainText);
    m_window->setFont(QToolTip::font());
    m_window->setPalette(QToolTip::palette());
    m_window->setAutoFillBackground(true);
    m_window->setFrameShape(QFrame::Box);
    m_window->setMargin(2);
    m_window->setText(text);
    m_text = text;
    const QFontMetrics metrics(m_window->font());
    m_textHeight = metrics.height();
    m_window->adjustSize();
    // The tip is raised by one line of text: at y = 500 with a line height of 16, its top sits at
    // 484.
    m_window->move(x, y - m_textHeight);
    m_window->show();
    m_shown = true;
    // A zero or negative timeout starts no timer.
    if (timeoutMs > 0)
        m_timer.start(timeoutMs);
}

void CRHTipWnd::hideTip()
{
    if (!m_shown)
        return;
    delete m_window;
    m_window = nullptr;
    m_shown = false;
}
