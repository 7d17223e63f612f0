/*
 * Drives the database window the way a user does: typing into a line edit key by key, reading a
 * grid column back as text, and right-clicking a row to choose an item from the popup menu. Each
 * helper works on the window passed in and keeps no state between calls.
 */
#include "tests/dbwindow/WindowDriving.h"

#include "dataset/SqliteTable.h"
#include "dbwindow/DBCUnitWin.h"
#include "dbwindow/DbGrid.h"
#include "tests/support/NamedChild.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace torvik::dbwindow::testing {

void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    // Ctrl+A then Backspace empties whatever was there, so the field ends up holding exactly text.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // Fails the test where the field rejected or altered a character.
    EXPECT_EQ(field->text(), text);
}

QStringList shownColumn(const TFrmDBMain &window, const char *fieldName)
{
    QStringList out;
    const dataset::TField *field = window.table()->FindField(fieldName);
    // An unknown field name gives an empty list rather than a failure.
    if (!field)
        return out;
    const QAbstractItemModel *model = window.grid()->model();
    // Reads through the grid's model, not the table, so the result follows the rows and order the
    // grid shows.
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, field->Index()).data().toString();
    return out;
}

namespace {

QPoint rowPoint(TFrmDBMain &window, int row)
{
    TDbGrid *grid = window.grid();
    // kBelowTheRows asks for a point ten pixels under the last row, or at 10 from the top when
    // there are no rows, so a click lands on empty grid space.
    if (row == kBelowTheRows) {
        const int rows = grid->model()->rowCount();
        const int bottom = rows > 0 ? grid->visualRect(grid->model()->index(rows - 1, 0)).bottom() : 0;
        EXPECT_LT(bottom + 10, grid->viewport()->height()) << "the rows leave room below them";
        return {10, bottom + 10};
    }
    // Scrolling first puts the row's rectangle inside the viewport before its centre is taken.
    grid->scrollTo(grid->model()->index(row, 0));
    return grid->visualRect(grid->model()->index(row, 0)).center();
}

} // namespace

bool chooseFromPopup(TFrmDBMain &window, int row, QAction *item)
{
    QWidget *viewport = window.grid()->viewport();
    const QPoint at = rowPoint(window, row);
    // A right click on a selected row keeps the selection; the menu follows it.
    QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
    // A context-menu event is sent as well, at the same point, so the popup pm1 is asked for
    // whether or not the click itself raised one.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    QMenu *menu = test::child<QMenu>(window, "pm1");
    EXPECT_TRUE(menu->isVisible()) << "the right click opens the popup menu";
    // Enabled and visible are read before the click, since choosing the item may change or close
    // things.
    const bool enabled = item->isEnabled() && item->isVisible();
    const QRect place = menu->actionGeometry(item);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, place.center());
    // A click on a disabled item leaves the menu open; closing it keeps the popup from lingering
    // into later steps.
    if (menu->isVisible())
        menu->close();
    return enabled;
}

} // namespace torvik::dbwindow::testing
