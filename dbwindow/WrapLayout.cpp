#include "dbwindow/WrapLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace torvik::dbwindow {

WrapLayout::WrapLayout(QWidget *parent) : QLayout(parent) {}

WrapLayout::~WrapLayout() = default;

void WrapLayout::addItem(QLayoutItem *item)
{
    items_.emplace_back(item);
    invalidate();
}

int WrapLayout::count() const
{
    return int(items_.size());
}

QLayoutItem *WrapLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? items_[size_t(index)].get() : nullptr;
}

QLayoutItem *WrapLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = items_[size_t(index)].release();
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

int WrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    for (const auto &item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? gap(Qt::Horizontal) : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize WrapLayout::minimumSize() const
{
    // One item a line: the widest item's minimum.
    QSize size;
    for (const auto &item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Every line as tall as the tallest item, items centred on it.
    int lineHeight = 0;
    for (const auto &item : items_)
        if (!item->isEmpty())
            lineHeight = std::max(lineHeight, item->sizeHint().height());
    int x = area.x();
    int y = area.y();
    for (const auto &item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + gap(Qt::Vertical);
        }
        // An item wider than the line alone gets the line, down to its minimum.
        const int width = std::max(item->minimumSize().width(), std::min(hint.width(), area.right() + 1 - x));
        if (place)
            item->setGeometry(QRect(QPoint(x, y + (lineHeight - hint.height()) / 2), QSize(width, hint.height())));
        x += width + gap(Qt::Horizontal);
    }
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

int WrapLayout::gap(Qt::Orientation direction) const
{
    const QWidget *owner = parentWidget();
    if (!owner)
        return 6;
    return owner->style()->pixelMetric(direction == Qt::Horizontal ? QStyle::PM_LayoutHorizontalSpacing
                                                                  : QStyle::PM_LayoutVerticalSpacing,
                                       nullptr, owner);
}

} // namespace torvik::dbwindow
