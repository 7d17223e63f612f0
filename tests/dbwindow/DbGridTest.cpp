/*
 * Drives the database window's grid on a scratch copy of game-plain.db, checking what each action
 * leaves both in the window and in the file. The fixture opens the window and focuses the grid
 * before every test. readBack queries the file on its own, so it shows what has really been
 * written rather than what the table buffers. The tests cover when an edited cell is written and
 * when the row is posted, keyboard moves, deleting and dropping rows, row ids and selection, the
 * row menu, loading the current skill, alignment, blob cells shown and typed as hex, and the
 * navigator.
 */
#include "tests/dbwindow/DbWindowTestSupport.h"

#include "dataset/DatasetTableModel.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/DbGrid.h"
#include "dbwindow/DbNavigator.h"
#include "dbwindow/GridDelegate.h"
#include "tests/support/GridDriver.h"
#include "text/Gbk.h"
#include "tests/support/NamedChild.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace torvik::dbwindow::testing {
namespace {

using dataset::TDataSetState;

class DbGridTest : public DbWindowTest {
protected:
    // This is the scratch copy that readBack queries.
    QString path;
    TDbGrid *grid = nullptr;

    void SetUp() override
    {
        path = scratch.copyFixture(QStringLiteral("game-plain.db"));
        openWindow(path);
        grid = window->grid();
        grid->setFocus();
    }

    QModelIndex cell(int row, int column) const { return grid->model()->index(row, column); }

    // Opens the in-place editor on the cell and types the text over its content.
    QLineEdit *typeInto(const QModelIndex &index, const QString &text)
    {
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEditor"));
        if (!editor)
            return nullptr;
        editor->selectAll();
        editor->insert(text);
        return editor;
    }

    static void pressEnter(QWidget *target) { QTest::keyClick(target, Qt::Key_Return); }
};

TEST_F(DbGridTest, AnEditedCellReachesTheFileWhenTheRowIsLeft)
{
    QLineEdit *editor = typeInto(cell(2, 1), QStringLiteral("压缩干粮"));
    ASSERT_NE(editor, nullptr);
    pressEnter(editor);
    // The file still shows 干粮, which proves that Enter only puts the text into the record buffer.
    EXPECT_EQ(window->table()->State(), TDataSetState::dsEdit) << "Enter writes the field, it does not post";
    EXPECT_EQ(readBack(path, "select Name from StdItems where Idx=2"), text::toGbk(QStringLiteral("干粮")));

    grid->setCurrentIndex(cell(3, 1)); // leaving the row posts it
    EXPECT_EQ(window->table()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(readBack(path, "select Name from StdItems where Idx=2"), text::toGbk(QStringLiteral("压缩干粮")));
    EXPECT_EQ(cell(2, 1).data().toString(), QStringLiteral("压缩干粮"));
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

TEST_F(DbGridTest, TheNavigatorPostsAnEditAndTheFileHasItAtOnce)
{
    // Column 22 is Price. setData leaves the row in edit, and Post writes it to the file at once.
    ASSERT_TRUE(grid->model()->setData(cell(0, 22), QStringLiteral("75")));
    window->navigator()->BtnClick(NavigateButton::Post);
    EXPECT_EQ(readBack(path, "select Price from StdItems where Idx=0"), "75");
}

// U+0E01 has no GBK encoding, so the model refuses the text. After the event loop runs, one
// message names the character, the table stays in browse, and leaving the row has nothing to post.
TEST_F(DbGridTest, ACharacterGbkCannotHoldIsRefusedWithAMessageAndNothingIsWritten)
{
    const std::string before = readBack(path, "select Name from StdItems where Idx=4");
    grid->setCurrentIndex(cell(4, 1));
    EXPECT_FALSE(grid->model()->setData(cell(4, 1), QStringLiteral("木剑\u0E01")));
    QApplication::processEvents(); // the refusal is shown once the model call is done
    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("\u0E01"))) << asked[0].text.toStdString();
    EXPECT_EQ(window->table()->State(), TDataSetState::dsBrowse);
    grid->setCurrentIndex(cell(5, 1));
    EXPECT_EQ(readBack(path, "select Name from StdItems where Idx=4"), before);
    EXPECT_EQ(cell(4, 1).data().toString(), QStringLiteral("木剑"));
}

// Enter on column 3 goes to column 4. On the last column it neither wraps nor adds a row, so the
// fixture keeps its 25 rows. Enter in an open editor on the last column writes the field and stays
// on that cell.
TEST_F(DbGridTest, EnterMovesOneColumnRightAndStaysOnTheLast)
{
    const int last = grid->model()->columnCount() - 1;
    grid->setCurrentIndex(cell(1, 3));
    pressEnter(grid);
    EXPECT_EQ(grid->currentIndex(), cell(1, 4));
    grid->setCurrentIndex(cell(1, last));
    pressEnter(grid);
    EXPECT_EQ(grid->currentIndex(), cell(1, last));
    EXPECT_EQ(grid->model()->rowCount(), 25) << "no new row";
    EXPECT_EQ(window->table()->State(), TDataSetState::dsBrowse);

    QLineEdit *editor = typeInto(cell(1, last), QStringLiteral("3"));
    ASSERT_NE(editor, nullptr);
    pressEnter(editor);
    EXPECT_EQ(grid->currentIndex(), cell(1, last));
    EXPECT_EQ(window->table()->Fields()[last]->AsString(), "3");
}

TEST_F(DbGridTest, TabMovesBetweenCells)
{
    grid->setCurrentIndex(cell(0, 0));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->currentIndex(), cell(0, 1));
}

// Ctrl+Delete first asks an OK/Cancel question. The reply queued before each press decides the
// outcome: Cancel keeps the 25 rows, and Ok deletes one row from both the grid and the file.
TEST_F(DbGridTest, DeletingARowAsksFirst)
{
    grid->setCurrentIndex(cell(0, 0));
    dialogs.replyMessage(ui::MessageResult::Cancel);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->model()->rowCount(), 25);
    dialogs.replyMessage(ui::MessageResult::Ok);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->model()->rowCount(), 24);
    EXPECT_EQ(readBack(path, "select count(*) from StdItems"), "24");
    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].buttons, ui::MessageButtons::OkCancel);
    EXPECT_EQ(asked[0].icon, ui::MessageIcon::Question);
}

TEST_F(DbGridTest, AnUntouchedNewRowIsDroppedWhenTheGridLosesTheFocus)
{
    // Activating the window makes the later focus change real, and the assertion checks this
    // before the test goes on.
    window->activateWindow();
    grid->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(grid->hasFocus());
    grid->setCurrentIndex(cell(3, 0));
    // Insert opens a new row at the current position, so the grid shows 26 rows. Moving the focus
    // to RzEdit1 drops the row, because no field was set, and the file keeps 25 rows.
    QTest::keyClick(grid, Qt::Key_Insert);
    ASSERT_EQ(window->table()->State(), TDataSetState::dsInsert);
    EXPECT_EQ(grid->model()->rowCount(), 26);
    test::child<QLineEdit>(*window, "RzEdit1")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(window->table()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(grid->model()->rowCount(), 25);
    EXPECT_EQ(readBack(path, "select count(*) from StdItems"), "25");
}

TEST_F(DbGridTest, SeveralWholeRowsCanBeSelected)
{
    grid->clearSelection();
    grid->selectionModel()->select(cell(4, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(cell(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // SelectedRows returns ids in ascending order whatever order the rows were selected in.
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int32_t>{1, 4})); // right after an open, row n has id n
    // Ids stay with their rows: a row inserted in front and posted does not
    // shift them, and gets a new id of its own.
    grid->setCurrentIndex(cell(0, 0));
    window->table()->Insert();
    window->table()->FieldByName("Idx")->setAsInteger(900);
    window->table()->Post();
    grid->clearSelection();
    grid->selectionModel()->select(cell(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(cell(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The 25 rows from the open have ids 0 to 24, so the new row at position 0 gets 25. Position 5
    // now holds the row whose id is 4.
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int32_t>{4, 25}));
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(grid->alternatingRowColors());
}

TEST_F(DbGridTest, ThePopupMenuFollowsFilterTableAndSelection)
{
    grid->clearSelection();
    // With no selection on the unfiltered items page, renumbering is shown and clearing filters is
    // allowed, while the actions that need a selection are off.
    window->prepareRowMenu();
    EXPECT_TRUE(test::child<QAction>(*window, "N2")->isVisible());
    EXPECT_TRUE(test::child<QAction>(*window, "N5")->isEnabled());
    EXPECT_FALSE(test::child<QAction>(*window, "N1")->isEnabled());
    EXPECT_FALSE(test::child<QAction>(*window, "N4")->isEnabled());

    window->table()->setFilter("Stdmode=5");
    ASSERT_GT(grid->model()->rowCount(), 0);
    // A Ctrl-click on the filtered grid selects one row, so the selection actions turn on, and
    // renumbering is hidden while a filter is set.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, grid->visualRect(cell(0, 0)).center());
    window->prepareRowMenu();
    EXPECT_FALSE(test::child<QAction>(*window, "N2")->isVisible());
    EXPECT_FALSE(test::child<QAction>(*window, "N5")->isEnabled());
    EXPECT_TRUE(test::child<QAction>(*window, "N1")->isEnabled());
    EXPECT_TRUE(test::child<QAction>(*window, "N4")->isEnabled());

    choosePage(*window, 1);
    window->prepareRowMenu();
    EXPECT_FALSE(test::child<QAction>(*window, "N2")->isVisible()) << "renumbering is for items only";
    EXPECT_TRUE(test::child<QAction>(*window, "N5")->isEnabled());

    // Separators are recorded as "-", so the order of the whole menu, separators included, is
    // checked.
    const QStringList captions = [&] {
        QStringList out;
        for (const QAction *a : test::child<QMenu>(*window, "pm1")->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("复制选择行数据到剪贴板"), QStringLiteral("-"),
                                     QStringLiteral("删除选择行数据"), QStringLiteral("清空所有数据"), QStringLiteral("-"),
                                     QStringLiteral("所有物品重新排序"), QStringLiteral("-"),
                                     QStringLiteral("批量修改"), QStringLiteral("-"),
                                     QStringLiteral("清除所有筛选和查找")}));
}

TEST_F(DbGridTest, ACellClickOnTheSkillsPageFillsThePowerTestAndFailuresChangeNothing)
{
    // On the items page the call fills nothing.
    window->showCurrentSkill(); // items page: nothing
    EXPECT_EQ(test::child<QLineEdit>(*window, "EditMagicName")->text(), QString());

    choosePage(*window, 2);
    window->table()->setRecNo(2);
    window->showCurrentSkill();
    EXPECT_EQ(test::child<QLineEdit>(*window, "EditMagicName")->text(), QStringLiteral("治愈术"));
    EXPECT_EQ(test::child<QSpinBox>(*window, "EditPower")->value(), 50);
    EXPECT_EQ(test::child<QSpinBox>(*window, "EditMaxPower")->value(), 120);
    EXPECT_EQ(test::child<QSpinBox>(*window, "EditDefPower")->value(), 10);
    EXPECT_EQ(test::child<QSpinBox>(*window, "EditDefMaxPower")->value(), 30);

    // After Close, the field reads fail before any box is changed, so every input keeps the last
    // skill's values.
    window->table()->Close(); // fields are gone: every read fails before any write
    window->showCurrentSkill();
    EXPECT_EQ(test::child<QLineEdit>(*window, "EditMagicName")->text(), QStringLiteral("治愈术"));
    EXPECT_EQ(test::child<QSpinBox>(*window, "EditMaxPower")->value(), 120);
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << "the handler swallows its errors";
}

TEST_F(DbGridTest, NumbersAreRightAlignedAndTextsAreNot)
{
    // The alignment comes from the model's TextAlignmentRole for row 0 of each column.
    const auto alignment = [&](int column) {
        return grid->model()->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    EXPECT_TRUE(alignment(4) & Qt::AlignRight) << "Weight";
    EXPECT_TRUE(alignment(0) & Qt::AlignRight) << "Idx";
    EXPECT_FALSE(alignment(1) & Qt::AlignRight) << "Name";
}

TEST_F(DbGridTest, ABlobCellShowsHexAndTypedHexWritesThoseBytes)
{
    const QString path = makeDatabase(scratch, QStringLiteral("blob.db"),
                                      QStringLiteral("CREATE TABLE StdItems (Idx INTEGER, Data BLOB);"
                                                     "INSERT INTO StdItems VALUES (1, x'00FF41C8');"
                                                     "INSERT INTO StdItems VALUES (2, x'10');"));
    // The window the fixture opened is deleted first, so that only the window for blob.db remains.
    delete window.data();
    openWindow(path);
    grid = window->grid();
    test::GridDriver driver(grid);
    // The blob shows as uppercase hex with two digits per byte.
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("00FF41C8"));

    driver.clickCell(1, 1);
    // The typed digits may use either case and contain spaces, and they are stored as a blob. Up
    // leaves the row, which posts it.
    driver.type(QStringLiteral("0a 1B"));
    driver.press(Qt::Key_Up);
    EXPECT_TRUE(dialogs.messagesAsked().empty());
    EXPECT_EQ(readBack(path, "select typeof(Data) || ' ' || quote(Data) from StdItems where Idx=2"), "blob X'0A1B'");

    driver.clickCell(1, 1);
    // Letters that are not hex are refused with one message, and the stored bytes stay as they
    // were. Escape then drops the edit, and row 1 is untouched.
    driver.type(QStringLiteral("xyz"));
    driver.press(Qt::Key_Up);
    ASSERT_EQ(dialogs.messagesAsked().size(), 1u) << "digits that are no hex are refused";
    EXPECT_EQ(readBack(path, "select quote(Data) from StdItems where Idx=2"), "X'0A1B'");
    driver.press(Qt::Key_Escape);
    EXPECT_EQ(readBack(path, "select quote(Data) from StdItems where Idx=1"), "X'00FF41C8'");
}

// Past 64 bytes a blob cell shows its length instead of its digits; its
// editor still holds every digit, and digits typed there write the bytes.
TEST_F(DbGridTest, ALongBlobCellShowsItsLengthAndEditsAsHex)
{
    const QString path = makeDatabase(scratch, QStringLiteral("long.db"),
                                      QStringLiteral("CREATE TABLE StdItems (Idx INTEGER, Data BLOB, Name TEXT);"
                                                     "INSERT INTO StdItems VALUES (1, zeroblob(64), 'a');"
                                                     "INSERT INTO StdItems VALUES (2, zeroblob(65), 'b');"
                                                     "INSERT INTO StdItems VALUES (3, NULL, 'c');"));
    delete window.data();
    openWindow(path);
    grid = window->grid();
    const auto *delegate = qobject_cast<const GridDelegate *>(grid->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const auto shown = [&](int row, int column) { return delegate->shownText(grid->model()->index(row, column)); };
    // A 64-byte blob still shows all of its 128 digits. A 65-byte one shows its length instead,
    // and a NULL shows as empty text.
    EXPECT_EQ(shown(0, 1), QString(128, QLatin1Char('0')));
    EXPECT_EQ(shown(1, 1), QStringLiteral("<65 字节>"));
    EXPECT_EQ(shown(2, 1), QString());
    EXPECT_EQ(shown(1, 0), QStringLiteral("2"));

    test::GridDriver driver(grid);
    driver.clickCell(1, 1);
    driver.press(Qt::Key_F2);
    const auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("InplaceEditor"));
    ASSERT_NE(editor, nullptr);
    // F2 opens the editor with every digit, 130 for 65 bytes. End followed by "ee" adds one byte,
    // so the blob grows to 66 bytes with 00 EE at offsets 65 and 66.
    EXPECT_EQ(editor->text(), QString(130, QLatin1Char('0')));
    driver.press(Qt::Key_End);
    driver.type(QStringLiteral("ee"));
    driver.press(Qt::Key_Up);
    EXPECT_TRUE(dialogs.messagesAsked().empty());
    EXPECT_EQ(readBack(path, "select typeof(Data) || ' ' || length(Data) || ' ' || hex(substr(Data, 65)) from StdItems "
                             "where Idx=2"),
              "blob 66 00EE");
    EXPECT_EQ(shown(1, 1), QStringLiteral("<66 字节>"));
}

TEST_F(DbGridTest, TheNavigatorHasTenButtonsWithTheirHintsAndMovesTheGrid)
{
    // The hints are listed in the order of the NavigateButton values 0 to 9.
    const char16_t *hints[] = {u"到首记录", u"上一记录", u"下一记录", u"到尾记录", u"增加数据",
                               u"删除数据", u"修改数据", u"保存修改", u"取消修改", u"刷新数据"};
    for (int i = 0; i < kNavigateButtons; ++i)
        EXPECT_EQ(window->navigator()->button(NavigateButton(i))->toolTip(), QString::fromUtf16(hints[i])) << i;

    // Last reaches row 24 of 25 and turns off Next. Post is on only while the table is in edit.
    // Cancel ends the edit, and First returns to row 0 and turns off Prior.
    window->navigator()->BtnClick(NavigateButton::Last);
    EXPECT_EQ(grid->currentIndex().row(), 24);
    EXPECT_FALSE(window->navigator()->button(NavigateButton::Next)->isEnabled());
    EXPECT_TRUE(window->navigator()->button(NavigateButton::First)->isEnabled());
    EXPECT_FALSE(window->navigator()->button(NavigateButton::Post)->isEnabled());
    window->navigator()->BtnClick(NavigateButton::Edit);
    EXPECT_TRUE(window->navigator()->button(NavigateButton::Post)->isEnabled());
    EXPECT_TRUE(window->navigator()->button(NavigateButton::Cancel)->isEnabled());
    window->navigator()->BtnClick(NavigateButton::Cancel);
    window->navigator()->BtnClick(NavigateButton::First);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_FALSE(window->navigator()->button(NavigateButton::Prior)->isEnabled());
}

} // namespace
} // namespace torvik::dbwindow::testing
