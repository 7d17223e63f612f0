// The row commands of the grid's popup menu, chosen with the mouse on rows
// selected with the mouse, checked against the file through another
// connection.

#include "tests/dbwindow/DbWindowTestSupport.h"
#include "tests/dbwindow/WindowDriving.h"

#include "dataset/DataSource.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/DbGrid.h"
#include "tests/support/GridDriver.h"
#include "tests/support/LockHolder.h"
#include "tests/support/NamedChild.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

#include <chrono>

namespace torvik::dbwindow::testing {
namespace {

using ui::MessageButtons;
using ui::MessageIcon;
using ui::MessageResult;

class RowCommandsTest : public DbWindowTest {
protected:
    // Items numbered 10, 11, ... in rowid order, with GBK names.
    QString openItems(const QString &extraSql = {})
    {
        // The six StdItems rows are inserted in Idx order, so grid row n holds Idx 10+n (row 0 is
        // 10, row 5 is 15), and the tests pick rows by number on that basis. The Note values cover
        // a semicolon inside a value, a NULL and an empty string for the copy test. extraSql is
        // appended after the fixture, so it can add triggers on StdItems. Monster is created empty
        // for the clear test.
        path = makeDatabase(scratch, QStringLiteral("rows.db"),
                            QStringLiteral("CREATE TABLE StdItems (Idx INTEGER, Name CHAR(14), Note TEXT);"
                                           "INSERT INTO StdItems VALUES (10, '屠龙刀', 'a;b');"
                                           "INSERT INTO StdItems VALUES (11, '木剑', NULL);"
                                           "INSERT INTO StdItems VALUES (12, '裁决之杖', '战士');"
                                           "INSERT INTO StdItems VALUES (13, 'Sword', 'x');"
                                           "INSERT INTO StdItems VALUES (14, '骨玉权杖', '');"
                                           "INSERT INTO StdItems VALUES (15, '龙纹剑', 'y');"
                                           "CREATE TABLE Monster (Name CHAR(14), NameColor INTEGER);") +
                                extraSql);
        // The path is kept in the member first so that indexes() and readBack in each test read
        // the same file the window opened.
        openWindow(path);
        return path;
    }

    // Ctrl+clicks on the rows.
    void selectRows(std::initializer_list<int> rows)
    {
        // Each click carries Ctrl, so it adds its row to the selection instead of replacing it;
        // the click order does not decide the order the commands work in.
        test::GridDriver grid(window->grid());
        for (const int row : rows)
            grid.clickCell(row, 0, Qt::ControlModifier);
    }

    // Ordering by rowid makes the string show both which rows remain and their file order, e.g.
    // "10,11,12,13,14,15" for the untouched fixture.
    std::string indexes() const { return readBack(path, "select group_concat(Idx, ',') from (select Idx from StdItems order by rowid)"); }

    QString path;
};

TEST_F(RowCommandsTest, CopyPutsTheSelectedRowsOnTheClipboardJoinedByCrLf)
{
    openItems();
    // Picked in the order 0, 2, 1, yet the clipboard below lists Idx 10, 11, 12.
    selectRows({0, 2, 1});
    // Row 1 is already selected, so the right click keeps all three rows for the command.
    ASSERT_TRUE(chooseFromPopup(*window, 1, test::child<QAction>(*window, "N1")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("10;屠龙刀;a;b\r\n11;木剑;\r\n12;裁决之杖;战士")) << "grid order, no line break at the end";
    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("复制成功！"));
    EXPECT_EQ(asked[0].icon, MessageIcon::Information);
    // The dataset ends on Idx 12, the last row in grid order, not on row 1 where the mouse was.
    EXPECT_EQ(window->table()->FieldByName("Idx")->AsInteger(), 12) << "the last selected row is current";
}

TEST_F(RowCommandsTest, CopyKeepsTheSelectionAndDeleteEmptiesIt)
{
    openItems();
    selectRows({0, 2, 1});
    ASSERT_TRUE(chooseFromPopup(*window, 1, test::child<QAction>(*window, "N1")));
    // SelectedRows comes back sorted, {0, 1, 2}, whatever the click order was.
    EXPECT_EQ(window->grid()->SelectedRows(), (std::vector<int32_t>{0, 1, 2}));
    // The answer is queued before the command runs, so the delete's confirmation gets Ok.
    dialogs.replyMessage(MessageResult::Ok);
    ASSERT_TRUE(chooseFromPopup(*window, 1, test::child<QAction>(*window, "N4")));
    // Rows 0 to 2 held Idx 10, 11 and 12, so three rows are left.
    EXPECT_EQ(indexes(), "13,14,15");
    EXPECT_TRUE(window->grid()->SelectedRows().empty()) << "the reopen empties the selection";
}

TEST_F(RowCommandsTest, CopyWithNothingSelectedEmptiesTheClipboardAndStillReports)
{
    openItems();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    window->grid()->clearSelection();
    // kBelowTheRows puts the right click under the last row, where no row is under the mouse; with
    // no selection the menu does not offer the command, so chooseFromPopup returns false.
    EXPECT_FALSE(chooseFromPopup(*window, kBelowTheRows, test::child<QAction>(*window, "N1"))) << "not offered without a selection";
    EXPECT_FALSE(chooseFromPopup(*window, kBelowTheRows, test::child<QAction>(*window, "N4")));
    // Called directly, the copy does not refuse an empty selection: it replaces "before" with an
    // empty text and still shows its message.
    window->copySelectedRows(); // invoked anyway
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    ASSERT_EQ(dialogs.messagesAsked().size(), 1u);
    EXPECT_EQ(dialogs.messagesAsked()[0].text, QStringLiteral("复制成功！"));
}

TEST_F(RowCommandsTest, DeleteRemovesExactlyTheSelectedRowsAfterEarlierInserts)
{
    openItems();
    // Rows inserted and posted earlier shift the rows on screen; the
    // selection still names the rows the user picked.
    window->table()->First();
    window->table()->Insert();
    window->table()->FieldByName("Idx")->setAsInteger(90);
    window->table()->Post();
    window->table()->Last();
    window->table()->Insert();
    window->table()->FieldByName("Idx")->setAsInteger(91);
    window->table()->Post();
    const QStringList shown = shownColumn(*window, "Idx");
    const int row11 = int(shown.indexOf(QStringLiteral("11")));
    const int row13 = int(shown.indexOf(QStringLiteral("13")));
    const int row91 = int(shown.indexOf(QStringLiteral("91")));
    selectRows({row11, row13, row91});

    // The first attempt is refused at the confirmation; the selection must survive it for the
    // second attempt.
    dialogs.replyMessage(MessageResult::Cancel);
    ASSERT_TRUE(chooseFromPopup(*window, row13, test::child<QAction>(*window, "N4")));
    EXPECT_EQ(indexes(), "10,11,12,13,14,15,90,91") << "Cancel deletes nothing";

    dialogs.clear();
    dialogs.replyMessage(MessageResult::Ok);
    // The second attempt right-clicks another selected row and the same three rows go.
    ASSERT_TRUE(chooseFromPopup(*window, row11, test::child<QAction>(*window, "N4"))) << "a right click on a selected row keeps the selection";
    // Idx 11, 13 and 91 are gone from the eight rows; the new rows took the highest rowids, so 90
    // and 91 sort last.
    EXPECT_EQ(indexes(), "10,12,14,15,90");
    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("删除选择的行数据"));
    // The confirmation counts the selected rows, here 3.
    EXPECT_EQ(asked[0].text, QStringLiteral("确定删除选择的 3 行数据？删除后可用撤销（Ctrl+Z）恢复。"));
    EXPECT_EQ(asked[0].icon, MessageIcon::Warning);
    EXPECT_EQ(asked[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(asked[1].text, QStringLiteral("删除成功！"));
    // The grid shows what the file now holds: 8 - 3 = 5 rows.
    EXPECT_EQ(window->grid()->model()->rowCount(), 5);
}

TEST_F(RowCommandsTest, ARightClickOnAnUnselectedRowMakesItTheOnlySelectedRowAndDeleteTakesExactlyThatRow)
{
    openItems();
    // Nothing picked before: the row under the mouse is what the menu acts on.
    ASSERT_TRUE(chooseFromPopup(*window, 2, test::child<QAction>(*window, "N1"))) << "copy is offered on the row under the mouse";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("12;裁决之杖;战士"));
    EXPECT_EQ(window->grid()->currentIndex().row(), 2);

    // Two rows picked, then a right click on a third: only the third.
    selectRows({0, 1});
    dialogs.clear();
    dialogs.replyMessage(MessageResult::Ok);
    // Row 3 was not among the picked rows 0 and 1, so the right click replaces the selection, the
    // count in the message is 1 and only Idx 13 goes.
    ASSERT_TRUE(chooseFromPopup(*window, 3, test::child<QAction>(*window, "N4")));
    const auto asked = dialogs.messagesAsked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].text, QStringLiteral("确定删除选择的 1 行数据？删除后可用撤销（Ctrl+Z）恢复。"));
    EXPECT_EQ(indexes(), "10,11,12,14,15");
}

TEST_F(RowCommandsTest, DeleteWithNothingSelectedAsksNothing)
{
    openItems();
    window->grid()->clearSelection();
    // With no selected rows the command returns before any dialog; asked() would also record
    // dialogs that are not message boxes.
    window->deleteSelectedRows();
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(indexes(), "10,11,12,13,14,15");
}

TEST_F(RowCommandsTest, AnErrorWhileDeletingStopsWithTheRowsBeforeItDeleted)
{
    // The trigger aborts only the deletion of Idx 12; rows 1, 2 and 4 hold Idx 11, 12 and 14.
    openItems(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON StdItems WHEN old.Idx = 12 "
                             "BEGIN SELECT RAISE(ABORT, 'row 12 is kept'); END;"));
    selectRows({1, 2, 4});
    dialogs.replyMessage(MessageResult::Ok);
    ASSERT_TRUE(chooseFromPopup(*window, 2, test::child<QAction>(*window, "N4")));
    // Idx 11 went before the error and stays deleted; the error stops the run, so Idx 14 is kept
    // too.
    EXPECT_EQ(indexes(), "10,12,13,14,15");
    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("row 12 is kept"))) << asked[1].text.toStdString();
    // Two messages: the confirmation, then the error; no success message follows.
    EXPECT_EQ(asked[1].icon, MessageIcon::Error) << "the general handler reports it; no success message";
}

TEST_F(RowCommandsTest, ADeleteThatMeetsAnotherProgramsLockDeletesNoRowAndSaysSo)
{
    using namespace std::chrono_literals;
    openItems();
    // The short busy timeout makes the delete give up on the held lock soon instead of stalling
    // the test.
    window->database()->setTimeOut(300);
    selectRows({1, 2, 4});
    dialogs.replyMessage(MessageResult::Ok);
    {
        // The lock is held only inside this block and released at its closing brace, after the
        // command has run against it.
        test::LockHolder server(path, test::LockHolder::Kind::Write, 5s);
        ASSERT_TRUE(chooseFromPopup(*window, 2, test::child<QAction>(*window, "N4")));
    }
    // Unlike the trigger case, a lock refusal removes none of the three rows, not even those
    // before the failure.
    EXPECT_EQ(indexes(), "10,11,12,13,14,15") << "no row of the three is gone";
    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].text.startsWith(QStringLiteral("另一个程序正在使用数据库文件"))) << asked[1].text.toStdString();
    EXPECT_EQ(window->grid()->model()->rowCount(), 6) << "the grid shows the rows the file still holds";

    // Once the other program is gone the same rows go, all three.
    selectRows({1, 2, 4});
    dialogs.clear();
    dialogs.replyMessage(MessageResult::Ok);
    ASSERT_TRUE(chooseFromPopup(*window, 2, test::child<QAction>(*window, "N4")));
    EXPECT_EQ(indexes(), "10,13,15");
}

TEST_F(RowCommandsTest, ClearEmptiesTheWholeTableAndSucceedsOnAnEmptyOne)
{
    openItems();
    dialogs.replyMessage(MessageResult::Cancel);
    // Cancel at the confirmation leaves all six rows in the file.
    ASSERT_TRUE(chooseFromPopup(*window, 0, test::child<QAction>(*window, "N5")));
    EXPECT_EQ(readBack(path, "select count(*) from StdItems"), "6");

    dialogs.replyMessage(MessageResult::Ok);
    ASSERT_TRUE(chooseFromPopup(*window, 0, test::child<QAction>(*window, "N5")));
    EXPECT_EQ(readBack(path, "select count(*) from StdItems"), "0");
    EXPECT_EQ(window->grid()->model()->rowCount(), 0);

    // Page 1 shows the empty Monster table; clearing it still asks first and reports success, so
    // an empty table is not an error.
    choosePage(*window, 1); // the empty monster table
    dialogs.clear();
    dialogs.replyMessage(MessageResult::Ok);
    window->clearTable();
    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("清空表"));
    EXPECT_EQ(asked[0].text, QStringLiteral("确定清空表？删除后可用撤销（Ctrl+Z）恢复。"));
    EXPECT_EQ(asked[0].icon, MessageIcon::Warning);
    EXPECT_EQ(asked[1].text, QStringLiteral("清空表成功！"));
}

TEST_F(RowCommandsTest, RenumberGivesTheItemsZeroOneTwoInGridOrder)
{
    openItems();
    dialogs.replyMessage(MessageResult::Ok);
    ASSERT_TRUE(chooseFromPopup(*window, 0, test::child<QAction>(*window, "N2")));
    // The numbers follow grid order from 0, replacing 10 to 15.
    EXPECT_EQ(indexes(), "0,1,2,3,4,5");
    const auto asked = dialogs.messagesAsked();
    // The confirmation question is the only message box; the command ends silently.
    ASSERT_EQ(asked.size(), 1u) << "no message when it ends";
    EXPECT_EQ(asked[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(asked[0].text, QStringLiteral("是否确定要重新排序？"));
    EXPECT_EQ(asked[0].icon, MessageIcon::Question);
    EXPECT_TRUE(test::child<QAction>(*window, "N2")->isEnabled());
    // N2 is enabled again and the data source points at the table again once the command ends.
    EXPECT_EQ(window->dataSource()->DataSet(), window->table());
    EXPECT_EQ(shownColumn(*window, "Idx"), (QStringList{"0", "1", "2", "3", "4", "5"}));
}

TEST_F(RowCommandsTest, RenumberDoesNothingOnOtherTables)
{
    openItems();
    // Only the exact name StdItems is renumbered: "Monster" and the lower-case "stditems" both
    // return without a dialog.
    for (const char *other : {"Monster", "stditems"}) {
        // Changing the table name and reopening it switches the table without going through a page
        // change.
        window->table()->setTableName(other);
        window->table()->Open();
        window->renumberItems();
        EXPECT_TRUE(dialogs.asked().empty()) << other;
    }
    EXPECT_EQ(indexes(), "10,11,12,13,14,15");
}

TEST_F(RowCommandsTest, AnErrorWhileRenumberingCommitsTheNumbersGivenSoFar)
{
    // The trigger aborts the update that would give a row the number 2, i.e. the third row in grid
    // order.
    openItems(QStringLiteral("CREATE TRIGGER stop BEFORE UPDATE ON StdItems WHEN new.Idx = 2 "
                             "BEGIN SELECT RAISE(ABORT, 'numbering stopped'); END;"));
    dialogs.replyMessage(MessageResult::Ok);
    ASSERT_TRUE(chooseFromPopup(*window, 0, test::child<QAction>(*window, "N2")));
    // The first two rows keep 0 and 1 when read through another connection, so what was written
    // before the error was committed, not rolled back.
    EXPECT_EQ(indexes(), "0,1,12,13,14,15") << "read through another connection: committed";
    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 2u);
    // The second message carries the trigger's own text.
    EXPECT_TRUE(asked[1].text.contains(QStringLiteral("numbering stopped"))) << asked[1].text.toStdString();
    EXPECT_TRUE(test::child<QAction>(*window, "N2")->isEnabled());
    // As after a normal run, N2 is enabled again and the grid is bound to the table with all six
    // rows.
    EXPECT_EQ(window->dataSource()->DataSet(), window->table()) << "the grid is attached again";
    EXPECT_EQ(window->grid()->model()->rowCount(), 6);
}

} // namespace
} // namespace torvik::dbwindow::testing
