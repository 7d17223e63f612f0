// What the file holds is what the grid shows, and what a post writes back is
// what the user changed: edits made by keys on the shown grid, then every
// column of every row read back through another connection as typeof() and
// quote() give it.

#include "tests/dbwindow/DbWindowTestSupport.h"

#include "dataset/SqliteTable.h"
#include "dbwindow/DbGrid.h"
#include "tests/support/FileImage.h"
#include "tests/support/GridDriver.h"
#include "text/Gbk.h"

#include <QApplication>
#include <QLineEdit>

#include <optional>

namespace torvik::dbwindow::testing {
namespace {

// Fixture that opens a window on a given file and page, drives its grid with clicks and keys, and
// reads shown cells back from the grid's model.
class FidelityTest : public DbWindowTest {
protected:
    QString path;
    TDbGrid *grid = nullptr;
    std::optional<test::GridDriver> driver;

    // The path is kept for later tableImage reads. The driver is made after the page change, and
    // the window is activated and the grid focused with events processed, so the driver's key
    // presses reach the grid.
    void open(const QString &file, int page = 0)
    {
        path = file;
        openWindow(path);
        if (page != 0)
            choosePage(*window, page);
        grid = window->grid();
        driver.emplace(grid);
        window->activateWindow();
        grid->setFocus();
        QApplication::processEvents();
    }
    QString shown(int row, int column) const
    {
        return grid->model()->index(row, column).data(Qt::DisplayRole).toString();
    }
    // Searches view rows in order for the rowid; when none matches it records a non-fatal failure
    // and returns -1, for the caller's ASSERT_GE to stop on.
    int viewRowOfRowid(int64_t rowid) const
    {
        for (int row = 0; row < window->table()->RecordCount(); ++row)
            if (window->table()->RowidAt(row) == rowid)
                return row;
        ADD_FAILURE() << "no row with rowid " << rowid;
        return -1;
    }
    // Joins every asked message's text, one per line, for printing when a test expects no dialogs.
    std::string messages() const
    {
        std::string out;
        for (const auto &m : dialogs.messagesAsked())
            out += m.text.toStdString() + "\n";
        return out;
    }
};

// One case per game page: the integer column typed into, and another column rewritten outside the
// window with a value of a different storage class.
struct PageEdit {
    int page;
    const char *table;
    int column;        // an integer column, typed into
    int otherColumn;   // changed by another program meanwhile
    const char *otherValue;
};

class EditOneField : public FidelityTest, public ::testing::WithParamInterface<PageEdit> {};

// Every other field keeps its storage class and bytes: TEXT stays text (a
// monster's BURST, an inner demon's Magic), NULL stays NULL, and a value
// another program wrote after the table was read stays too.
TEST_P(EditOneField, LeavesEveryOtherFieldAsTheFileHeldIt)
{
    // The other column is changed through a separate connection after the window read the row, and
    // the expected image is taken afterwards, so it already holds that value; typing 77 and
    // pressing Up leaves the row and posts it.
    const PageEdit &edit = GetParam();
    open(scratch.copyFixture(QStringLiteral("game-plain.db")), edit.page);
    ASSERT_EQ(window->table()->TableName(), edit.table);
    const int row = 1;
    const int64_t rowid = window->table()->RowidAt(row);
    const std::string otherName = window->table()->Fields()[edit.otherColumn]->FieldName();
    test::execOnFile(path, std::string("update ") + edit.table + " set " + otherName + "=" + edit.otherValue +
                               " where rowid=" + std::to_string(rowid));
    test::TableImage expected = test::tableImage(path, edit.table);

    driver->clickCell(row, edit.column);
    driver->type(QStringLiteral("77"));
    driver->press(Qt::Key_Up);

    EXPECT_TRUE(dialogs.messagesAsked().empty()) << messages();
    EXPECT_EQ(window->table()->State(), dataset::TDataSetState::dsBrowse);
    // Image cells read "<storage class> <quoted value>", so the only expected difference is this
    // one cell becoming "integer 77".
    expected[rowid][size_t(edit.column)] = "integer 77";
    EXPECT_EQ(test::imageDifferences(expected, test::tableImage(path, edit.table)), "");
}

// E.g. Evil types into column 1 while column 19 is set to NULL, and TaoistPet puts the real 2.5 in
// column 2; each test is named after its table.
INSTANTIATE_TEST_SUITE_P(EveryGameTable, EditOneField,
                         ::testing::Values(PageEdit{0, "StdItems", 4, 22, "123456"},
                                           PageEdit{1, "Monster", 32, 30, "'burst as text'"},
                                           PageEdit{2, "Magic", 10, 5, "'a text in an integer column'"},
                                           PageEdit{3, "Evil", 1, 19, "NULL"},
                                           PageEdit{4, "TaoistPet", 1, 2, "2.5"}),
                         [](const auto &info) { return std::string(info.param.table); });

TEST_F(FidelityTest, ANewRowShowsAndStoresTheSchemasDefaults)
{
    // Column 0 is Idx and column 1 is Name; Insert on row 2 places the new row at view row 2,
    // before anything is typed.
    open(scratch.copyFixture(QStringLiteral("game-plain.db")));
    const test::TableImage before = test::tableImage(path, "StdItems");
    const int stock = window->table()->FieldByName("Stock")->Index();
    const int jin = window->table()->FieldByName("Jin")->Index();
    driver->clickCell(2, 0);
    driver->press(Qt::Key_Insert);
    EXPECT_EQ(shown(2, stock), "0") << "the literal default shows before the row is posted";
    EXPECT_EQ(shown(2, jin), "");
    // 999 goes into Idx, Return moves to Name, and Down leaves the row, which posts it.
    driver->type(QStringLiteral("999"));
    driver->press(Qt::Key_Return);
    driver->type(QStringLiteral("新物品"));
    driver->press(Qt::Key_Down);
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << messages();

    const test::TableImage after = test::tableImage(path, "StdItems");
    ASSERT_EQ(after.size(), before.size() + 1);
    std::vector<std::string> added;
    // The added row is the one whose rowid the before-image lacks.
    for (const auto &[rowid, values] : after)
        if (!before.count(rowid))
            added = values;
    const auto &fields = window->table()->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        const std::string name = fields[i]->FieldName();
        // Columns from Stock onward expect integer 0, except NeedRealm, Jin and Mu; all earlier
        // columns expect NULL, and then Idx and Name are overridden with the typed values.
        const bool zeroDefault = i >= window->table()->FieldByName("Stock")->Index() && name != "NeedRealm" &&
                                 name != "Jin" && name != "Mu";
        std::string expected = zeroDefault ? "integer 0" : "null NULL";
        if (name == "Idx")
            expected = "integer 999";
        if (name == "Name")
            expected = "text '" + text::toGbk(QStringLiteral("新物品")) + "'";
        EXPECT_EQ(added.at(size_t(i)), expected) << name;
    }
}

TEST_F(FidelityTest, ANameLongerThanItsDeclaredSizeIsShownWholeAndSurvivesEdits)
{
    open(scratch.copyFixture(QStringLiteral("game-plain.db")));
    // Nine Chinese characters at two GBK bytes each make 18 bytes, more than the name's declared
    // size; the row holding this name is found by its Idx shown as "23".
    const std::string whole = text::toGbk(QStringLiteral("超长名字的神秘宝物"));
    ASSERT_EQ(whole.size(), 18u);
    int row = -1;
    for (int r = 0; r < window->table()->RecordCount() && row < 0; ++r)
        if (shown(r, 0) == QStringLiteral("23"))
            row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(shown(row, 1), QStringLiteral("超长名字的神秘宝物"));
    const int64_t rowid = window->table()->RowidAt(row);
    const int price = window->table()->FieldByName("Price")->Index();

    // Another field of the row: the name stays whole.
    test::TableImage expected = test::tableImage(path, "StdItems");
    // Posting a change to Price writes the whole row, and the 18-byte name must come back
    // unshortened.
    driver->clickCell(row, price);
    driver->type(QStringLiteral("4321"));
    driver->press(Qt::Key_Up);
    expected[rowid][size_t(price)] = "integer 4321";
    EXPECT_EQ(test::imageDifferences(expected, test::tableImage(path, "StdItems")), "");

    // The name itself: typing stops at its current length, 18 bytes.
    driver->clickCell(row, 1);
    // F2 opens the editor, End moves to the end, and X is refused because the limit is the name's
    // current 18 bytes.
    driver->press(Qt::Key_F2);
    ASSERT_NE(driver->editor(), nullptr);
    driver->press(Qt::Key_End);
    driver->type(QStringLiteral("X"));
    EXPECT_EQ(driver->editor()->text(), QStringLiteral("超长名字的神秘宝物")) << "no room for another byte";
    // Backspace removes one 2-byte character, leaving 16 bytes: X and Y bring it back to 18, and Z
    // is refused.
    driver->press(Qt::Key_Backspace);
    driver->type(QStringLiteral("XYZ"));
    EXPECT_EQ(driver->editor()->text(), QStringLiteral("超长名字的神秘宝XY"));
    driver->press(Qt::Key_Up);
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << messages();
    expected[rowid][1] = "text '" + text::toGbk(QStringLiteral("超长名字的神秘宝XY")) + "'";
    EXPECT_EQ(test::imageDifferences(expected, test::tableImage(path, "StdItems")), "");
}

TEST_F(FidelityTest, TypingIntoAShortNameStopsAtTheDeclaredSize)
{
    open(scratch.copyFixture(QStringLiteral("game-plain.db")));
    driver->clickCell(3, 1);
    // The cell editor opens on typing; CHAR(14) allows 14 bytes, so 7 two-byte characters fit and
    // the eighth is cut along with the rest.
    driver->type(QStringLiteral("一二三四五六七八九十")); // 20 bytes for CHAR(14)
    ASSERT_NE(driver->editor(), nullptr);
    EXPECT_EQ(driver->editor()->text(), QStringLiteral("一二三四五六七"));
    // A one-byte letter would make 15 bytes, so it is refused too.
    driver->type(QStringLiteral("a"));
    EXPECT_EQ(driver->editor()->text(), QStringLiteral("一二三四五六七"));
}

// Rowids and integers past 32 bits: the edit reaches the row it was made in,
// and the wide price is shown and kept.
TEST_F(FidelityTest, ARowidPast32BitsIsTheRowItsEditReaches)
{
    const QString file = scratch.copyFixture(QStringLiteral("game-plain.db"));
    // Rowid 4294967301 is 2^32 + 5, and Price 5000000000 is also past 32 bits; the low 32 bits of
    // the rowid alone would be 5, another row.
    test::execOnFile(file, "insert into StdItems(rowid, Idx, Name, Price) values (4294967301, 999, 'Wide', 5000000000)");
    open(file);
    const int row = viewRowOfRowid(4294967301);
    ASSERT_GE(row, 0);
    const int price = window->table()->FieldByName("Price")->Index();
    const int weight = window->table()->FieldByName("Weight")->Index();
    EXPECT_EQ(shown(row, price), QStringLiteral("5000000000"));
    test::TableImage expected = test::tableImage(path, "StdItems");
    // Weight is edited and posted with Up, and the change must land on the wide rowid's row only.
    driver->clickCell(row, weight);
    driver->type(QStringLiteral("7"));
    driver->press(Qt::Key_Up);
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << messages();
    expected[4294967301][size_t(weight)] = "integer 7";
    EXPECT_EQ(test::imageDifferences(expected, test::tableImage(path, "StdItems")), "");

    // A price typed past 32 bits is stored as the integer it is.
    driver->clickCell(row, price);
    // 6000000000 is past 32 bits as well, and it must be stored with storage class integer.
    driver->type(QStringLiteral("6000000000"));
    driver->press(Qt::Key_Up);
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << messages();
    expected[4294967301][size_t(price)] = "integer 6000000000";
    EXPECT_EQ(test::imageDifferences(expected, test::tableImage(path, "StdItems")), "");
}

} // namespace
} // namespace torvik::dbwindow::testing
