// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCalendarWidget>

// Month calendar in-place editor of a list cell. Choosing a date closes it
// keeping the date; Escape closes it dropping it.
class CMonthCalCtrlEx : public QCalendarWidget
{
    Q_OBJECT

public:
    static constexpr int ControlId = 111;
    static constexpr QSize Size{270, 160};

    explicit CMonthCalCtrlEx(QWidget* parent = nullptr);

    bool commit() const { return m_commit; }
    void setCommit(bool commit) { m_commit = commit; }
    // The chosen date as the cell writes it.
    QString value() const;

signals:
    void finishRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_commit = true;
};
