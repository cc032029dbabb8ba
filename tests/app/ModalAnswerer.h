// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <functional>

// Answers modal message boxes as an operator would: a short repeating timer
// finds the active modal widget, records a message box's text and presses a button.
class CModalAnswerer : public QObject
{
public:
    explicit CModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &CModalAnswerer::poll);
        m_timer.start(20);
    }
    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }
    // Called for a modal dialog that is no message box; closes it by default.
    std::function<void(QDialog*)> onDialog = [](QDialog* d) { d->reject(); };
    QStringList texts;
    QStringList titles;

private:
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            texts << box->text();
            titles << box->windowTitle();
            QAbstractButton* button = box->button(m_answer);
            if (!button)
                button = box->buttons().value(0);
            if (button)
                button->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
            if (onDialog)
                onDialog(dialog);
        }
    }

    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};
