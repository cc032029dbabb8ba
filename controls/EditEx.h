// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

// Single-line in-place editor of a list cell. Enter closes it keeping the
// value, Escape closes it dropping the value.
class CEditEx : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int ControlId = 100;

    explicit CEditEx(QWidget* parent = nullptr);

    bool commit() const { return m_commit; }
    void setCommit(bool commit) { m_commit = commit; }

signals:
    void finishRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_commit = true;
};
