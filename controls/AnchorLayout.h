// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

// One child kept in place by CAnchorLayout: its rectangle when it was
// registered (parent client coordinates, right and bottom exclusive) and the
// percentages of the parent's size change it follows.
struct CONTROLTAG
{
    QPointer<QWidget> window;
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
    qint32 xMove = 0;
    qint32 yMove = 0;
    qint32 xSize = 0;
    qint32 ySize = 0;
};

// Keeps the children of a resizable window anchored. Every Resize starts from
// the rectangles recorded at registration and the client size recorded by
// Init, so the result depends only on the current client size.
class CAnchorLayout
{
public:
    // Records the parent and its current client size and forgets all entries.
    // Fails, changing nothing, without a parent.
    bool Init(QWidget* parent);
    // Registers a child with its current geometry. Ignored before Init or
    // without a child.
    void AddControl(QWidget* child, int xMove, int yMove, int xSize, int ySize);
    // Moves the left edge a child was registered with by dx, its right edge
    // staying (a band that gives room to a neighbour). Takes effect at the next Resize.
    void ShiftLeftEdge(QWidget* child, int dx);
    // Moves the top edge a child was registered with by dy, its bottom edge
    // staying (a band that opens above it). Takes effect at the next Resize.
    void ShiftTopEdge(QWidget* child, int dy);
    // Lays the children out for a client area of cx by cy pixels. Fails before
    // Init or once the parent is gone; children destroyed since registration
    // are skipped.
    bool Resize(int cx, int cy);

    int count() const { return static_cast<int>(m_entries.size()); }
    const CONTROLTAG& entry(int index) const { return *m_entries.at(static_cast<size_t>(index)); }

    // Where an entry goes for a client size change of dx, dy: 32-bit integer
    // shares, truncated toward zero. Width and height may come out zero or
    // negative; the widget then gets an empty size.
    static QRect anchoredRect(const CONTROLTAG& tag, qint32 dx, qint32 dy);

private:
    QPointer<QWidget> m_parent;
    qint32 m_initialWidth = 0;
    qint32 m_initialHeight = 0;
    std::vector<std::unique_ptr<CONTROLTAG>> m_entries;
};
