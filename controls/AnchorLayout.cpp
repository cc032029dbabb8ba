// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnchorLayout.h"

bool CAnchorLayout::Init(QWidget* parent)
{
    if (!parent)
        return false;
    m_parent = parent;
    m_initialWidth = parent->width();
    m_initialHeight = parent->height();
    // Entries are dropped because their rectangles were measured against the previous initial
    // size.
    m_entries.clear();
    return true;
}

void CAnchorLayout::ShiftLeftEdge(QWidget* child, int dx)
{
    // Every entry for this child is shifted. A child that was never registered changes nothing.
    for (const auto& tag : m_entries)
        if (tag->window == child)
            tag->left += dx;
}

void CAnchorLayout::ShiftTopEdge(QWidget* child, int dy)
{
    for (const auto& tag : m_entries)
        if (tag->window == child)
            tag->top += dy;
}

void CAnchorLayout::AddControl(QWidget* child, int xMove, int yMove, int xSize, int ySize)
{
    if (!child || !m_parent)
        return;
    QPoint topLeft = child->pos();
    // A child nested deeper than the parent is mapped through global coordinates, so every entry
    // is kept in the parent's client coordinates.
    if (child->parentWidget() != m_parent)
        topLeft = m_parent->mapFromGlobal(child->mapToGlobal(QPoint(0, 0)));
    auto tag = std::make_unique<CONTROLTAG>();
    tag->window = child;
    tag->left = topLeft.x();
    tag->top = topLeft.y();
    tag->right = topLeft.x() + child->width();
    tag->bottom = topLeft.y() + child->height();
    tag->xMove = xMove;
    tag->yMove = yMove;
    tag->xSize = xSize;
    tag->ySize = ySize;
    m_entries.push_back(std::move(tag));
}

QRect CAnchorLayout::anchoredRect(const CONTROLTAG& tag, qint32 dx, qint32 dy)
{
    // C++ integer division truncates toward zero, as the shares must.
    const qint32 left = tag.left + dx * tag.xMove / 100;
    // The arithmetic is qint32. With dx 150 and xMove 50, left grows by 75; with dx -3 and xMove
    // 50, the share is -150/100 = -1, not -2.
    const qint32 top = tag.top + dy * tag.yMove / 100;
    const qint32 width = (tag.right - tag.left) + dx * tag.xSize / 100;
    const qint32 height = (tag.bottom - tag.top) + dy * tag.ySize / 100;
    return QRect(left, top, width, height);
}

bool CAnchorLayout::Resize(int cx, int cy)
{
    if (!m_parent)
        return false;
    // The change is measured from the size recorded by Init, not from the last Resize, so rounding
    // does not add up over repeated resizes.
    const qint32 dx = cx - m_initialWidth;
    const qint32 dy = cy - m_initialHeight;
    for (const auto& tag : m_entries) {
        QWidget* child = tag->window.data();
        // The QPointer turns null once its widget is destroyed.
        if (!child)
            continue;
        const QRect r = anchoredRect(*tag, dx, dy);
        // A width or height that comes out negative is clamped to zero.
        child->setGeometry(r.x(), r.y(), qMax(0, r.width()), qMax(0, r.height()));
        child->update();
    }
    // The parent is repainted so that the areas the children left are redrawn.
    m_parent->update();
    return true;
}
