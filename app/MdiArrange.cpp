/*
 * Arranges the frame's child windows by computing each window's geometry directly. Tiling and the
 * icon rows work on the visible windows in creation order, filtered by whether they are minimised.
 * Cascade lets QMdiArea place the windows and then enlarges any that are too small. Minimise-all
 * walks the list backwards.
 */
#include "app/MdiArrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace torvik::app {

namespace {

// Hidden windows are left out of every arrangement; minimised chooses between the icons and the
// ordinary windows.
QList<QMdiSubWindow *> windows(QMdiArea &area, bool minimised)
{
    QList<QMdiSubWindow *> out;
    for (QMdiSubWindow *w : area.subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && w->isMinimized() == minimised)
            out.append(w);
    return out;
}

// Splits the length into n parts; the last one takes the remainder.
void tile(QMdiArea &area, bool inRows)
{
    const QList<QMdiSubWindow *> list = windows(area, false);
    if (list.isEmpty())
        return;
    const QRect client = area.viewport()->rect();
    const int n = int(list.size());
    const int length = inRows ? client.height() : client.width();
    // Integer division: three windows over 800 pixels get 266 each, and the last starts at 532 and
    // gets 800 - 532 = 268, so the whole length is covered.
    const int part = length / n;
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = list[i];
        // Restored first so that the window ends up as a normal window at the tile's size.
        if (w->isMaximized())
            w->showNormal();
        const int start = i * part;
        const int size = i == n - 1 ? length - start : part;
        w->setGeometry(inRows ? QRect(0, start, client.width(), size) : QRect(start, 0, size, client.height()));
    }
}

} // namespace

void tileHorizontally(QMdiArea &area)
{
    tile(area, true);
}

void tileVertically(QMdiArea &area)
{
    tile(area, false);
}

void cascade(QMdiArea &area)
{
    area.cascadeSubWindows();
    for (QMdiSubWindow *w : windows(area, false))
        w->resize(qMax(w->width(), kCascadeMinimumWidth), qMax(w->height(), kCascadeMinimumHeight));
}

void minimizeAll(QMdiArea &area)
{
    const QList<QMdiSubWindow *> list = area.subWindowList(QMdiArea::CreationOrder);
    // Minimises from the last-created window back to the first.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        (*it)->showMinimized();
}

void arrangeIcons(QMdiArea &area)
{
    const QRect client = area.viewport()->rect();
    int x = 0;
    int bottom = client.height();
    int rowHeight = 0;
    for (QMdiSubWindow *w : windows(area, true)) {
        const QSize size = w->size();
        // A new row starts only when the row already holds a window, so a window wider than the
        // view is still placed at x = 0. Each new row rises by the height of the tallest window in
        // the row below it.
        if (x > 0 && x + size.width() > client.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        w->move(x, bottom - size.height());
        x += size.width();
        rowHeight = qMax(rowHeight, size.height());
    }
}

} // namespace torvik::app
