// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// Combo box in-place editor of a list cell. Enter closes it keeping the
// value, Escape dropping it; choosing an item keeps it and closes at once.
class CComboBoxExt : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int ControlId = 110;

    explicit CComboBoxExt(QWidget* parent = nullptr);

    bool commit() const { return m_commit; }
    void setCommit(bool commit) { m_commit = commit; }

    // Gives the box an editable field whose Enter and Escape it handles.
    void makeEditable();
    // Appends the items of a choice list separated by "$", empty ones
    // included, then selects the first item beginning with text (ignoring
    // case), or appends text as a further item and selects that.
    void setChoices(const QString& choices, const QString& text);
    // The value the cell receives.
    virtual QString value() const;

signals:
    void finishRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);

    bool m_commit = true;
};
