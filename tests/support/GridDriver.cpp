/*
 * Drives a TDbGrid with mouse clicks and key events made by QTest, and processes pending events
 * after every action so that the grid's queued work has run when the call returns. Keys go to the
 * visible cell editor when one is open, otherwise to the grid. That choice is made afresh for each
 * event, so a key that opens the editor sends the keys after it into the editor.
 */
#include "tests/support/GridDriver.h"

#include "dbwindow/DbGrid.h"
#include "tests/support/TypeText.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

namespace torvik::test {

QLineEdit *GridDriver::editor() const
{
    // A closed editor may linger until its deletion runs: the open one is the visible one.
    for (QLineEdit *e : grid_->findChildren<QLineEdit *>(QStringLiteral("InplaceEditor")))
        if (e->isVisible())
            return e;
    return nullptr;
}

int GridDriver::currentRow() const
{
    return grid_->currentIndex().row();
}

QWidget *GridDriver::keyTarget() const
{
    if (QLineEdit *e = editor())
        return e;
    return grid_;
}

void GridDriver::clickCell(int row, int column, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = grid_->model()->index(row, column);
    // Scrolls first so that visualRect lies inside the viewport, then clicks the centre of the
    // cell.
    grid_->scrollTo(index);
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, modifiers, grid_->visualRect(index).center());
    QApplication::processEvents();
}

void GridDriver::clickIndicator(int row)
{
    QHeaderView *indicator = grid_->verticalHeader();
    // Half-way down the row's section, in the header viewport's coordinates.
    const int y = indicator->sectionViewportPosition(row) + indicator->sectionSize(row) / 2;
    QTest::mouseClick(indicator->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(indicator->width() / 2, y));
    QApplication::processEvents();
}

void GridDriver::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(keyTarget(), key, modifiers);
    QApplication::processEvents();
}

void GridDriver::type(const QString &text)
{
    for (const QChar ch : text) {
        // Key_unknown carries only the character as text; both press and release look up the
        // target again.
        QTest::sendKeyEvent(QTest::Press, keyTarget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, keyTarget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QApplication::processEvents();
}

bool GridDriver::typeOver(int row, int column, const QString &text)
{
    clickCell(row, column);
    press(Qt::Key_F2);
    QLineEdit *open = editor();
    if (!open)
        return false;
    // Selecting everything first lets the typed text replace what the editor held.
    open->selectAll();
    typeText(open, text);
    return true;
}

} // namespace torvik::test
