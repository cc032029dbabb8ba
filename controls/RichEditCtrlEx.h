// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextEdit>

// Multi-line in-place editor of a list cell (plain text). Enter inserts a
// line break; Escape closes it dropping the value.
class CRichEditCtrlEx : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr int MultiLineControlId = 101;
    static constexpr int RichEditControlId = 102;

    explicit CRichEditCtrlEx(QWidget* parent = nullptr);

    bool commit() const { return m_commit; }
    void setCommit(bool commit) { m_commit = commit; }

signals:
    void finishRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_commit = true;
};
