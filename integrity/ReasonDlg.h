// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// Asks the operator to confirm a change to stored readings and to say why: the
// question, then a reason field (an editable drop-down of the reasons given
// before, free text allowed). With the reason required, OK stays disabled
// until one is typed or chosen.
class CReasonDlg : public QDialog
{
    Q_OBJECT

public:
    CReasonDlg(const QString& text, const QStringList& earlierReasons, bool required,
               QWidget* parent = nullptr, QMessageBox::Icon icon = QMessageBox::Question,
               bool okIsDefault = true);

    QString text() const;
    // What the operator gave, without surrounding spaces.
    QString reason() const;
    bool isRequired() const { return m_required; }
    QComboBox* reasonField() const { return m_reason; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void updateOk();

    QLabel* m_text = nullptr;
    QComboBox* m_reason = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_required = false;
};
