// SPDX-License-Identifier: GPL-3.0-or-later
#include "ComboBoxExt.h"

#include <QKeyEvent>
#include <QLineEdit>

// The object name is the control id, the same number as ControlId.
CComboBoxExt::CComboBoxExt(QWidget* parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("110"));
    // Typed text never becomes a new item; value() reads it straight from the field.
    setInsertPolicy(QComboBox::NoInsert);
    // Picking an item from the list commits at once and asks the owner to close the editor.
    connect(this, &QComboBox::activated, this, [this] {
        m_commit = true;
        emit finishRequested();
    });
}

void CComboBoxExt::makeEditable()
{
    setEditable(true);
    // The field would otherwise take Enter and Escape itself, so the box filters its key presses
    // first.
    lineEdit()->installEventFilter(this);
}

void CComboBoxExt::setChoices(const QString& choices, const QString& text)
{
    // Splitting keeps empty parts, so "a$$b" gives the items "a", "" and "b".
    addItems(choices.split(QLatin1Char('$')));
    for (int i = 0; i < count(); ++i) {
        // An empty text matches the first item, because every string starts with the empty string.
        if (itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            setCurrentIndex(i);
            return;
        }
    }
    addItem(text);
    setCurrentIndex(count() - 1);
}

QString CComboBoxExt::value() const
{
    return currentText();
}

bool CComboBoxExt::handleKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_commit = false;
        // Escape only clears the commit flag, then closes just as Enter does.
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        emit finishRequested();
        return true;
    default:
        return false;
    }
}

void CComboBoxExt::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QComboBox::keyPressEvent(event);
}

bool CComboBoxExt::eventFilter(QObject* watched, QEvent* event)
{
    // The editable field gets the keys first.
    if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
        handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}
