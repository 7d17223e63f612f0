// 文件 → 比较数据库… driven as a game master does: the command chosen from
// the 文件 menu, the other file and its password answered through the modal
// seam, rows picked in the comparison grid with the mouse, 复制到本库
// clicked, Ctrl+Z; both files read back through connections of their own.

#include "app/MainUnit.h"
#include "comparewindow/CompareWindow.h"
#include "dbwindow/DBCUnitWin.h"
#include "tests/codec/CodecTestDb.h"
#include "tests/support/FileImage.h"
#include "tests/support/NamedChild.h"
#include "tests/support/ScriptedModalUi.h"
#include "tests/support/TestSupport.h"
#include "ui/ProgressPane.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace torvik::app {
namespace {

using ui::MessageResult;

// The other file: a release that changed two items (a price; a name, 铁剑
// replacing 小红药), dropped item 3 and added item 900 (新物品).
const char *const kOtherRelease = "UPDATE StdItems SET Price = 125 WHERE Idx = 1;"
                                  "UPDATE StdItems SET Name = CAST(X'CCFABDA3' AS TEXT) WHERE Idx = 0;"
                                  "DELETE FROM StdItems WHERE Idx = 3;"
                                  "INSERT INTO StdItems (Idx, Name, Price, Jin) VALUES (900, CAST(X'D0C2CEEFC6B7' AS TEXT), 77, '');";

// The key of the encrypted fixture. It is used both when SetUp applies the other release and
// whenever the other file is read back.
const char *const kPassword = "123456";

// Drops the rowids and sorts what is left, so two tables compare by content even when copied rows
// have received different rowids or a different order.
std::vector<std::vector<std::string>> rowsWithoutRowids(const test::TableImage &image)
{
    std::vector<std::vector<std::string>> rows;
    for (const auto &[rowid, values] : image)
        rows.push_back(values);
    std::sort(rows.begin(), rows.end());
    return rows;
}

class CompareWindowTest : public ::testing::Test {
public:
    test::ScriptedModalUi dialogs;
    test::ScratchDir scratch;
    TMainForm form;
    QString here;
    QString other;
    // The database window for here.db, opened in SetUp; the comparison copies into this file.
    dbwindow::TFrmDBMain *window = nullptr;
    comparewindow::CompareWindow *comparison = nullptr;

    // The other release is applied inside its own scope so that its connection closes before the
    // form reads the file. Only here.db is opened in the main form.
    void SetUp() override
    {
        here = scratch.copyFixture("game-plain.db", "here.db");
        other = scratch.copyFixture("game-encrypted-123456.db", "other.db");
        {
            test::TestDb db(other, kPassword);
            ASSERT_EQ(db.exec(kOtherRelease), SQLITE_OK) << db.errmsg();
        }
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.openDatabaseWindow(here);
        window = form.activeDatabaseWindow();
        ASSERT_NE(window, nullptr);
    }

    test::TableImage hereItems() const { return test::tableImage(here, "StdItems"); }
    // Opens a separate keyed connection, so the check does not go through the comparison window's
    // own reading of the file.
    test::TableImage otherItems() const
    {
        test::TestDb db(other, kPassword);
        return test::tableImage(db.handle(), "StdItems");
    }

    // 文件 → 比较数据库… with the mouse; the seam answers the file dialog and
    // the password prompts (a wrong password first).
    void openComparison()
    {
        dialogs.replyFile(other);
        dialogs.replyPassword(QStringLiteral("654321"));
        dialogs.replyPassword(QString::fromLatin1(kPassword));
        QMenuBar *bar = form.menuBar();
        // The File menu must be visible before its item can be clicked at its geometry, hence the
        // wait between the two clicks.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form.fileMenu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.fileMenu->isVisible(); }));
        ASSERT_TRUE(form.compareAction->isEnabled());
        QTest::mouseClick(form.fileMenu, Qt::LeftButton, {}, form.fileMenu->actionGeometry(form.compareAction).center());
        // The comparison window only appears after the file and both password prompts have been
        // answered through the seam.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.findChild<comparewindow::CompareWindow *>() != nullptr; }));
        comparison = form.findChild<comparewindow::CompareWindow *>(QStringLiteral("CompareWindow"));
        ASSERT_NE(comparison, nullptr);
        QApplication::processEvents();
        // The file, the wrong password and the right one must all have been consumed.
        EXPECT_TRUE(dialogs.allRepliesUsed());
    }

    QTableView *itemsGrid() const { return test::child<QTableView>(*comparison, "CompareGrid_StdItems"); }
    QString itemsSummary() const { return test::child<QLabel>(*comparison, "CompareSummary_StdItems")->text(); }

    // The grid row whose cell in the column shows the text.
    int rowShowing(int column, const QString &text) const
    {
        QTableView *grid = itemsGrid();
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, column).data().toString() == text)
                return row;
        return -1;
    }
    // Searches the horizontal header labels and returns -1 when no column has that name.
    int columnNamed(const QString &name) const
    {
        QTableView *grid = itemsGrid();
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            if (grid->model()->headerData(column, Qt::Horizontal).toString() == name)
                return column;
        return -1;
    }
    // Scrolling first keeps the row's rectangle inside the viewport before the click. Passing Ctrl
    // adds the row to the selection instead of replacing it.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTableView *grid = itemsGrid();
        ASSERT_GE(row, 0);
        const QModelIndex index = grid->model()->index(row, 0);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(index).center());
    }
    void clickCopy()
    {
        QTest::mouseClick(test::child<QToolButton>(*comparison, "CopyToThisDatabaseButton"), Qt::LeftButton);
        QApplication::processEvents();
    }
    // Ctrl+Z goes to whatever widget holds focus, as a user's keystroke would, so the test fails
    // if nothing is focused.
    void pressUndo()
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    }
};

TEST_F(CompareWindowTest, ShowsEachTablesCountsAndTheRowsThatDiffer)
{
    openComparison();
    ASSERT_NE(comparison, nullptr);
    // The order is the file dialog, the first password prompt, then the repeated prompt after the
    // wrong reply; index 2 is that retry.
    const auto prompts = dialogs.asked();
    ASSERT_GE(prompts.size(), 3u);
    EXPECT_TRUE(prompts[2].password.prompt.contains(QStringLiteral("密码错误"))) << "a wrong password is said so";
    // The rows pair up by Idx: 2 modified + 1 only here + 22 identical = 25 rows here, and 2 + 1
    // only there + 22 = 25 there.
    EXPECT_EQ(itemsSummary(), QStringLiteral("按 Idx 配对：已修改 2 行，仅本库 1 行，仅对方 1 行，相同 22 行"));
    auto *tabs = test::child<QTabWidget>(*comparison, "CompareTabs");
    ASSERT_EQ(tabs->count(), 5);
    // Each tab shows its count of differing rows. For StdItems that is 2 + 1 + 1 = 4; the second
    // tab has none.
    EXPECT_TRUE(tabs->tabText(0).endsWith(QStringLiteral("(4)"))) << tabs->tabText(0).toStdString();
    EXPECT_TRUE(tabs->tabText(1).endsWith(QStringLiteral("(0)"))) << tabs->tabText(1).toStdString();

    QTableView *grid = itemsGrid();
    ASSERT_EQ(grid->model()->rowCount(), 4);
    const int price = columnNamed(QStringLiteral("Price"));
    const int name = columnNamed(QStringLiteral("Name"));
    // Column 0 holds the row kind, so a real data column must come after it.
    ASSERT_GT(price, 0);
    EXPECT_NE(rowShowing(price, QStringLiteral("120 → 125")), -1) << "old and new, both readable";
    const int renamed = rowShowing(name, QStringLiteral("'小红药' → '铁剑'"));
    ASSERT_NE(renamed, -1) << "GBK shown as Chinese";
    EXPECT_EQ(grid->model()->index(renamed, 0).data().toString(), QStringLiteral("已修改"));
    // Only the cell whose value differs gets a background; item 0's unchanged price must not.
    EXPECT_TRUE(grid->model()->index(renamed, name).data(Qt::BackgroundRole).isValid()) << "a changed cell is marked";
    EXPECT_FALSE(grid->model()->index(renamed, price).data(Qt::BackgroundRole).isValid());
    EXPECT_NE(rowShowing(name, QStringLiteral("新物品")), -1);

    // The kind filter, with the keyboard: only the row only here.
    auto *kinds = test::child<QComboBox>(*comparison, "CompareFilter_StdItems");
    // One step down in the kind filter selects "only here", leaving the single row with Idx 3,
    // which the other release deleted.
    kinds->setFocus();
    QTest::keyClick(kinds, Qt::Key_Down);
    EXPECT_EQ(kinds->currentText(), QStringLiteral("仅本库"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, columnNamed(QStringLiteral("Idx"))).data().toString(), QStringLiteral("3"));
}

TEST_F(CompareWindowTest, CopiesTheChosenRowsAsOneStepThatCtrlZUndoes)
{
    // Snapshots of here.db and of the other file's raw bytes, for comparison after the copy and
    // after the undo.
    const test::TableImage before = hereItems();
    const std::string otherBytes = test::readFileBytes(other);
    openComparison();
    ASSERT_NE(comparison, nullptr);
    const int price = columnNamed(QStringLiteral("Price"));
    const int name = columnNamed(QStringLiteral("Name"));
    clickRow(rowShowing(price, QStringLiteral("120 → 125")));
    // Ctrl-click adds the new item's row, so exactly two rows are selected: one modified and one
    // only there.
    clickRow(rowShowing(name, QStringLiteral("新物品")), Qt::ControlModifier);
    clickCopy();
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << "no row only here was chosen: nothing to ask";

    // Item 1 got the other file's price and nothing else; item 900 came
    // across whole; item 0's name and item 3 stayed.
    const test::TableImage after = hereItems();
    // One row is inserted (item 900) and none are deleted.
    ASSERT_EQ(after.size(), before.size() + 1);
    // The expected row is the old row with only one column replaced by the other file's value of
    // 125; every other column must be unchanged.
    std::vector<std::string> expected = before.at(2);
    expected[22] = "integer 125";
    EXPECT_EQ(after.at(2), expected);
    EXPECT_EQ(after.at(1), before.at(1));
    EXPECT_EQ(after.at(4), before.at(4));
    const test::TableImage there = otherItems();
    // The other file's row is located by its first stored value, so the inserted row can be
    // compared column by column with its storage classes.
    const auto inserted = std::find_if(there.begin(), there.end(), [](const auto &row) { return row.second[0] == "integer 900"; });
    ASSERT_NE(inserted, there.end());
    // The newest rowid here is the inserted row.
    EXPECT_EQ(after.rbegin()->second, inserted->second) << "every column, class for class";
    // After the copy: the renamed row is still modified (1), item 3 is still only here (1),
    // nothing remains only there (0), and the two copied rows join the identical ones: 22 + 2 =
    // 24.
    EXPECT_EQ(itemsSummary(), QStringLiteral("按 Idx 配对：已修改 1 行，仅本库 1 行，仅对方 0 行，相同 24 行"))
        << "the comparison shows the new state";
    EXPECT_EQ(window->table()->RecordCount(), int(after.size())) << "the database window shows the new rows";

    pressUndo();
    // A single Ctrl+Z undoes the whole copy, because both rows were written as one step.
    EXPECT_EQ(test::imageDifferences(before, hereItems()), "") << "Ctrl+Z gives the file back row for row";
    EXPECT_EQ(itemsSummary(), QStringLiteral("按 Idx 配对：已修改 2 行，仅本库 1 行，仅对方 1 行，相同 22 行"));
    EXPECT_TRUE(test::readFileBytes(other) == otherBytes) << "the other file is never written";
}

TEST_F(CompareWindowTest, CopyingEveryRowDeletesTheRowsOnlyHereOnRequest)
{
    const test::TableImage before = hereItems();
    openComparison();
    ASSERT_NE(comparison, nullptr);
    // No row selected: every row shown; the row only here goes on Yes.
    dialogs.replyMessage(MessageResult::Yes);
    clickCopy();
    ASSERT_EQ(dialogs.messagesAsked().size(), 1u);
    EXPECT_TRUE(dialogs.messagesAsked()[0].text.contains(QStringLiteral("1 行只在本库中")));
    // Compared without rowids, since the copied rows receive rowids of their own.
    EXPECT_EQ(rowsWithoutRowids(hereItems()), rowsWithoutRowids(otherItems()));
    // Everything now matches: 25 identical rows and no differences of any kind.
    EXPECT_EQ(itemsSummary(), QStringLiteral("按 Idx 配对：已修改 0 行，仅本库 0 行，仅对方 0 行，相同 25 行"));

    pressUndo();
    EXPECT_EQ(test::imageDifferences(before, hereItems()), "");

    // Cancel writes nothing.
    dialogs.clear();
    dialogs.replyMessage(MessageResult::Cancel);
    clickCopy();
    EXPECT_EQ(test::imageDifferences(before, hereItems()), "");
}

TEST_F(CompareWindowTest, AFileAnotherProgramHoldsIsLeftAsItWas)
{
    const test::TableImage before = hereItems();
    openComparison();
    ASSERT_NE(comparison, nullptr);
    // BEGIN IMMEDIATE takes the write lock on here.db and keeps it, so the copy cannot write.
    test::TestDb server(here);
    ASSERT_EQ(server.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    clickRow(rowShowing(columnNamed(QStringLiteral("Price")), QStringLiteral("120 → 125")));
    clickCopy();
    // The lock is released only after the copy has failed.
    server.exec("ROLLBACK");
    const std::vector<ui::MessageRequest> shown = dialogs.messagesAsked();
    ASSERT_EQ(shown.size(), 1u) << "the refusal is told";
    EXPECT_EQ(shown[0].icon, ui::MessageIcon::Error);
    EXPECT_EQ(test::imageDifferences(before, hereItems()), "");
    // Undo stays disabled, and the summary keeps the original counts.
    EXPECT_FALSE(form.undoAction->isEnabled()) << "nothing written, nothing to undo";
    EXPECT_EQ(itemsSummary(), QStringLiteral("按 Idx 配对：已修改 2 行，仅本库 1 行，仅对方 1 行，相同 22 行"));
}

TEST_F(CompareWindowTest, ALongComparisonShowsItsProgressAndStopsOnTheCancelButton)
{
    // Enough items for many short reads.
    const char *more = "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 120000) "
                       "INSERT INTO StdItems (Idx, Name, Price) SELECT i, 'item' || i, i FROM n;";
    test::execOnFile(here, more);
    {
        test::TestDb db(other, kPassword);
        ASSERT_EQ(db.exec(more), SQLITE_OK) << db.errmsg();
    }
    // Reloads the window's table so that it sees the inserted rows.
    window->table()->Refresh();
    int largest = 0;
    bool shown = false;
    bool stopped = false;
    // Records the highest progress value and whether the pane was ever visible. Once the value
    // reaches 100 it clicks Stop a single time, while the comparison is still running.
    const auto watch = QObject::connect(form.progressPane, &QProgressBar::valueChanged, form.progressPane, [&](int value) {
        largest = std::max(largest, value);
        shown = shown || form.progressPane->isVisible();
        if (value >= 100 && !stopped && form.stopButton->isVisible()) {
            stopped = true;
            QTest::mouseClick(form.stopButton, Qt::LeftButton);
        }
    });
    openComparison();
    // Disconnected so that the later full comparison cannot trigger another click.
    QObject::disconnect(watch);
    ASSERT_NE(comparison, nullptr);
    EXPECT_TRUE(shown) << "the progress pane shows how far it is";
    EXPECT_TRUE(stopped);
    EXPECT_LT(largest, 1000) << "stopped before the end, the other tables not compared either";
    EXPECT_TRUE(itemsSummary().contains(QStringLiteral("比较已停止"))) << itemsSummary().toStdString();
    EXPECT_FALSE(form.progressPane->isVisible());
    // A stopped page shows no rows, and pages not yet reached say they have not been compared.
    EXPECT_EQ(itemsGrid()->model()->rowCount(), 0);
    EXPECT_EQ(test::child<QLabel>(*comparison, "CompareSummary_Monster")->text(), QStringLiteral("尚未比较"));

    // Looked at again, the page is compared whole.
    auto *tabs = test::child<QTabWidget>(*comparison, "CompareTabs");
    // Leaving the tab and coming back compares that page again, this time to the end.
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemsSummary().startsWith(QStringLiteral("按 Idx 配对")); }));
    // The added rows are identical in both files: 22 + 119001 = 119023 identical rows.
    EXPECT_EQ(itemsSummary(), QStringLiteral("按 Idx 配对：已修改 2 行，仅本库 1 行，仅对方 1 行，相同 119023 行"));
}

} // namespace
} // namespace torvik::app
