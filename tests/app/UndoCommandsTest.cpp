// Undo, redo and the bulk change, driven as a game master does: keys and
// clicks on the shown main window and its database window, the file read
// back through another connection (rowids, typeof and quote of every column).

#include "app/MainUnit.h"
#include "dataset/SqliteTable.h"
#include "dataset/WriteHistory.h"
#include "dbwindow/DBCUnitWin.h"
#include "dbwindow/DbGrid.h"
#include "exchange/LinesEdit.h"
#include "tests/dbwindow/WindowDriving.h"
#include "tests/support/FileImage.h"
#include "tests/support/GridDriver.h"
#include "tests/support/NamedChild.h"
#include "tests/support/ScriptedModalUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TypeText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

namespace torvik::app {
namespace {

using dbwindow::TFrmDBMain;
using ui::MessageIcon;
using ui::MessageResult;

// Storage classes the columns do not declare are kept as they are: a text in
// an integer column, an integral real, a NULL. Prices stay below 5000.
const char *kItems = "CREATE TABLE StdItems (Idx INTEGER, Name CHAR(14), Price INTEGER CHECK (Price < 5000), Weight REAL);"
                     "INSERT INTO StdItems VALUES (10, 'sword', 100, 1.5);"
                     "INSERT INTO StdItems VALUES (11, 'axe', 200, NULL);"
                     "INSERT INTO StdItems VALUES (12, 'bow', 300, 2.0);"
                     "INSERT INTO StdItems VALUES (13, 'staff', 2600, -0.25);"
                     "INSERT INTO StdItems VALUES ('x14', 'ring', 500, 7);"
                     "INSERT INTO StdItems VALUES (15, NULL, 600, 1e10);";

// Index of Name in StdItems (Idx 0, Name 1, Price 2, Weight 3); editName and the cell editor case
// use it.
constexpr int kNameColumn = 1;

// Each test gets a new file made by kItems plus moreRows, a shown and active main window, and one
// database window with its grid focused. Members are public so that UndoCase::write and
// UndoBoundTest, which work the fixture from outside its methods, can reach them.
class UndoCommandsTest : public ::testing::Test {
public: // the cases' writes work the fixture too
    // Declared before the form, so it is built before the form and destroyed after it.
    test::ScriptedModalUi dialogs;
    test::ScratchDir scratch;
    TMainForm form;
    QString path;
    TFrmDBMain *window = nullptr;

    // More rows for a case, written before the window opens.
    virtual std::string moreRows() const { return {}; }

    // The rows are written before openDatabaseWindow so the window reads all of them. moreRows is
    // a virtual call; in SetUp the object is fully built, so the override in UndoBoundTest is the
    // one called.
    void SetUp() override
    {
        path = scratch.path(QStringLiteral("items.db"));
        test::execOnFile(path, kItems);
        if (const std::string more = moreRows(); !more.empty())
            test::execOnFile(path, more);
        form.show();
        // Keys are sent to the focus widget, which needs the form to be the active window; the
        // wait asserts it.
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.openDatabaseWindow(path);
        window = form.activeDatabaseWindow();
        ASSERT_NE(window, nullptr);
        // With the grid focused, Ctrl+Z and Ctrl+Y reach the main window's commands and not a cell
        // editor.
        window->grid()->setFocus();
    }

    // Back to the grid after a popup menu or a box took the focus away.
    void focusGrid()
    {
        // The closed menu's or dialog's own activation is still queued.
        QApplication::processEvents();
        // Both calls are made and then awaited, and the last assert makes sure keys sent next land
        // on the grid.
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        window->grid()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), window->grid());
    }

    // The file's StdItems as stored, compared with imageDifferences, which returns "" when two
    // images match.
    test::TableImage image() const { return test::tableImage(path, "StdItems"); }
    test::GridDriver grid() const { return test::GridDriver(window->grid()); }

    // The keys reach whatever has the focus, as the user's do.
    static void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // An ASSERT in a void function leaves only this function on failure; the test goes on and
        // fails at its next check.
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        // Processing events lets the work the key started finish before the caller checks the
        // file.
        QApplication::processEvents();
    }
    void undoKey() { pressOnFocus(Qt::Key_Z, Qt::ControlModifier); }

    void selectRows(std::initializer_list<int> rows)
    {
        // Ctrl+click on column 0 adds each row to the selection. Grid rows start at 0 while this
        // file's rowids start at 1: selectRows({0, 2, 5}) selects rowids 1, 3 and 6, which
        // imageDifferences reports as rows 1, 3 and 6.
        for (const int row : rows)
            grid().clickCell(row, 0, Qt::ControlModifier);
    }

    // Types over the Name cell of the row and leaves the row downwards, which posts it.
    void editName(int row, const QString &text)
    {
        test::GridDriver driver = grid();
        // Down leaves the row, which posts it; the state back to dsBrowse confirms the post.
        ASSERT_TRUE(driver.typeOver(row, kNameColumn, text));
        driver.press(Qt::Key_Down);
        ASSERT_EQ(window->table()->State(), dataset::TDataSetState::dsBrowse);
    }

    // The bulk change's dialog, worked with keys and a click on OK. value: an
    // expression that reads only once its last character is typed.
    void replyBulkChange(const char *column, const QString &value, const QString &expectedCount)
    {
        // Captured by copy because the reply runs later, when the bulk dialog opens, after this
        // function has returned.
        dialogs.replyDialog([=](QDialog &dialog) {
            auto *columns = test::child<QComboBox>(dialog, "BulkColumn");
            columns->setFocus();
            // Typed keys pick the entry by its text; the check only needs the current text to
            // start with the column name.
            QTest::keyClicks(columns, QLatin1String(column));
            EXPECT_TRUE(columns->currentText().startsWith(QLatin1String(column))) << columns->currentText().toStdString();
            auto *field = test::child<QLineEdit>(dialog, "BulkValue");
            QPushButton *ok = test::child<QDialogButtonBox>(dialog, "BulkButtons")->button(QDialogButtonBox::Ok);
            // The value without its last character does not read yet.
            test::typeText(field, value.left(value.size() - 1));
            EXPECT_FALSE(ok->isEnabled()) << "an expression missing its operand is not offered";
            EXPECT_FALSE(test::child<QLabel>(dialog, "BulkProblem")->text().isEmpty());
            test::typeText(field, value.right(1));
            // The row count label must read the given text, such as the count of three selected
            // rows.
            EXPECT_EQ(test::child<QLabel>(dialog, "BulkRowCount")->text(), expectedCount);
            EXPECT_TRUE(ok->isEnabled()) << test::child<QLabel>(dialog, "BulkProblem")->text().toStdString();
            QTest::mouseClick(ok, Qt::LeftButton);
            // The dialog's result is handed back as the modal result the command receives.
            return dialog.result();
        });
    }

    // Opens 编辑 on the menu bar with the mouse and clicks the item.
    void chooseFromEditMenu(QAction *item)
    {
        QMenuBar *bar = form.menuBar();
        QMenu *edit = nullptr;
        // The last top-level entry whose text starts with the edit caption is taken as the menu.
        for (QAction *top : bar->actions()) {
            if (top->menu() && top->text().startsWith(QStringLiteral("编辑")))
                edit = top->menu();
        }
        ASSERT_NE(edit, nullptr);
        focusGrid();
        // Clicks the center of the menu's entry on the bar, as the user does.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(edit->menuAction()).center());
        // qWaitFor polls until the popup shows or its timeout passes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); })) << "a click on 编辑 opens its menu";
        EXPECT_TRUE(item->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->actionGeometry(item).center());
        QApplication::processEvents();
        // A menu left open by the click is closed so the next step starts with no popup.
        if (edit->isVisible())
            edit->close();
    }

    // The file as kItems and then `sql` make it, written from scratch.
    test::TableImage imageOf(const std::string &sql)
    {
        // The earlier expected file is removed so each call builds from an empty file and not onto
        // the last one.
        const QString expected = scratch.path(QStringLiteral("expected.db"));
        QFile::remove(expected);
        test::execOnFile(expected, kItems);
        test::execOnFile(expected, sql);
        return test::tableImage(expected, "StdItems");
    }

    // Returns the first message with the error icon, or an empty string; tests compare with
    // QString() to mean no error was shown.
    QString errorShown() const
    {
        for (const ui::MessageRequest &m : dialogs.messagesAsked())
            if (m.icon == MessageIcon::Error)
                return m.text;
        return {};
    }
};

// One write worked through the interface; step is the text the undo item shows after it.
struct UndoCase {
    const char *name;
    std::function<void(UndoCommandsTest &)> write;
    const char16_t *step; // as the menu names it
};
// Test listings name the case, not its bytes.
void PrintTo(const UndoCase &c, std::ostream *out)
{
    *out << c.name;
}

// Each UndoCase runs in its own fixture, on a new file.
class UndoEachWrite : public UndoCommandsTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoEachWrite, CtrlZGivesTheFileBackAndCtrlYWritesItAgain)
{
    // A new file has nothing to undo or redo, which the next two checks require.
    const test::TableImage before = image();
    EXPECT_FALSE(form.undoAction->isEnabled());
    EXPECT_FALSE(form.redoAction->isEnabled());
    GetParam().write(*this);
    const test::TableImage after = image();
    // The write must have changed the file, or undoing it would prove nothing.
    ASSERT_NE(test::imageDifferences(before, after), "");
    EXPECT_TRUE(form.undoAction->isEnabled());
    const QString step = QString::fromUtf16(GetParam().step);
    // The undo caption carries the step's name, e.g. "修改（1 行）" for one posted cell.
    EXPECT_EQ(form.undoAction->text(), QStringLiteral("撤销 %1(&U)").arg(step));

    focusGrid();
    undoKey();
    EXPECT_EQ(test::imageDifferences(before, image()), "");
    // After undo the grid shows the file's rows again, e.g. all six after a clear.
    EXPECT_EQ(window->grid()->model()->rowCount(), int(before.size())) << "the grid shows the file's rows again";
    EXPECT_EQ(QApplication::focusWidget(), window->grid()) << "the grid keeps the focus";
    EXPECT_FALSE(form.undoAction->isEnabled());
    EXPECT_TRUE(form.redoAction->isEnabled());

    pressOnFocus(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(test::imageDifferences(after, image()), "");
    EXPECT_EQ(window->grid()->model()->rowCount(), int(after.size()));
    // Undo again, then redo with Ctrl+Shift+Z.
    pressOnFocus(Qt::Key_Z, Qt::ControlModifier);
    pressOnFocus(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(test::imageDifferences(after, image()), "") << "Ctrl+Shift+Z redoes too";
    EXPECT_EQ(errorShown(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Writes, UndoEachWrite,
    ::testing::Values(UndoCase{"PostedCell", [](UndoCommandsTest &t) { t.editName(1, QStringLiteral("木剑")); },
                               u"修改（1 行）"},
                      UndoCase{"ThreeSelectedRowsDeleted",
                               [](UndoCommandsTest &t) {
                                   // Rows 0, 2 and 4 are rowids 1, 3 and 5; the popup opens on
                                   // grid row 2.
                                   t.selectRows({0, 2, 4});
                                   // Two replies: one for the delete question and one for the
                                   // message after it.
                                   t.dialogs.replyMessage(MessageResult::Ok);
                                   t.dialogs.replyMessage(MessageResult::Ok);
                                   ASSERT_TRUE(dbwindow::testing::chooseFromPopup(*t.window, 2,
                                                                                  test::child<QAction>(*t.window, "N4")));
                               },
                               u"删除（3 行）"},
                      UndoCase{"TableCleared",
                               [](UndoCommandsTest &t) {
                                   // Clearing takes two message replies as well, and empties all
                                   // six rows.
                                   t.dialogs.replyMessage(MessageResult::Ok);
                                   t.dialogs.replyMessage(MessageResult::Ok);
                                   ASSERT_TRUE(dbwindow::testing::chooseFromPopup(*t.window, 0,
                                                                                  test::child<QAction>(*t.window, "N5")));
                               },
                               u"清空（6 行）"}),
    [](const ::testing::TestParamInfo<UndoCase> &info) { return std::string(info.param.name); });

TEST_F(UndoCommandsTest, AnImportIsOneStepAndItsTextAreaKeepsItsOwnUndo)
{
    const test::TableImage before = image();
    dialogs.replyDialog([&](QDialog &dialog) {
        // The dialog is activated first so typed keys reach its text area.
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto *area = test::child<exchange::TLinesEdit>(dialog, "mmo1");
        area->setFocus();
        test::typeText(area, QStringLiteral("20;pike;700;3"));
        QTest::keyClick(area, Qt::Key_Return);
        test::typeText(area, QStringLiteral("21;club;800;4"));
        QTest::keyClick(area, Qt::Key_Return);
        test::typeText(area, QStringLiteral("oops"));
        // Ctrl+Z here undoes only the typed "oops": the text area has its own undo, separate from
        // the file's.
        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(area->toPlainText(), QStringLiteral("20;pike;700;3\n21;club;800;4\n"));
        EXPECT_EQ(test::imageDifferences(before, image()), "") << "the file is not touched";
        // btn2 runs the import of the two lines typed, which become rows 7 and 8.
        QTest::mouseClick(test::child<QPushButton>(dialog, "btn2"), Qt::LeftButton);
        return dialog.result();
    });
    form.importAction->trigger();
    ASSERT_TRUE(dialogs.allRepliesUsed());
    const test::TableImage imported = image();
    ASSERT_EQ(test::imageDifferences(before, imported), "row 7 is new\nrow 8 is new\n");

    focusGrid();
    // One undo removes both imported rows: the import is a single step.
    undoKey();
    EXPECT_EQ(test::imageDifferences(before, image()), "");
    pressOnFocus(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(test::imageDifferences(imported, image()), "");
}

TEST_F(UndoCommandsTest, UndoOfAFieldAnotherProgramChangedSinceIsRefusedNamingTheRowByItsKey)
{
    editName(1, QStringLiteral("mace"));
    // Another connection changes Name of rowid 2, the row just edited, after the post.
    test::execOnFile(path, "UPDATE StdItems SET Name = 'other' WHERE rowid = 2");
    const test::TableImage changed = image();
    focusGrid();
    undoKey();
    EXPECT_EQ(test::imageDifferences(changed, image()), "");
    // The row is named by its Idx, 11 for rowid 2, not by its grid row.
    EXPECT_EQ(errorShown(), QStringLiteral("表 StdItems 中 Idx 为 11 的行的 名称（Name） 在撤销前已被改动，撤销未执行。"));
    // A refused undo keeps the step, so it can be tried later.
    EXPECT_TRUE(form.undoAction->isEnabled()) << "the step stays";
}

TEST_F(UndoCommandsTest, UndoKeepsWhatAnotherProgramWroteIntoTheRowsOtherFields)
{
    editName(1, QStringLiteral("mace"));
    // Other fields of rowid 2 and another row's Idx change outside the window; undo restores only
    // the Name it wrote, so the file must equal kItems plus these updates.
    const char *server = "UPDATE StdItems SET Price = 4321, Weight = CAST('w' AS BLOB) WHERE rowid = 2;"
                         "UPDATE StdItems SET Idx = NULL WHERE rowid = 3";
    test::execOnFile(path, server);
    focusGrid();
    undoKey();
    EXPECT_EQ(errorShown(), QString());
    EXPECT_EQ(test::imageDifferences(imageOf(server), image()), "");
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("已撤销：修改（1 行）"));
    // The grid reloads from the file: rowid 6's NULL Name shows as an empty cell.
    EXPECT_EQ(dbwindow::testing::shownColumn(*window, "Name"),
              (QStringList{"sword", "axe", "bow", "staff", "ring", ""}));
}

TEST_F(UndoCommandsTest, EditMenuNamesTheStepAndTheStatusBarSaysWhatWasUndoneAndRedone)
{
    EXPECT_EQ(form.undoAction->text(), QStringLiteral("撤销(&U)"));
    // Rowids 1, 3 and 6, priced 100, 300 and 600.
    selectRows({0, 2, 5});
    replyBulkChange("Price", QStringLiteral("Price*2"), QStringLiteral("将修改 3 行"));
    // Chosen from the popup on grid row 2, one of the selected rows.
    ASSERT_TRUE(dbwindow::testing::chooseFromPopup(*window, 2, test::child<QAction>(*window, "BulkChange")));
    const test::TableImage changed = image();
    EXPECT_EQ(form.undoAction->text(), QStringLiteral("撤销 批量修改 Price（3 行）(&U)"));
    EXPECT_EQ(form.redoAction->text(), QStringLiteral("重做(&R)"));

    // Undo is chosen with the mouse through the menu bar, not with a key.
    chooseFromEditMenu(form.undoAction);
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("已撤销：批量修改 Price（3 行）"));
    EXPECT_EQ(form.undoAction->text(), QStringLiteral("撤销(&U)"));
    EXPECT_EQ(form.redoAction->text(), QStringLiteral("重做 批量修改 Price（3 行）(&R)"));

    focusGrid();
    // Redo by key leaves the file as it was after the change.
    pressOnFocus(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("已重做：批量修改 Price（3 行）"));
    EXPECT_EQ(test::imageDifferences(changed, image()), "");
    EXPECT_EQ(form.undoAction->text(), QStringLiteral("撤销 批量修改 Price（3 行）(&U)"));
    EXPECT_EQ(errorShown(), QString());
}

TEST_F(UndoCommandsTest, CtrlZInAnOpenCellEditorUndoesTheTypingOnly)
{
    editName(0, QStringLiteral("dagger"));
    const test::TableImage posted = image();
    ASSERT_TRUE(form.undoAction->isEnabled());

    test::GridDriver driver = grid();
    driver.clickCell(2, kNameColumn);
    driver.press(Qt::Key_F2);
    // editor() is the cell editor the driver finds open, or null.
    QLineEdit *editor = driver.editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    // All of the text is selected and replaced by zzz; Ctrl+Z then goes to the editor, which gives
    // "bow" back.
    editor->selectAll();
    test::typeText(editor, QStringLiteral("zzz"));
    undoKey();
    ASSERT_EQ(driver.editor(), editor) << "the editor stays open";
    EXPECT_EQ(editor->text(), QStringLiteral("bow"));
    EXPECT_EQ(test::imageDifferences(posted, image()), "") << "the posted edit is not undone";
    EXPECT_TRUE(form.undoAction->isEnabled());
    // Escape cancels the edit, so nothing is posted when the test ends.
    driver.press(Qt::Key_Escape);
}

TEST_F(UndoCommandsTest, BulkChangeOfThreeSelectedRowsChangesExactlyThoseAndIsUndoneAsOneStep)
{
    const test::TableImage before = image();
    selectRows({0, 2, 5});
    replyBulkChange("Price", QStringLiteral("Price*2"), QStringLiteral("将修改 3 行"));
    ASSERT_TRUE(dbwindow::testing::chooseFromPopup(*window, 2, test::child<QAction>(*window, "BulkChange")));
    EXPECT_TRUE(dialogs.allRepliesUsed());
    EXPECT_EQ(errorShown(), QString());
    // Each selected price doubles, 100 to 200, 300 to 600 and 600 to 1200; rowid 2 keeps its 200.
    EXPECT_EQ(test::imageDifferences(before, image()), "row 1 column 2: integer 100 -> integer 200\n"
                                                         "row 3 column 2: integer 300 -> integer 600\n"
                                                         "row 6 column 2: integer 600 -> integer 1200\n");
    EXPECT_EQ(dbwindow::testing::shownColumn(*window, "Price"),
              (QStringList{"200", "200", "600", "2600", "500", "1200"}));

    focusGrid();
    undoKey();
    EXPECT_EQ(test::imageDifferences(before, image()), "");
    // One undo restores all three rows and leaves nothing to undo.
    EXPECT_FALSE(form.undoAction->isEnabled()) << "one step";
}

TEST_F(UndoCommandsTest, BulkValueARowRefusesRollsEverythingBackAndNamesTheRow)
{
    const test::TableImage before = image();
    // Rowids 2 and 4 have prices 200 and 2600; doubling gives 5200, which the CHECK Price < 5000
    // refuses, so the whole change rolls back and rowid 4 is named.
    selectRows({1, 3});
    replyBulkChange("Price", QStringLiteral("Price*2"), QStringLiteral("将修改 2 行"));
    ASSERT_TRUE(dbwindow::testing::chooseFromPopup(*window, 1, test::child<QAction>(*window, "BulkChange")));
    EXPECT_TRUE(errorShown().contains(QStringLiteral("rowid 为 4 的行不接受新值"))) << errorShown().toStdString();
    EXPECT_EQ(test::imageDifferences(before, image()), "");
    // A rolled back change records no step.
    EXPECT_FALSE(form.undoAction->isEnabled()) << "nothing to undo";
}

// The dialog as it opens: the scope, its counts and the current column.
struct BulkDialogView {
    // Values read from the dialog when it opens, checked after the command has run.
    QString column;
    QString selected;
    QString shown;
    bool selectedChosen = false;
    bool okEnabled = false;
};

TEST_F(UndoCommandsTest, BulkChangeOpensOnTheCurrentColumnWithTheSelectionAndWritesTheScopeChosen)
{
    const test::TableImage before = image();
    selectRows({1});
    // Ctrl+click on grid row 3 adds rowid 4 and makes Weight the current column.
    grid().clickCell(3, 3, Qt::ControlModifier); // the second selected row, on Weight
    BulkDialogView opened;
    dialogs.replyDialog([&](QDialog &dialog) {
        opened.column = test::child<QComboBox>(dialog, "BulkColumn")->currentText();
        auto *selected = test::child<QRadioButton>(dialog, "BulkScopeSelected");
        auto *shown = test::child<QRadioButton>(dialog, "BulkScopeShown");
        opened.selected = selected->text();
        opened.shown = shown->text();
        opened.selectedChosen = selected->isChecked();
        QPushButton *ok = test::child<QDialogButtonBox>(dialog, "BulkButtons")->button(QDialogButtonBox::Ok);
        opened.okEnabled = ok->isEnabled();
        // Weight*2 on the two selected rows gives a count of 2.
        test::typeText(test::child<QLineEdit>(dialog, "BulkValue"), QStringLiteral("Weight*2"));
        EXPECT_EQ(test::child<QLabel>(dialog, "BulkRowCount")->text(), QStringLiteral("将修改 2 行"));
        // Switching the scope to all shown rows updates the count to all six.
        QTest::mouseClick(shown, Qt::LeftButton);
        EXPECT_TRUE(shown->isChecked());
        EXPECT_EQ(test::child<QLabel>(dialog, "BulkRowCount")->text(), QStringLiteral("将修改 6 行"));
        const QString preview = test::child<QLabel>(dialog, "BulkPreview")->text();
        // The preview shows a worked row, 1.5 to 3.0, and the NULL weight staying NULL.
        EXPECT_TRUE(preview.contains(QStringLiteral("1.5 → 3.0"))) << preview.toStdString();
        EXPECT_TRUE(preview.contains(QStringLiteral("空 → 空"))) << preview.toStdString();
        QTest::mouseClick(ok, Qt::LeftButton);
        return dialog.result();
    });
    ASSERT_TRUE(dbwindow::testing::chooseFromPopup(*window, 3, test::child<QAction>(*window, "BulkChange")));
    EXPECT_TRUE(dialogs.allRepliesUsed());
    EXPECT_EQ(errorShown(), QString());
    EXPECT_TRUE(opened.column.startsWith(QStringLiteral("Weight"))) << opened.column.toStdString();
    EXPECT_EQ(opened.selected, QStringLiteral("选中的 2 行"));
    EXPECT_EQ(opened.shown, QStringLiteral("显示的全部 6 行"));
    EXPECT_TRUE(opened.selectedChosen) << "the selection is the default";
    EXPECT_TRUE(opened.okEnabled) << "an empty value is asked about on OK";
    // Every row, the NULL one kept as it is.
    EXPECT_EQ(test::imageDifferences(before, image()), "row 1 column 3: real 1.5 -> real 3.0\n"
                                                         "row 3 column 3: real 2.0 -> real 4.0\n"
                                                         "row 4 column 3: real -0.25 -> real -0.5\n"
                                                         "row 5 column 3: real 7.0 -> real 14.0\n"
                                                         "row 6 column 3: real 10000000000.0 -> real 20000000000.0\n");
    // Five rows changed; rowid 2's NULL weight made the result NULL, so its value stays.
    EXPECT_EQ(form.statusBar()->currentMessage(),
              QStringLiteral("批量修改：已修改 5 行；1 行参与计算的列为空值，保持原值"));
    focusGrid();
    undoKey();
    EXPECT_EQ(test::imageDifferences(before, image()), "");
}

TEST_F(UndoCommandsTest, AnEmptyBulkValueIsAskedAboutBeforeItSetsNull)
{
    const test::TableImage before = image();
    // The dialog opens twice: first answered No, then Yes.
    for (const MessageResult answer : {MessageResult::No, MessageResult::Yes}) {
        dialogs.replyDialog([&](QDialog &dialog) {
            auto *columns = test::child<QComboBox>(dialog, "BulkColumn");
            columns->setFocus();
            QTest::keyClicks(columns, QLatin1String("Name"));
            QPushButton *ok = test::child<QDialogButtonBox>(dialog, "BulkButtons")->button(QDialogButtonBox::Ok);
            EXPECT_TRUE(ok->isEnabled()) << "an empty value is asked about, not refused";
            // The reply is queued inside the dialog, before OK, because the question comes when OK
            // is clicked.
            dialogs.replyMessage(answer);
            QTest::mouseClick(ok, Qt::LeftButton);
            // After No the dialog stays open and Cancel closes it without writing.
            if (answer == MessageResult::No) {
                EXPECT_TRUE(dialog.isVisible()) << "No keeps the dialog open";
                QTest::mouseClick(test::child<QDialogButtonBox>(dialog, "BulkButtons")->button(QDialogButtonBox::Cancel),
                                  Qt::LeftButton);
            }
            return dialog.result();
        });
        // With no selection made, the popup's row 2 (rowid 3, bow) is the single row changed.
        ASSERT_TRUE(dbwindow::testing::chooseFromPopup(*window, 2, test::child<QAction>(*window, "BulkChange")));
        ASSERT_TRUE(dialogs.allRepliesUsed());
        const std::vector<ui::MessageRequest> asked = dialogs.messagesAsked();
        ASSERT_FALSE(asked.empty());
        // back() is the question of the current pass.
        EXPECT_EQ(asked.back().text, QStringLiteral("将 1 行的 Name 设为空值（NULL）？"));
        focusGrid();
    }
    // Only the Yes pass wrote: bow becomes NULL.
    EXPECT_EQ(test::imageDifferences(before, image()), "row 3 column 1: text 'bow' -> null NULL\n");
}

TEST_F(UndoCommandsTest, ABulkValueARowCannotHoldIsRefusedInThePreviewOrAtOkNamingRowAndValue)
{
    const test::TableImage before = image();
    // Price/0 refuses in the preview: OK is not offered.
    dialogs.replyDialog([&](QDialog &dialog) {
        auto *columns = test::child<QComboBox>(dialog, "BulkColumn");
        columns->setFocus();
        QTest::keyClicks(columns, QLatin1String("Weight"));
        // The preview's first row has Price 100, and 100/0 fails there, so OK stays disabled.
        test::typeText(test::child<QLineEdit>(dialog, "BulkValue"), QStringLiteral("Price/0"));
        EXPECT_FALSE(test::child<QDialogButtonBox>(dialog, "BulkButtons")->button(QDialogButtonBox::Ok)->isEnabled());
        const QString problem = test::child<QLabel>(dialog, "BulkProblem")->text();
        EXPECT_TRUE(problem.contains(QStringLiteral("rowid 为 1 的行不接受新值：除数为 0（Price=100）")))
            << problem.toStdString();
        // Rejected, so this dialog writes nothing.
        dialog.reject();
        return dialog.result();
    });
    ASSERT_TRUE(dbwindow::testing::chooseFromPopup(*window, 0, test::child<QAction>(*window, "BulkChange")));
    focusGrid();
    // The sixth row, past the preview, cannot hold 10^16 exactly in an integer column.
    dialogs.replyDialog([&](QDialog &dialog) {
        auto *columns = test::child<QComboBox>(dialog, "BulkColumn");
        columns->setFocus();
        QTest::keyClicks(columns, QLatin1String("Idx"));
        // Weight * 1000000 for rowid 6 is 1e10 * 1e6 = 1e16, above 2^53 (about 9.0e15), so an
        // integer column cannot hold it exactly.
        test::typeText(test::child<QLineEdit>(dialog, "BulkValue"), QStringLiteral("Weight * 1000000"));
        // With all six rows in scope, the preview does not reach rowid 6, so OK is offered and the
        // refusal comes at OK.
        QTest::mouseClick(test::child<QRadioButton>(dialog, "BulkScopeShown"), Qt::LeftButton);
        QPushButton *ok = test::child<QDialogButtonBox>(dialog, "BulkButtons")->button(QDialogButtonBox::Ok);
        EXPECT_TRUE(ok->isEnabled()) << test::child<QLabel>(dialog, "BulkProblem")->text().toStdString();
        QTest::mouseClick(ok, Qt::LeftButton);
        return dialog.result();
    });
    ASSERT_TRUE(dbwindow::testing::chooseFromPopup(*window, 0, test::child<QAction>(*window, "BulkChange")));
    const QString error = errorShown();
    EXPECT_TRUE(error.contains(QStringLiteral("rowid 为 6 的行不接受新值")) &&
                error.contains(QStringLiteral("超出整数列可精确保存的范围")) &&
                error.contains(QStringLiteral("Weight=10000000000")))
        << error.toStdString();
    // The refusal at OK writes nothing and records no step.
    EXPECT_EQ(test::imageDifferences(before, image()), "");
    EXPECT_FALSE(form.undoAction->isEnabled()) << "nothing to undo";
}

TEST_F(UndoCommandsTest, EncryptingOrDecryptingTheFileEndsTheHistory)
{
    editName(0, QStringLiteral("a"));
    ASSERT_TRUE(form.undoAction->isEnabled());
    // Encrypting drops the undo history, so the earlier edit can no longer be undone.
    dialogs.replyNewPassword(QStringLiteral("secret"));
    form.encryptAction->trigger();
    EXPECT_FALSE(form.undoAction->isEnabled());
    focusGrid();
    editName(1, QStringLiteral("b"));
    ASSERT_TRUE(form.undoAction->isEnabled());
    // Decrypting asks one message, answered Ok, and also drops the history.
    dialogs.replyMessage(MessageResult::Ok);
    form.decryptAction->trigger();
    EXPECT_FALSE(form.undoAction->isEnabled());
    EXPECT_FALSE(form.redoAction->isEnabled());
    EXPECT_EQ(errorShown(), QString());
}

TEST_F(UndoCommandsTest, DroppedStepsAreToldOnceInTheStatusBar)
{
    // Only two steps are kept, so the third edit drops the oldest.
    window->database()->WriteHistory()->setLimits(2, dataset::TWriteHistory::kDefaultMaxBytes);
    editName(0, QStringLiteral("a"));
    editName(1, QStringLiteral("b"));
    EXPECT_EQ(form.statusBar()->currentMessage(), QString());
    editName(2, QStringLiteral("c"));
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("最早的 1 步操作已无法撤销（撤销记录已满）"));
    // The message is cleared so that the next drop has to show it again.
    form.statusBar()->clearMessage();
    editName(3, QStringLiteral("d"));
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("最早的 1 步操作已无法撤销（撤销记录已满）"))
        << "each drop is told";
}

// Two hundred more items, so that a clear needs more room than a posted cell.
class UndoBoundTest : public UndoCommandsTest, public ::testing::WithParamInterface<MessageResult> {
public:
    // Two hundred rows with Idx 100 to 299 and Price 0 to 199, under the CHECK, written in one
    // transaction.
    std::string moreRows() const override
    {
        std::string sql = "BEGIN;";
        for (int i = 0; i < 200; ++i)
            sql += "INSERT INTO StdItems VALUES (" + std::to_string(100 + i) + ", 'item" + std::to_string(i) + "', " +
                   std::to_string(i) + ", 0.5);";
        return sql + "COMMIT;";
    }
};

TEST_P(UndoBoundTest, AClearTooLargeToUndoIsAskedAboutFirstAndTheEarlierStepStays)
{
    const MessageResult answer = GetParam();
    // The edit is made before the limits shrink, so this small step is already kept.
    editName(1, QStringLiteral("mace"));
    // Room for the posted cell, not for two hundred whole rows.
    window->database()->WriteHistory()->setLimits(100, 2000);
    ASSERT_TRUE(form.undoAction->isEnabled());
    const test::TableImage before = image();

    // The replies in the order the clear asks: confirm, too large, then success only when going
    // on.
    dialogs.replyMessage(MessageResult::Ok); // 确定清空表？
    dialogs.replyMessage(answer);            // too large to undo: go on?
    if (answer == MessageResult::Yes)
        dialogs.replyMessage(MessageResult::Ok); // 清空表成功！
    focusGrid();
    ASSERT_TRUE(dbwindow::testing::chooseFromPopup(*window, 0, test::child<QAction>(*window, "N5")));
    ASSERT_TRUE(dialogs.allRepliesUsed());
    ASSERT_GE(dialogs.messagesAsked().size(), 2u);
    // The second message is the too-large question; 206 rows are the six from kItems plus the two
    // hundred.
    const QString question = dialogs.messagesAsked()[1].text;
    EXPECT_TRUE(question.contains(QStringLiteral("「清空」将改动 206 行")) && question.contains(QStringLiteral("数据过大")) &&
                question.contains(QStringLiteral("无法撤销")) && question.contains(QStringLiteral("是否继续")))
        << question.toStdString();
    // Either answer keeps the earlier step in the history.
    EXPECT_EQ(form.undoAction->text(), QStringLiteral("撤销 修改（1 行）(&U)")) << "the earlier step stays";

    if (answer == MessageResult::No) {
        EXPECT_EQ(test::imageDifferences(before, image()), "") << "declined: nothing written";
        focusGrid();
        // Declined: undoing the edit gives back the file as kItems and the extra rows made it.
        undoKey();
        EXPECT_EQ(test::imageDifferences(imageOf(moreRows()), image()), "");
        return;
    }
    // Going on clears every row and records no step.
    EXPECT_EQ(image().size(), 0u);
    EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("「清空」的数据过大，未记入撤销记录，无法撤销"));
    // The earlier step's row is gone with the rest: its undo is refused.
    focusGrid();
    undoKey();
    // The earlier step's row, rowid 2, is gone, so its undo is refused and the file stays empty.
    EXPECT_EQ(errorShown(), QStringLiteral("表 StdItems 中 rowid 为 2 的行在撤销前已被删除，撤销未执行。"));
    EXPECT_EQ(image().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, UndoBoundTest, ::testing::Values(MessageResult::Yes, MessageResult::No),
                         [](const ::testing::TestParamInfo<MessageResult> &info) {
                             // Names the two instances by the answer given.
                             return info.param == MessageResult::Yes ? std::string("GoOn") : std::string("Decline");
                         });

} // namespace
} // namespace torvik::app
