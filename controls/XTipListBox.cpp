// SPDX-License-Identifier: GPL-3.0-or-later
#include "XTipListBox.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

CXTipListBox::CXTipListBox(QObject* parent)
    : QObject(parent)
{
    // The timer polls the pointer every 80 ms while a tip shows. The tip is transparent for mouse
    // events, and the pointer can leave the list without the viewport getting another move event.
    m_timer.setInterval(CheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CXTipListBox::onTimer);
}

CXTipListBox::~CXTipListBox()
{
    delete m_tip;
}

void CXTipListBox::Attach(QAbstractItemView* list)
{
    // The list and its viewport are filtered separately: the viewport delivers mouse moves, the
    // list itself its Hide event.
    if (m_list) {
        m_list->removeEventFilter(this);
        m_list->viewport()->removeEventFilter(this);
    }
    hideTip();
    m_item = -1;
    m_list = list;
    if (!list)
        return;
    // Mouse tracking makes the viewport report moves with no button held, which hovering needs.
    list->setMouseTracking(true);
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);

    // The label is made once, without a parent, and reused for every list attached later; the
    // destructor deletes it.
    if (!m_tip) {
        m_tip = new QLabel;
        m_tip->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_tip->setAttribute(Qt::WA_ShowWithoutActivating);
        m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_tip->setTextFormat(Qt::PlainText);
        m_tip->setAutoFillBackground(true);
        m_tip->setFrameShape(QFrame::NoFrame);
        m_tip->setContentsMargins(0, -1, 0, -1);
    }
    // The colours come from each newly attached list, so the tip looks like a highlighted item of
    // that list.
    QPalette palette = m_tip->palette();
    palette.setColor(QPalette::Window, list->palette().color(QPalette::Highlight));
    palette.setColor(QPalette::WindowText, list->palette().color(QPalette::HighlightedText));
    m_tip->setPalette(palette);
    m_tip->setFont(list->font());
}

bool CXTipListBox::isTipShown() const
{
    return m_tip && m_tip->isVisible();
}

QString CXTipListBox::tipText() const
{
    return m_tip ? m_tip->text() : QString();
}

QWidget* CXTipListBox::tipWindow() const
{
    return m_tip;
}

bool CXTipListBox::eventFilter(QObject* watched, QEvent* event)
{
    if (m_list) {
        if (watched == m_list->viewport() && event->type() == QEvent::MouseMove)
            onMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (watched == m_list && event->type() == QEvent::Hide) {
            hideTip();
            m_item = -1;
            emit hoverChanged(false, 0);
        }
    }
    return QObject::eventFilter(watched, event);
}

void CXTipListBox::clearItem(int lookedUp)
{
    m_item = -1;
    emit hoverChanged(false, lookedUp);
}

void CXTipListBox::onMouseMove(const QPoint& pos)
{
    QWidget* viewport = m_list->viewport();
    if (!viewport->rect().contains(pos)) {
        // The pointer left the viewport: hoverChanged(false, 0) is emitted and the tip hidden at
        // once.
        clearItem(0);
        hideTip();
        return;
    }
    const QModelIndex index = m_list->indexAt(pos);
    if (!index.isValid()) {
        // Over empty space the item is cleared with -1, but the tip stays; the timer hides it once
        // the pointer leaves the viewport.
        clearItem(-1);
        return;
    }
    // Moves within the same row do nothing, so hoverChanged(true, row) fires once per row entered.
    if (index.row() == m_item)
        return;
    m_item = index.row();
    emit hoverChanged(true, m_item);

    const QRect itemRect = m_list->visualRect(index);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int textWidth = QFontMetrics(m_list->font()).horizontalAdvance(text);
    // The item as far as the list shows it.
    const int visibleWidth = itemRect.intersected(viewport->rect()).width();
    // For example, a 120-pixel text in an item of which 100 pixels show gives 120 > 97, so the tip
    // shows; a 96-pixel text would not.
    if (!needsTip(textWidth, visibleWidth)) {
        hideTip();
        return;
    }
    m_tip->setText(text);
    m_tip->adjustSize();
    // The tip is placed at the item's top-left in screen coordinates, so its text lies over the
    // item's text.
    m_tip->move(viewport->mapToGlobal(itemRect.topLeft()));
    m_tip->show();
    m_timer.start();
}

void CXTipListBox::onTimer()
{
    bool inside = false;
    // A hidden or detached list counts as outside, so the tip is hidden and polling stops.
    if (m_list && m_list->isVisible()) {
        QWidget* viewport = m_list->viewport();
        inside = viewport->rect().contains(viewport->mapFromGlobal(QCursor::pos()));
    }
    if (inside)
        return;
    m_timer.stop();
    hideTip();
}

void CXTipListBox::hideTip()
{
    if (m_tip)
        m_tip->hide();
}
