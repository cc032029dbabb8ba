// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QAbstractItemView>
class QLabel;

// Serves a combo box's drop-down list: while the pointer rests on an item too
// wide for the list, the item's whole text is shown laid exactly over it in
// highlight colours.
class CXTipListBox : public QObject
{
    Q_OBJECT

public:
    static constexpr int CheckIntervalMs = 80;

    explicit CXTipListBox(QObject* parent = nullptr);
    ~CXTipListBox() override;

    // Starts serving the list; a list attached before is let go.
    void Attach(QAbstractItemView* list);
    QAbstractItemView* list() const { return m_list; }

    // True when a text of this width does not fit an item this wide.
    static bool needsTip(int textWidth, int itemWidth) { return textWidth > itemWidth - 3; }

    int itemUnderPointer() const { return m_item; }
    bool isTipShown() const;
    QString tipText() const;
    QWidget* tipWindow() const;

signals:
    // entered is true when a new item came under the pointer (its index),
    // false whenever the item under the pointer was cleared.
    void hoverChanged(bool entered, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onMouseMove(const QPoint& pos);
    void clearItem(int lookedUp);
    void onTimer();
    void hideTip();

    QPointer<QAbstractItemView> m_list;
    QLabel* m_tip = nullptr;
    int m_item = -1;
    QTimer m_timer;
};
