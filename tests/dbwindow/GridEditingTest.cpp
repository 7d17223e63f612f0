// The grid as a game master drives it: clicks and keys on the shown grid, its
// cell editor and the navigator, then the file read back through a connection
// of its own. Whatever way a new row comes in, it is a new row; whatever is
// typed lands in the row it was typed into, or stays in the editor when it is
// refused.

#include "tests/dbwindow/DbWindowTestSupport.h"

#include "dataset/DatasetTableModel.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/DbGrid.h"
#include "dbwindow/DbNavigator.h"
#include "tests/support/GridDriver.h"
#include "text/Gbk.h"
#include "tests/support/NamedChild.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

#include <map>
#include <optional>

namespace torvik::dbwindow::testing {
namespace {

using dataset::TDataSetState;

// Each test opens a scratch copy of a fixture database in the window and snapshots its StdItems
// rows by rowid before the window touches them. It then drives the grid with a GridDriver and
// compares a fresh read of the file with that snapshot. A test records the changes it expects by
// editing `before`, so newRowsAndCheckTheRest both checks those rows and returns the ones that are
// new. Questions and messages go to the scripted `dialogs` seam, except in one test that shows
// real message boxes closed by Enter. Parameterised suites repeat one check over every way of
// adding a row and every key that leaves a row.
constexpr int kNameColumn = 1;
// A column index serves both the grid and the value vectors from tableRows, because those vectors
// start at the table's first column rather than at rowid. The tests also take grid row r as rowid
// r + 1, so grid row 3 is rowid 4.
constexpr int kWeightColumn = 4;

// Every row of a table by rowid, each value as its stored bytes.
std::map<int64_t, std::vector<std::string>> tableRows(const QString &path, const char *table)
{
    // A read-only connection of its own sees only what the window has committed to the file, not
    // what it still holds in memory.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    const std::string sql = std::string("select rowid, * from ") + table;
    std::map<int64_t, std::vector<std::string>> rows;
    // If the prepare fails, the map comes back empty.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> values;
            // Column 0 is the rowid, so the loop starts at 1 and values[0] is the table's first
            // column.
            for (int c = 1; c < sqlite3_column_count(st); ++c) {
                // Each value is read as a blob, so an integer comes back as its text (7 becomes
                // "7") and text keeps its stored bytes, which is why names are compared in their
                // GBK form; SQL NULL becomes "<null>".
                const auto *bytes = static_cast<const char *>(sqlite3_column_blob(st, c));
                values.push_back(sqlite3_column_type(st, c) == SQLITE_NULL
                                     ? "<null>"
                                     : std::string(bytes ? bytes : "", size_t(sqlite3_column_bytes(st, c))));
            }
            // The map is ordered by rowid, so rows added later come out in ascending rowid order,
            // which the paste test relies on when it checks added[0] and added[1].
            rows[sqlite3_column_int64(st, 0)] = values;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

class GridEditingTest : public DbWindowTest {
protected:
    QString path;
    TDbGrid *grid = nullptr;
    std::optional<test::GridDriver> driver;
    // Snapshot of the file before the window opened, keyed by rowid and then by column; tests
    // overwrite the entries they expect to change.
    std::map<int64_t, std::vector<std::string>> before;

    // The snapshot is taken before openWindow so that it holds the untouched file; the events
    // processed at the end let activation and focus take effect before the first click.
    void SetUp() override
    {
        path = scratch.copyFixture(QStringLiteral("game-plain.db"));
        before = tableRows(path, "StdItems");
        openWindow(path);
        grid = window->grid();
        driver.emplace(grid);
        window->activateWindow();
        grid->setFocus();
        QApplication::processEvents();
    }

    QLineEdit *editor() const { return driver->editor(); }
    void clickCell(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        driver->clickCell(row, column, modifiers);
    }
    void clickIndicator(int row) { driver->clickIndicator(row); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { driver->press(key, modifiers); }
    void type(const QString &text) { driver->type(text); }
    // Events are processed after the click so that what the button starts is handled before the
    // test goes on.
    void clickNavigator(NavigateButton which)
    {
        QTest::mouseClick(window->navigator()->button(which), Qt::LeftButton);
        QApplication::processEvents();
    }

    // The grid's view row, checked against the dataset's ActiveViewRow to show that both sit on
    // the same record.
    int currentRow() const { return grid->currentIndex().row(); }
    // Joins every message text asked so far, one per line, for failure output.
    std::string messages() const
    {
        std::string out;
        for (const auto &m : dialogs.messagesAsked())
            out += m.text.toStdString() + "\n";
        return out;
    }

    // The rows that are new in the file; every other row must be as it was.
    std::vector<std::vector<std::string>> newRowsAndCheckTheRest()
    {
        std::vector<std::vector<std::string>> added;
        const auto after = tableRows(path, "StdItems");
        for (const auto &[rowid, values] : before) {
            const auto it = after.find(rowid);
            EXPECT_TRUE(it != after.end()) << "row " << rowid << " is gone";
            if (it != after.end()) {
                EXPECT_EQ(it->second, values) << "row " << rowid << " changed";
            }
        }
        for (const auto &[rowid, values] : after)
            if (!before.count(rowid))
                added.push_back(values);
        return added;
    }
};

// The five ways a row is added; each runs as its own instance of NewRowTest.
enum class NewRowWay { InsertKey, NavigatorPlus, ClickTheStarRow, InsertThenUp, DownOnTheLastRow };

class NewRowTest : public GridEditingTest, public ::testing::WithParamInterface<NewRowWay> {};

// The fixture shows 25 rows, so one new row makes 26 whichever way it came in; each way ends with
// a step that leaves the new row, so the row is posted.
TEST_P(NewRowTest, GivesExactlyOneNewRowWithTheTypedNameAndLeavesEveryOtherRowAsItWas)
{
    const QString name = QStringLiteral("新物品");
    switch (GetParam()) {
    case NewRowWay::InsertKey:
        clickCell(2, kNameColumn);
        press(Qt::Key_Insert);
        type(name);
        press(Qt::Key_Down);
        break;
    case NewRowWay::NavigatorPlus:
        clickCell(2, kNameColumn);
        clickNavigator(NavigateButton::Insert);
        type(name);
        press(Qt::Key_Down);
        break;
    case NewRowWay::ClickTheStarRow:
        clickCell(2, kNameColumn);
        press(Qt::Key_Insert);
        // After Insert at row 2 the blank row is current at index 2, so this click lands on it;
        // the later click on row 5 leaves it.
        clickCell(2, kNameColumn); // the "*" row
        type(name);
        clickCell(5, kNameColumn);
        break;
    case NewRowWay::InsertThenUp:
        clickCell(2, kNameColumn);
        press(Qt::Key_Insert);
        type(name);
        press(Qt::Key_Up);
        break;
    case NewRowWay::DownOnTheLastRow:
        // Row 24 is the last of the 25 rows, so Down from it appends a row at index 25, making 26.
        clickCell(24, kNameColumn);
        press(Qt::Key_Down);
        EXPECT_EQ(grid->model()->rowCount(), 26);
        EXPECT_EQ(currentRow(), 25);
        type(name);
        press(Qt::Key_Up);
        break;
    }
    EXPECT_EQ(window->table()->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << messages();
    const auto added = newRowsAndCheckTheRest();
    ASSERT_EQ(added.size(), 1u);
    // Stored names are GBK bytes, so the typed text is converted before comparing.
    EXPECT_EQ(added[0][kNameColumn], text::toGbk(name));
    EXPECT_EQ(grid->model()->rowCount(), 26);
    // The grid and the dataset are on the same row.
    EXPECT_EQ(currentRow(), window->table()->ActiveViewRow());
}

INSTANTIATE_TEST_SUITE_P(EveryWayIn, NewRowTest,
                         ::testing::Values(NewRowWay::InsertKey, NewRowWay::NavigatorPlus, NewRowWay::ClickTheStarRow,
                                           NewRowWay::InsertThenUp, NewRowWay::DownOnTheLastRow));

// One key that leaves the row, with the column the value is typed into first; name becomes the
// test's name and its failure label.
struct LeavingKey {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int column; // where the value is typed
};

class LeaveRowTest : public GridEditingTest, public ::testing::WithParamInterface<LeavingKey> {};

TEST_P(LeaveRowTest, TheTypedValueLandsInItsOwnRowAndTheGridIsWhereTheDatasetIs)
{
    const LeavingKey &way = GetParam();
    // Grid row 5 is rowid 6, which is why before[6] takes the typed value below.
    clickCell(5, way.column);
    type(QStringLiteral("4321"));
    press(way.key, way.modifiers);
    EXPECT_NE(currentRow(), 5) << way.name;
    EXPECT_EQ(currentRow(), window->table()->ActiveViewRow()) << way.name;
    EXPECT_EQ(window->table()->State(), TDataSetState::dsBrowse) << way.name;
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << messages();
    before[6][size_t(way.column)] = "4321";
    EXPECT_TRUE(newRowsAndCheckTheRest().empty()) << way.name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryMove, LeaveRowTest,
    ::testing::Values(LeavingKey{"Down", Qt::Key_Down, Qt::NoModifier, kWeightColumn},
                      LeavingKey{"Up", Qt::Key_Up, Qt::NoModifier, kWeightColumn},
                      LeavingKey{"PageDown", Qt::Key_PageDown, Qt::NoModifier, kWeightColumn},
                      LeavingKey{"PageUp", Qt::Key_PageUp, Qt::NoModifier, kWeightColumn},
                      LeavingKey{"CtrlHome", Qt::Key_Home, Qt::ControlModifier, kWeightColumn},
                      LeavingKey{"CtrlEnd", Qt::Key_End, Qt::ControlModifier, kWeightColumn},
                      LeavingKey{"TabOnTheLastColumn", Qt::Key_Tab, Qt::NoModifier, 38}),
    [](const ::testing::TestParamInfo<LeavingKey> &info) { return std::string(info.param.name); });

TEST_F(GridEditingTest, InsertThenEscapeLeavesTheFileUnchanged)
{
    clickCell(2, kNameColumn);
    press(Qt::Key_Insert);
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(window->table()->State(), TDataSetState::dsInsert);
    type(QStringLiteral("不要"));
    press(Qt::Key_Escape);
    // The first Escape may only close the cell editor; a second one cancels the insert if the
    // dataset is still in insert state.
    if (window->table()->State() != TDataSetState::dsBrowse)
        press(Qt::Key_Escape);
    EXPECT_EQ(window->table()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(grid->model()->rowCount(), 25);
    // Row 2 shows its original name again, so the cancelled row left nothing behind.
    EXPECT_EQ(grid->model()->index(currentRow(), kNameColumn).data().toString(), QStringLiteral("干粮"));
    // Moving away posts anything still pending, so a stray row would show in the file check below.
    press(Qt::Key_Down);
    EXPECT_TRUE(newRowsAndCheckTheRest().empty());
}

TEST_F(GridEditingTest, TypingIntoARowAndMovingAwayWritesThatRowOnly)
{
    // Grid row 3 is rowid 4, which the read-back and before[4] use.
    clickCell(3, kWeightColumn);
    type(QStringLiteral("77"));
    press(Qt::Key_Down);
    EXPECT_EQ(currentRow(), 4);
    EXPECT_EQ(readBack(path, "select Weight from StdItems where rowid=4"), "77");
    before[4][kWeightColumn] = "77";
    EXPECT_TRUE(newRowsAndCheckTheRest().empty());
}

TEST_F(GridEditingTest, ARefusedValueKeepsTheRowInEditWithTheTypedTextAndEscapeRestoresIt)
{
    clickCell(3, kWeightColumn);
    type(QStringLiteral("abc"));
    // Down on a value the column refuses shows one message and does not move; the row stays in
    // dsEdit and the editor keeps "abc".
    press(Qt::Key_Down);
    ASSERT_EQ(dialogs.messagesAsked().size(), 1u) << "the refusal is shown";
    EXPECT_EQ(currentRow(), 3) << "the grid stays on the row";
    EXPECT_EQ(window->table()->State(), TDataSetState::dsEdit);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("abc"));

    // The user corrects it and leaves: that is what is written.
    editor()->selectAll();
    // selectAll makes the typed "9" replace "abc" instead of appending to it.
    type(QStringLiteral("9"));
    press(Qt::Key_Down);
    EXPECT_EQ(currentRow(), 4);
    EXPECT_EQ(readBack(path, "select Weight from StdItems where rowid=4"), "9");

    // Or presses Esc: the stored value is back.
    clickCell(6, kWeightColumn);
    type(QStringLiteral("x1"));
    // "x1" is refused too, so Up stays on row 6 (rowid 7) and Escape brings back the stored value.
    press(Qt::Key_Up);
    EXPECT_EQ(currentRow(), 6);
    press(Qt::Key_Escape);
    EXPECT_EQ(window->table()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(grid->model()->index(6, kWeightColumn).data().toString(), QString::fromStdString(before[7][kWeightColumn]));
    // Up now moves freely, because the cancelled row has nothing to post.
    press(Qt::Key_Up);
    EXPECT_EQ(currentRow(), 5);
    before[4][kWeightColumn] = "9";
    EXPECT_TRUE(newRowsAndCheckTheRest().empty());
}

// Real message boxes, each closed with Enter from a timer as soon as it is up,
// as a user closes an error; the other dialogs stay scripted.
class BoxesClosedByEnter : public test::ScriptedModalUi {
public:
    // Records the text, then shows a real critical box over the owner. A zero timer fires once the
    // box's own event loop runs and sends Return to it, so exec returns as if a user pressed
    // Enter. The box is the timer's context object, which ties the callback to the box's lifetime.
    // The result is always Ok.
    ui::MessageResult message(const ui::MessageRequest &request) override
    {
        texts.push_back(request.text);
        // The active window is taken before the box opens, because the box becomes active while it
        // is shown.
        QWidget *active = QApplication::activeWindow();
        QMessageBox box(QMessageBox::Critical, request.caption, request.text, QMessageBox::Ok, request.owner);
        QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Return); });
        box.exec();
        // The window manager gives the activation back to the window the box
        // came over (the offscreen platform has none to do it).
        if (active) {
            active->activateWindow();
            QApplication::processEvents();
        }
        return ui::MessageResult::Ok;
    }
    // Every message text in the order it was asked; the test counts them.
    QStringList texts;
};

// Keys go where the focus is, as a keyboard sends them.
void pressFocused(Qt::Key key)
{
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), key);
    QApplication::processEvents();
}
// Each character is sent as text with Qt::Key_unknown, as typed input, and the focused widget is
// looked up again for every character.
void typeFocused(const QString &text)
{
    for (const QChar c : text) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QApplication::processEvents();
}

TEST_F(GridEditingTest, AfterARefusedValueAndItsErrorBoxTheKeysReachTheCellAgain)
{
    BoxesClosedByEnter boxes; // installed over the scripted seam for this test
    clickCell(3, kWeightColumn);
    typeFocused(QStringLiteral("abc"));
    pressFocused(Qt::Key_Down);
    ASSERT_EQ(boxes.texts.size(), 1) << "the refusal is shown";
    ASSERT_NE(editor(), nullptr);
    // After Enter closes the box, the focus must be back in the cell editor, or the keys below
    // would go elsewhere.
    EXPECT_EQ(QApplication::focusWidget(), editor()) << "the cell editor has the focus back";

    // Three Backspaces remove the three letters of "abc".
    pressFocused(Qt::Key_Backspace);
    pressFocused(Qt::Key_Backspace);
    pressFocused(Qt::Key_Backspace);
    typeFocused(QStringLiteral("9"));
    pressFocused(Qt::Key_Down);
    EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(currentRow(), 4);
    // quote() shows a stored integer bare and text in single quotes, so "9" proves the value was
    // stored as a number.
    EXPECT_EQ(readBack(path, "select quote(Weight) from StdItems where rowid=4"), "9");

    // Enter in the cell refuses the same way, and the cell keeps the keys.
    typeFocused(QStringLiteral("x"));
    pressFocused(Qt::Key_Return);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(QApplication::focusWidget(), editor());
    pressFocused(Qt::Key_Backspace);
    typeFocused(QStringLiteral("12"));
    pressFocused(Qt::Key_Up);
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(readBack(path, "select quote(Weight) from StdItems where rowid=5"), "12");
}

TEST_F(GridEditingTest, CtrlVPastesIntoACellAndABlockFillsRowsAndAddsNewOnes)
{
    // One value: the cell takes it and the row is posted when left.
    QGuiApplication::clipboard()->setText(QStringLiteral("55"));
    clickCell(3, kWeightColumn);
    // A single value goes into the cell without being posted; the row stays in dsEdit until Down
    // leaves it.
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->table()->State(), TDataSetState::dsEdit);
    EXPECT_EQ(grid->model()->index(3, kWeightColumn).data().toString(), QStringLiteral("55"));
    press(Qt::Key_Down);
    EXPECT_EQ(readBack(path, "select quote(Weight) from StdItems where rowid=4"), "55");
    before[4][kWeightColumn] = "55";

    // A spreadsheet's block from the last row: the rows after it are new.
    QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\r\n3\t4\r\n5\t6\r\n"));
    // Row 24 is the last of 25. The first line fills Weight and Anicount of rowid 25, and the
    // other two lines become new rows. All of them are posted, so the dataset ends in browse.
    clickCell(24, kWeightColumn);
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->table()->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(readBack(path, "select Weight || ',' || Anicount from StdItems where rowid=25"), "1,2");
    before[25][kWeightColumn] = "1";
    before[25][kWeightColumn + 1] = "2";
    const auto added = newRowsAndCheckTheRest();
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0][kWeightColumn] + "," + added[0][kWeightColumn + 1], "3,4");
    EXPECT_EQ(added[1][kWeightColumn] + "," + added[1][kWeightColumn + 1], "5,6");
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << messages();

    // The copy command's own format, past the last column: the rest is dropped with a message.
    QGuiApplication::clipboard()->setText(QStringLiteral("7;8;9"));
    // Starting at column 37, three values fill DerateAntiMagic and Derate with 7 and 8, and the 9
    // has no column; the message is checked for the count of that one dropped value.
    clickCell(0, 37);
    press(Qt::Key_V, Qt::ControlModifier);
    // Earlier steps asked nothing, so this single message is the one about the drop.
    ASSERT_EQ(dialogs.messagesAsked().size(), 1u);
    EXPECT_TRUE(dialogs.messagesAsked()[0].text.contains(QLatin1String("1 ")));
    EXPECT_EQ(readBack(path, "select quote(DerateAntiMagic) || ',' || quote(Derate) from StdItems where rowid=1"), "7,8");
}

TEST_F(GridEditingTest, APastedValueTheColumnRefusesStopsThePasteWithItsRowInEdit)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("11\nabc\n13"));
    clickCell(5, kWeightColumn);
    // 11 goes into row 5 (rowid 6) and that row is posted. "abc" is refused in row 6, so the paste
    // stops there with row 6 in edit, and 13 is never written.
    press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(dialogs.messagesAsked().size(), 1u) << "the refusal is shown";
    EXPECT_EQ(readBack(path, "select quote(Weight) from StdItems where rowid=6"), "11");
    EXPECT_EQ(currentRow(), 6);
    EXPECT_EQ(window->table()->State(), TDataSetState::dsEdit);
    // Escape cancels row 6, so only rowid 6 differs from the snapshot.
    press(Qt::Key_Escape);
    before[6][kWeightColumn] = "11";
    EXPECT_TRUE(newRowsAndCheckTheRest().empty());
}

TEST_F(GridEditingTest, ClosingTheWindowPostsAPendingEditAndAFailingOneKeepsItOpen)
{
    clickCell(0, kWeightColumn);
    type(QStringLiteral("abc"));
    // Closing tries to post the pending edit; the refused "abc" shows one message and keeps the
    // window, its editor and the typed text.
    window->close();
    // The window is deleted deferred, so the guarded pointer is only checked after the deferred
    // deletes have run.
    processDeferredDeletes();
    ASSERT_TRUE(window) << "a refused edit keeps the window";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.messagesAsked().size(), 1u);
    EXPECT_EQ(editor()->text(), QStringLiteral("abc"));

    editor()->selectAll();
    type(QStringLiteral("77"));
    window->close();
    processDeferredDeletes();
    // With an accepted value, the close posts it and the window is gone, leaving 77 in rowid 1
    // (grid row 0).
    EXPECT_FALSE(window);
    EXPECT_EQ(readBack(path, "select Weight from StdItems where rowid=1"), "77");
}

TEST_F(GridEditingTest, TheSelectionHoldsExactlyTheRowsTheUserSelected)
{
    EXPECT_TRUE(grid->SelectedRows().empty()) << "after an open";
    // prepareRowMenu refreshes N1 and N4, which must be enabled exactly when rows are selected.
    const auto menuFollows = [&](bool anySelected) {
        window->prepareRowMenu();
        EXPECT_EQ(test::child<QAction>(*window, "N1")->isEnabled(), anySelected);
        EXPECT_EQ(test::child<QAction>(*window, "N4")->isEnabled(), anySelected);
    };
    menuFollows(false);

    clickCell(3, 2);
    press(Qt::Key_Down);
    press(Qt::Key_PageDown);
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(grid->SelectedRows().empty()) << "plain moves select nothing";
    menuFollows(false);

    // Ctrl-clicks add single rows; a second Ctrl-click on row 1, further down, removes that row
    // again.
    clickCell(1, 2, Qt::ControlModifier);
    clickCell(4, 2, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int32_t>{1, 4}));
    menuFollows(true);
    const auto rightClick = [&](int row) {
        QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(row, 2)).center());
    };
    rightClick(4);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int32_t>{1, 4})) << "the popup's button on a selected row keeps the selection";
    clickCell(1, 2, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int32_t>{4}));
    rightClick(7);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int32_t>{7})) << "on another row it selects that row alone";
    EXPECT_EQ(currentRow(), 7);

    clickCell(4, 2);
    // Shift-click selects the range from the last plain click, rows 4 to 6.
    clickCell(6, 2, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int32_t>{4, 5, 6}));

    clickCell(8, 2);
    EXPECT_TRUE(grid->SelectedRows().empty()) << "a plain click clears it";

    // Shift+Down twice from row 8 extends the selection to rows 8, 9 and 10.
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int32_t>{8, 9, 10}));

    // A click on the row indicator selects that row alone and drops rows 8 to 10.
    clickIndicator(12);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int32_t>{12}));

    choosePage(*window, 1);
    EXPECT_TRUE(grid->SelectedRows().empty()) << "another table selects nothing";
    menuFollows(false);

    clickCell(1, 0, Qt::ControlModifier);
    ASSERT_FALSE(grid->SelectedRows().empty());
    // Disabling the data source detaches the grid, and the selection empties with it.
    window->dataSource()->setEnabled(false);
    EXPECT_TRUE(grid->SelectedRows().empty()) << "after detaching";
}

// A day of editing: every cell typed into and posted, by each way a row is
// left or a cell is written, must not leave its editor behind under the grid.
TEST_F(GridEditingTest, HundredsOfEditsLeaveAtMostOneCellEditorUnderTheGrid)
{
    const auto editorsUnderTheGrid = [&] {
        // What the event loop runs meanwhile, twice: a deletion requested
        // from an event is carried out on the next pass.
        QApplication::processEvents();
        QApplication::processEvents();
        // Every cell editor is named so; the column filter fields under the
        // titles are line edits of the grid too, and stay.
        return grid->findChildren<QLineEdit *>(QStringLiteral("InplaceEditor")).size();
    };
    clickCell(0, kWeightColumn);
    // 300 values, each left by one of four moves in turn. i % 4 picks Down, Up, Return then Left,
    // or a click on row i % 20; for example, i = 7 clicks row 7.
    for (int i = 0; i < 300; ++i) {
        type(QString::number(100 + i));
        switch (i % 4) {
        case 0: press(Qt::Key_Down); break;
        case 1: press(Qt::Key_Up); break;
        case 2: press(Qt::Key_Return); press(Qt::Key_Left); break; // written, not posted
        default: clickCell(i % 20, kWeightColumn); break;
        }
    }
    // Escape ends anything the loop left in edit before the editors are counted.
    press(Qt::Key_Escape);
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << messages();
    EXPECT_LE(editorsUnderTheGrid(), 1);

    // A refused value, corrected, then posted: the same.
    for (int i = 0; i < 20; ++i) {
        clickCell(3, kWeightColumn);
        type(QStringLiteral("x"));
        press(Qt::Key_Down);
        editor()->selectAll();
        type(QString::number(i));
        press(Qt::Key_Down);
    }
    EXPECT_LE(editorsUnderTheGrid(), 1);
    // The last of the 20 passes writes 19 into grid row 3, which is rowid 4.
    EXPECT_EQ(readBack(path, "select Weight from StdItems where rowid=4"), "19");
}

TEST_F(GridEditingTest, ALabelToggleChangesTitlesWithoutReadingTheRowsAgain)
{
    // A model reset would mean the rows were read again, so the spy must stay at zero.
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
    // The first click unchecks the box and the titles become the page's labels; the second click
    // checks it, and the titles are the field names again.
    QTest::mouseClick(test::child<QCheckBox>(*window, "RzCheckBox1"), Qt::LeftButton);
    EXPECT_FALSE(test::child<QCheckBox>(*window, "RzCheckBox1")->isChecked());
    EXPECT_EQ(titles(*window), pageLabels(0));
    QTest::mouseClick(test::child<QCheckBox>(*window, "RzCheckBox1"), Qt::LeftButton);
    EXPECT_EQ(titles(*window), fieldNames(*window));
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(GridEditingTest, ColumnsAreWideEnoughForTheirNumbersFurtherDown)
{
    // 200 rows whose Price equals their index, 0 to 198, except the last, which is 9876543: seven
    // digits where every other value has at most three.
    const QString path2 = makeDatabase(
        scratch, QStringLiteral("wide.db"),
        QStringLiteral("create table StdItems(Idx integer, Name char(14), Price integer);"
                       "with recursive n(i) as (select 0 union all select i + 1 from n where i < 199)"
                       " insert into StdItems select i, 'x', case when i = 199 then 9876543 else i end from n;"));
    // The window from SetUp is deleted and the new file opened, and the driver is pointed at the
    // new grid.
    delete window.data();
    openWindow(path2);
    grid = window->grid();
    driver.emplace(grid);
    grid->setFocus();
    // Ctrl+End moves to row 199, the row with the long number.
    press(Qt::Key_End, Qt::ControlModifier);
    const QModelIndex price = grid->model()->index(199, 2);
    EXPECT_EQ(price.data().toString(), QStringLiteral("9876543"));
    // The column must fit the width of the seven digits plus a margin of 6 pixels.
    EXPECT_GE(grid->columnWidth(2), grid->fontMetrics().horizontalAdvance(QStringLiteral("9876543")) + 6);
}

} // namespace
} // namespace torvik::dbwindow::testing
