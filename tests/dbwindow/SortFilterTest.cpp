// Sorting by a click on a column title and narrowing the rows with the
// filter fields under the titles, driven with the mouse and the keyboard;
// the file is read back through connections of its own.

#include "tests/dbwindow/DbWindowTestSupport.h"
#include "tests/dbwindow/WindowDriving.h"

#include "dataset/SqliteTable.h"
#include "dbwindow/DbGrid.h"
#include "tests/support/FileImage.h"
#include "tests/support/NamedChild.h"
#include "text/Gbk.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace torvik::dbwindow::testing {
namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened records a non-fatal failure and returns empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The values of one column through another connection, in rowid order, as
// the grid shows them (a NULL shows as nothing).
QStringList engineColumn(const QString &path, const std::string &column, const std::string &where)
{
    // ifnull turns NULL into an empty value so the list matches the grid's empty cell, and char(1)
    // separates values so a comma or semicolon inside a name does not split it; where is pasted
    // into the SQL as written.
    const std::string joined = readBack(path, "select group_concat(ifnull(" + column + ", ''), char(1)) from (select " +
                                                  column + " from StdItems where " + where + " order by rowid)");
    // With no matching rows group_concat gives NULL, which readBack returns as "<null>"; splitting
    // would otherwise give one empty value instead of none.
    if (joined == "<null>")
        return {};
    // readBack returns the stored bytes, so they are decoded from GBK before splitting.
    return text::fromGbk(joined).split(QChar(1));
}

class SortFilterTest : public DbWindowTest {
protected:
    // The fixture's items, two of them without a price; the rest keep the
    // fixture's prices, ties among them (500, 1).
    void openItems()
    {
        path = scratch.copyFixture(QStringLiteral("game-plain.db"));
        // Rowids 3 and 20 lose their price, so the sorts and the null filters have two NULL cells
        // to place.
        test::execOnFile(path, "update StdItems set Price=NULL where rowid in (3, 20)");
        openWindow(path);
        grid = window->grid();
    }

    // The field's index in the table is used as the grid column number.
    int columnOf(const char *field) const { return window->table()->FieldByName(field)->Index(); }
    QHeaderView *header() const { return grid->horizontalHeader(); }

    // Scrolls the column into view with the grid's scroll bar, as the user would.
    void scrollToColumn(int column)
    {
        // Steps the bar up from 0 one value at a time and stops at the first value where the whole
        // section lies between the viewport's left and right edges.
        QScrollBar *bar = grid->horizontalScrollBar();
        const auto inView = [&] {
            const int left = header()->sectionViewportPosition(column);
            return left >= 0 && left + header()->sectionSize(column) <= header()->viewport()->width();
        };
        for (int value = 0; value <= bar->maximum() && !inView(); ++value)
            bar->setValue(value);
        ASSERT_TRUE(inView()) << column;
    }

    // Clicks the column's title.
    void clickTitle(const char *field)
    {
        const int column = columnOf(field);
        scrollToColumn(column);
        // The middle of the section, halfway down the header, so the click lands on the title
        // itself.
        const QPoint at(header()->sectionViewportPosition(column) + header()->sectionSize(column) / 2,
                        header()->viewport()->height() / 2);
        ASSERT_TRUE(header()->viewport()->rect().contains(at));
        QTest::mouseClick(header()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Without processing pending events the checks after the click would read the grid before
        // the sort.
        QApplication::processEvents(); // the sort runs once the click is handled
    }

    QLineEdit *filterField(const char *field) const
    {
        // The filter field under each title carries the object name ColumnFilter_ plus the field
        // name.
        return test::child<QLineEdit>(*window, ("ColumnFilter_" + std::string(field)).c_str());
    }

    // Types into the column's filter field and applies it with Enter.
    void filterBy(const char *field, const QString &typed)
    {
        scrollToColumn(columnOf(field));
        QLineEdit *edit = filterField(field);
        ASSERT_TRUE(edit->isVisible()) << field;
        typeInto(edit, typed);
        // Enter applies the filter at once; without it the filter waits for a pause in typing.
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // A rowid identifies the same row after a sort moves it, unlike a record index.
    int64_t currentRowid() const { return window->table()->RowidAt(window->table()->CurrentRecordIndex()); }

    void clickRow(int row)
    {
        grid->scrollTo(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(row, 0)).center());
    }

    // A right click on the first row opens the row menu; answers whether
    // renumbering shows and whether clearing is enabled, then closes it.
    std::pair<bool, bool> rowMenuOffers()
    {
        // The right click first sets the selection; QTest's click does not open a context menu by
        // itself, so the event is sent as well.
        QWidget *viewport = grid->viewport();
        grid->scrollTo(grid->model()->index(0, 0));
        const QPoint at = grid->visualRect(grid->model()->index(0, 0)).center();
        QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        auto *menu = test::child<QMenu>(*window, "pm1");
        EXPECT_TRUE(menu->isVisible());
        const std::pair<bool, bool> offers{test::child<QAction>(*window, "N2")->isVisible(),
                                           test::child<QAction>(*window, "N5")->isEnabled()};
        // The menu is closed so the next call opens it afresh.
        menu->close();
        return offers;
    }

    QString rowCount() const { return test::child<QLabel>(*window, "RowCountLabel")->text(); }

    QString path;
    TDbGrid *grid = nullptr;
};

// The file's order sorted by Price, stably (ties stay in rowid order), NULL
// first ascending and last descending.
QStringList sortedByPrice(const QStringList &prices, const QStringList &column, bool descending)
{
    // Sorts positions rather than values so the name column can be reordered the same way; NULL
    // maps to an empty optional, which std::optional orders before any number, and swapping a and
    // b for descending puts the NULLs last. stable_sort keeps tied prices in rowid order, e.g.
    // prices {"5", "", "5"} ascending give positions 1, 0, 2.
    std::vector<int> order(size_t(prices.size()));
    std::iota(order.begin(), order.end(), 0);
    const auto key = [&](int i) { return prices[i].isEmpty() ? std::optional<long long>() : prices[i].toLongLong(); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return descending ? key(b) < key(a) : key(a) < key(b); });
    QStringList out;
    for (int i : order)
        out << column[i];
    return out;
}

TEST_F(SortFilterTest, TitleClicksSortByPriceUpDownAndBackWritingNothing)
{
    openItems();
    // The file's bytes and a table image are taken before any click, to show at the end that
    // sorting wrote nothing.
    const QByteArray before = fileBytes(path);
    const test::TableImage image = test::tableImage(path, "StdItems");
    const QStringList prices = shownColumn(*window, "Price");
    const QStringList names = shownColumn(*window, "Name");
    ASSERT_EQ(prices.count(QString()), 2);
    // Row 5 is made current so each sort can be checked to keep that same row current.
    clickRow(5);
    const int64_t current = currentRowid();

    struct Step {
        bool shown;
        Qt::SortOrder order;
        QStringList prices, names;
    };
    // The three clicks on one title cycle ascending, descending, then back to file order with no
    // indicator.
    const Step steps[] = {
        {true, Qt::AscendingOrder, sortedByPrice(prices, prices, false), sortedByPrice(prices, names, false)},
        {true, Qt::DescendingOrder, sortedByPrice(prices, prices, true), sortedByPrice(prices, names, true)},
        {false, Qt::AscendingOrder, prices, names},
    };
    ASSERT_EQ(steps[0].prices.mid(0, 2), QStringList({QString(), QString()})) << "NULL first ascending";
    // With 25 rows, mid(23) holds the last two prices, the two NULLs.
    ASSERT_EQ(steps[1].prices.mid(23), QStringList({QString(), QString()})) << "NULL last descending";
    int click = 0;
    for (const Step &step : steps) {
        clickTitle("Price");
        ++click;
        EXPECT_EQ(shownColumn(*window, "Price"), step.prices) << click;
        EXPECT_EQ(shownColumn(*window, "Name"), step.names) << click;
        EXPECT_EQ(header()->isSortIndicatorShown(), step.shown) << click;
        if (step.shown) {
            EXPECT_EQ(header()->sortIndicatorSection(), columnOf("Price")) << click;
            EXPECT_EQ(header()->sortIndicatorOrder(), step.order) << click;
        }
        EXPECT_EQ(currentRowid(), current) << "the current row stays the same row, click " << click;
        // The grid's current row must match the dataset's record after the sort moved it.
        EXPECT_EQ(grid->currentIndex().row(), window->table()->CurrentRecordIndex()) << click;
        EXPECT_EQ(rowCount(), QStringLiteral("共 25 行")) << click;
    }
    // Another column after a sort starts ascending again.
    clickTitle("Price");
    clickTitle("Name");
    EXPECT_EQ(header()->sortIndicatorSection(), columnOf("Name"));
    EXPECT_EQ(header()->sortIndicatorOrder(), Qt::AscendingOrder);

    EXPECT_TRUE(dialogs.messagesAsked().empty());
    EXPECT_EQ(test::imageDifferences(image, test::tableImage(path, "StdItems")), "");
    EXPECT_TRUE(fileBytes(path) == before) << "sorting writes nothing";
}

struct FilterCase {
    const char *field;
    QString typed;
    const char *where; // the same rows, as the engine selects them
};

TEST_F(SortFilterTest, ColumnFiltersShowExactlyTheRowsTheEngineSelects)
{
    openItems();
    // A leading operator compares, surrounding spaces are dropped and a bare number is equality,
    // a~b is an inclusive range, null and !null test for NULL in any case, =text matches exactly,
    // and bare text matches as a substring.
    const FilterCase cases[] = {
        {"Price", QStringLiteral(">1010"), "Price>1010"},
        {"Price", QStringLiteral(" 500 "), "Price=500"},
        {"Price", QStringLiteral("100~900"), "Price between 100 and 900"},
        {"Price", QStringLiteral("<>500"), "Price<>500"},
        {"Price", QStringLiteral("<=1.5"), "Price<=1.5"},
        {"Price", QStringLiteral("null"), "Price is null"},
        {"Price", QStringLiteral("!NULL"), "Price is not null"},
        {"Name", QStringLiteral("=sword"), "Name='sword'"},
        {"Name", QStringLiteral("word"), "instr(Name, 'word')>0"},
        {"Jin", QStringLiteral("NULL"), "Jin is null"},
        {"Jin", QStringLiteral("!null"), "Jin is not null"},
    };
    // Each filter is cleared before the next, so the cases do not combine; the label shows the
    // found rows over 25.
    for (const FilterCase &c : cases) {
        filterBy(c.field, c.typed);
        const QStringList expected = engineColumn(path, "Idx", c.where);
        EXPECT_EQ(shownColumn(*window, "Idx"), expected) << c.field << " " << c.typed.toStdString();
        EXPECT_EQ(rowCount(), QStringLiteral("%1 / 25 行").arg(expected.size())) << c.typed.toStdString();
        filterBy(c.field, QString());
        EXPECT_EQ(shownColumn(*window, "Idx").size(), 25) << "cleared, every row shows again";
        EXPECT_EQ(rowCount(), QStringLiteral("共 25 行"));
    }
    // Filters of two columns, and the page's name search, all hold.
    filterBy("Price", QStringLiteral("<100"));
    filterBy("Stdmode", QStringLiteral(">0"));
    EXPECT_EQ(shownColumn(*window, "Idx"), engineColumn(path, "Idx", "Price<100 and Stdmode>0"));
    typeInto(test::child<QLineEdit>(*window, "RzEdit1"), QStringLiteral("word"));
    QTest::keyClick(test::child<QLineEdit>(*window, "RzEdit1"), Qt::Key_Return);
    EXPECT_EQ(shownColumn(*window, "Idx"), engineColumn(path, "Idx", "Price<100 and Stdmode>0 and instr(Name, 'word')>0"));
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

TEST_F(SortFilterTest, AChineseTextFilterFindsTheNamesContainingIt)
{
    openItems();
    const QStringList names = shownColumn(*window, "Name");
    // The expected names come from the grid's own unfiltered list; "甲(" has a parenthesis that
    // must be taken as a plain character.
    for (const QString &typed : {QStringLiteral("红"), QStringLiteral("剑"), QStringLiteral("甲(")}) {
        filterBy("Name", typed);
        QStringList expected;
        for (const QString &name : names)
            if (name.contains(typed))
                expected << name;
        // Each typed text must match at least one name, or the comparison would prove nothing.
        ASSERT_FALSE(expected.isEmpty()) << typed.toStdString();
        EXPECT_EQ(shownColumn(*window, "Name"), expected) << typed.toStdString();
    }
}

TEST_F(SortFilterTest, APauseAfterTypingAppliesTheFilterWithoutEnter)
{
    openItems();
    typeInto(filterField("Price"), QStringLiteral(">1010"));
    // qWaitFor polls until the rows change, so the filter applies after the pause in typing
    // without Enter.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownColumn(*window, "Idx").size() != 25; }));
    EXPECT_EQ(shownColumn(*window, "Idx"), engineColumn(path, "Idx", "Price>1010"));
}

TEST_F(SortFilterTest, ATextANumberColumnCannotCompareWithIsToldAndChangesNothing)
{
    openItems();
    filterBy("Price", QStringLiteral(">1010"));
    const QStringList shown = shownColumn(*window, "Idx");
    // Three prices exceed 1010, which gives a known view to compare after the refused filter.
    ASSERT_EQ(shown.size(), 3);
    filterBy("Price", QStringLiteral(">abc"));
    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 1u);
    // The message names the number column and repeats the typed text; the view keeps the earlier
    // three rows.
    EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("“Price”列是数值"))) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("abc"))) << asked[0].text.toStdString();
    EXPECT_EQ(shownColumn(*window, "Idx"), shown);
    EXPECT_EQ(filterField("Price")->text(), QStringLiteral(">abc")) << "the typed text stays to be corrected";
}

TEST_F(SortFilterTest, TheSortSurvivesASearchAndALabelToggleAndEndsWithThePage)
{
    openItems();
    clickTitle("Price");
    // The second click makes the sort descending.
    clickTitle("Price"); // descending
    typeInto(test::child<QLineEdit>(*window, "RzEdit1"), QStringLiteral("word"));
    QTest::keyClick(test::child<QLineEdit>(*window, "RzEdit1"), Qt::Key_Return);
    // Partial "word" finds Sword and sword, in descending price order.
    EXPECT_EQ(shownColumn(*window, "Name"), QStringList({QStringLiteral("Sword"), QStringLiteral("sword")}));
    // Showing labels as titles keeps both the sort and the filter row.
    QTest::mouseClick(test::child<QCheckBox>(*window, "RzCheckBox1"), Qt::LeftButton); // labels as titles
    EXPECT_EQ(shownColumn(*window, "Name"), QStringList({QStringLiteral("Sword"), QStringLiteral("sword")}));
    EXPECT_TRUE(header()->isSortIndicatorShown());
    EXPECT_EQ(header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(filterField("Price")->isVisible()) << "the filter row stays with labels as titles";

    typeInto(test::child<QLineEdit>(*window, "RzEdit1"), QString());
    QTest::keyClick(test::child<QLineEdit>(*window, "RzEdit1"), Qt::Key_Return);
    const QStringList prices = shownColumn(*window, "Price");
    EXPECT_EQ(prices.size(), 25);
    // Emptying the search shows all 25 rows, still descending, with 9999 at the top.
    EXPECT_EQ(prices.front(), QStringLiteral("9999"));

    choosePage(*window, 1);
    // A page change ends the sort, both the indicator and the table's order.
    EXPECT_FALSE(header()->isSortIndicatorShown());
    EXPECT_TRUE(window->table()->View().orderBy.empty());
    // test::child must find a filter field for Race, so the filter row is rebuilt for page 1's
    // table.
    EXPECT_NO_THROW(test::child<QLineEdit>(*window, "ColumnFilter_Race")) << "the row follows the page's table";
    choosePage(*window, 0);
    // Back on page 0 the rows are in file order again: rowid 3 is the third row and its price is
    // the NULL set in openItems.
    EXPECT_EQ(shownColumn(*window, "Price").mid(0, 3),
              QStringList({QStringLiteral("50"), QStringLiteral("120"), QString()}));
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

// N2 shows and N5 is enabled only while the rows are in file order with no column filter: each
// sort direction and a filter change both, and going back to file order or clearing the filter
// restores them.
TEST_F(SortFilterTest, ASortOrAColumnFilterHidesRenumberingAndDisablesClearing)
{
    openItems();
    EXPECT_EQ(rowMenuOffers(), std::make_pair(true, true));
    clickTitle("Price");
    EXPECT_EQ(rowMenuOffers(), std::make_pair(false, false)) << "sorted ascending";
    clickTitle("Price");
    EXPECT_EQ(rowMenuOffers(), std::make_pair(false, false)) << "sorted descending";
    clickTitle("Price");
    EXPECT_EQ(rowMenuOffers(), std::make_pair(true, true)) << "file order again";
    filterBy("Price", QStringLiteral(">0"));
    EXPECT_EQ(rowMenuOffers(), std::make_pair(false, false)) << "a column filter";
    filterBy("Price", QString());
    EXPECT_EQ(rowMenuOffers(), std::make_pair(true, true));
}

} // namespace
} // namespace torvik::dbwindow::testing
