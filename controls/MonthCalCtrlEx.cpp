// SPDX-License-Identifier: GPL-3.0-or-later
#include "MonthCalCtrlEx.h"

#include <QKeyEvent>

CMonthCalCtrlEx::CMonthCalCtrlEx(QWidget* parent)
    : QCalendarWidget(parent)
{
    // The object name is the text form of ControlId.
    setObjectName(QStringLiteral("111"));
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The keys reach the inner parts of the calendar first.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // A click and an activation both set the commit flag back to true, so a date picked after an
    // earlier Escape is kept.
    connect(this, &QCalendarWidget::clicked, this, [this] {
        m_commit = true;
        emit finishRequested();
    });
    connect(this, &QCalendarWidget::activated, this, [this] {
        m_commit = true;
        emit finishRequested();
    });
}

QString CMonthCalCtrlEx::value() const
{
    // Month and day are always two digits, so the cell text sorts in date order.
    return selectedDate().toString(QStringLiteral("yyyy-MM-dd"));
}

bool CMonthCalCtrlEx::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the calendar's children too, so Escape is consumed here before the inner
    // table view sees it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_commit = false;
        emit finishRequested();
        return true;
    }
    return QCalendarWidget::eventFilter(watched, event);
}
