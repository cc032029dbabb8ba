// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QLabel;

// Shows a short message next to the mouse pointer for a limited time, in a
// frameless topmost tooltip-like window. While a tip is up, further tips are
// dropped.
class CRHTipWnd : public QObject
{
    Q_OBJECT

public:
    explicit CRHTipWnd(QObject* parent = nullptr);
    ~CRHTipWnd() override;

    void ShowTipAtCursor(const QString& text, int timeoutMs);
    // Places the tip with its top-left corner at (x, y - text height), screen
    // coordinates. A timeout of 0 keeps it up until this object is destroyed.
    void ShowTip(const QString& text, int timeoutMs, int x, int y);

    bool isShown() const { return m_shown; }
    QString text() const { return m_text; }
    QWidget* tipWindow() const;

private:
    void hideTip();

    QString m_text;
    int m_textHeight = 0;
    bool m_shown = false;
    QLabel* m_window = nullptr;
    QTimer m_timer;
};
