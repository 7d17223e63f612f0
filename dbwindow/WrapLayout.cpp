/*
 * Lays out items left to right and starts a new line when the next item's preferred width would
 * pass the right edge. arrange both measures (heightForWidth) and places (setGeometry), so the
 * height asked for and the placement follow the same line breaks. Items are owned through
 * unique_ptr, deleted with the layout, and handed back by takeAt. Empty items take no space and no
 * gap.
 */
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
    // Release before erase; otherwise erasing the unique_ptr would delete the item the caller now
    // owns.
    QLayoutItem *item = items_[size_t(index)].release();
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

int WrapLayout::heightForWidth(int width) const
{
    // A rect of zero height: arrange uses only its width and top, and place false sets no
    // geometry.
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
        // Gaps fall only between items: three 50-pixel items with a 6-pixel gap give 162.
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
    const int right = area.right() + 1;
    // Each line as tall as its tallest item, the items centred on it.
    struct Placed {
        QLayoutItem *item;
        int x, width, height;
    };
    std::vector<Placed> line;
    int y = area.y();
    bool firstLine = true;
    const auto endLine = [&] {
        if (line.empty())
            return;
        int height = 0;
        for (const Placed &p : line)
            height = std::max(height, p.height);
        if (!firstLine)
            y += gap(Qt::Vertical);
        if (place)
            for (const Placed &p : line)
                p.item->setGeometry(QRect(p.x, y + (height - p.height) / 2, p.width, p.height));
        y += height;
        firstLine = false;
        line.clear();
    };
    int x = area.x();
    for (const auto &item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // A line with no item yet always takes the next one, however wide, so no line is left
        // empty.
        if (!line.empty() && x + hint.width() > right) {
            endLine();
            x = area.x();
        }
        // An item wider than the line alone gets the line, down to its minimum.
        const int width = std::max(item->minimumSize().width(), std::min(hint.width(), right - x));
        line.push_back({item.get(), x, width, hint.height()});
        x += width + gap(Qt::Horizontal);
    }
    endLine();
    // The height counted from rect's top: the top margin, then the lines and the gaps between
    // them, then the bottom margin.
    return y - rect.y() + contentsMargins().bottom();
}

int WrapLayout::gap(Qt::Orientation direction) const
{
    const QWidget *owner = parentWidget();
    // With no parent widget there is no style to ask, so the gap is 6 pixels.
    if (!owner)
        return 6;
    return owner->style()->pixelMetric(direction == Qt::Horizontal ? QStyle::PM_LayoutHorizontalSpacing
                                                                  : QStyle::PM_LayoutVerticalSpacing,
                                       nullptr, owner);
}

} // namespace torvik::dbwindow
