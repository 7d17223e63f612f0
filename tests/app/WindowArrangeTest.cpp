/*
 * Checks the main form's window-arrangement actions (cascade, tile both ways, minimise all,
 * arrange icons) by the geometry they give the MDI children. Before each test the fixture shows
 * the form and adds three 300×200 subwindows. Each test triggers one action and compares the
 * children's rectangles with the MDI viewport's rectangle. The tiling and icon checks walk the
 * children in the order they were added, so they expect each arranged window to start where the
 * previous one ends, in that order.
 */
#include "app/MainUnit.h"
#include "tests/support/ScriptedModalUi.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace torvik::app {
namespace {

class WindowArrangeTest : public ::testing::Test {
protected:
    // Declared before the form, so it is constructed before the form and destroyed after it.
    test::ScriptedModalUi dialogs;
    TMainForm form;
    // Holds the children in the order they were added; every test's loop depends on that order.
    QList<QMdiSubWindow *> children;

    void SetUp() override
    {
        form.show();
        for (int i = 0; i < 3; ++i) {
            auto *child = new QMdiSubWindow;
            child->setWidget(new QWidget);
            child->setWindowTitle(QStringLiteral("/w%1.db").arg(i));
            form.mdiArea()->addSubWindow(child);
            // At 300×200 these start below the 400×300 minimum the cascade test demands, so that
            // test also proves cascading enlarges them.
            child->resize(300, 200);
            child->show();
            children << child;
        }
    }

    // The viewport rectangle has its origin at (0,0), which is why the tests compare child lefts
    // and tops directly with 0.
    QRect client() const { return form.mdiArea()->viewport()->rect(); }
};

TEST_F(WindowArrangeTest, CascadeLeavesEveryWindowAtLeast400By300)
{
    // These nine children get neither a title nor a size, which makes twelve children in all.
    for (int i = 3; i < 12; ++i) { // enough windows for the frame's cascade to shrink them
        auto *child = new QMdiSubWindow;
        child->setWidget(new QWidget);
        form.mdiArea()->addSubWindow(child);
        child->show();
        children << child;
    }
    // All twelve must reach 400×300, including the three fixture windows that started at 300×200.
    form.cascadeAction->trigger();
    for (QMdiSubWindow *w : children) {
        EXPECT_GE(w->width(), 400);
        EXPECT_GE(w->height(), 300);
    }
}

TEST_F(WindowArrangeTest, TileHorizontallyStacksFullWidthWindowsTopToBottom)
{
    // A maximised child checks that horizontal tiling restores it to a normal strip.
    children[1]->showMaximized();
    form.tileHorizontallyAction->trigger();
    int top = 0;
    for (QMdiSubWindow *w : children) {
        EXPECT_FALSE(w->isMaximized());
        EXPECT_EQ(w->geometry().left(), 0);
        EXPECT_EQ(w->geometry().width(), client().width());
        EXPECT_EQ(w->geometry().top(), top);
        // QRect::bottom() is inclusive, so +1 is the next strip's top; ending at exactly the
        // client height means the three strips fill the viewport with no gap or overlap.
        top = w->geometry().bottom() + 1;
    }
    EXPECT_EQ(top, client().height());
}

TEST_F(WindowArrangeTest, TileVerticallyPutsFullHeightWindowsSideBySide)
{
    form.tileVerticallyAction->trigger();
    int left = 0;
    for (QMdiSubWindow *w : children) {
        EXPECT_EQ(w->geometry().top(), 0);
        EXPECT_EQ(w->geometry().height(), client().height());
        EXPECT_EQ(w->geometry().left(), left);
        // right() is inclusive, so +1 gives the next column's left; the final value must equal the
        // client width.
        left = w->geometry().right() + 1;
    }
    EXPECT_EQ(left, client().width());
}

TEST_F(WindowArrangeTest, MinimiseAllThenArrangeIconsLinesThemUpAlongTheBottom)
{
    form.minimizeAllAction->trigger();
    for (QMdiSubWindow *w : children)
        EXPECT_TRUE(w->isMinimized());
    // Moving one icon out of line checks that arranging icons puts it back into the bottom row.
    children[0]->move(200, 10);
    form.arrangeIconsAction->trigger();
    int left = 0;
    for (QMdiSubWindow *w : children) {
        EXPECT_EQ(w->geometry().bottom() + 1, client().height());
        EXPECT_EQ(w->geometry().left(), left);
        left = w->geometry().right() + 1;
    }
}

TEST_F(WindowArrangeTest, TilingLeavesMinimisedWindowsAlone)
{
    children[2]->showMinimized();
    // The icon's place before tiling; tiling must neither restore nor move it.
    const QRect iconPlace = children[2]->geometry();
    form.tileVerticallyAction->trigger();
    EXPECT_TRUE(children[2]->isMinimized());
    EXPECT_EQ(children[2]->geometry(), iconPlace);
    // Only the two windows that are not minimised share the full width.
    EXPECT_EQ(children[0]->width() + children[1]->width(), client().width());
}

} // namespace
} // namespace torvik::app
