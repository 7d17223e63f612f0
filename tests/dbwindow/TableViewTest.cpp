// The window's view of its table as a game master meets it: what the search
// field, the category and the filter fields under the titles show is what
// the grid applies, after every write that reads the rows again (bulk change,
// undo, redo, delete, the import's refresh), until the user clears it with
// the navigator's refresh or 清除所有筛选和查找. Filters match whole Chinese
// characters and compare numbers with numbers only; a problem typed into a
// filter field is said at the field, a box only answers Enter. The file is
// read back through connections of its own.

#include "tests/dbwindow/DbWindowTestSupport.h"
#include "tests/dbwindow/WindowDriving.h"

#include "dataset/SqliteTable.h"
#include "dbwindow/DbGrid.h"
#include "dbwindow/DbNavigator.h"
#include "tests/support/FileImage.h"
#include "tests/support/NamedChild.h"
#include "tests/support/TypeText.h"
#include "text/Gbk.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <string>

namespace torvik::dbwindow::testing {
namespace {

// Fixture that opens a scratch copy of the plain game database with two rows altered, then drives
// the filter fields, the name search and the column titles as a user would and compares what the
// grid shows with what SQLite selects from the same file.
class TableViewTest : public DbWindowTest {
protected:
    // The fixture's items; one name holds 窘 itself, and one Price holds a
    // text, as a careless import leaves it.
    void openItems()
    {
        path = scratch.copyFixture(QStringLiteral("game-plain.db"));
        // The updates run on the file before openWindow, so the window's first load already holds
        // them; names and prices go in as GBK bytes through text::toGbk.
        test::execOnFile(path, "update StdItems set Name='" + text::toGbk(QStringLiteral("窘迫之粮")) +
                                   "' where rowid=3; update StdItems set Price='" +
                                   text::toGbk(QStringLiteral("很贵")) + "' where rowid=18");
        openWindow(path);
        grid = window->grid();
    }

    // The field must exist in the open table, because the result of FieldByName is dereferenced at
    // once; the same index serves as the grid model's column.
    int columnOf(const char *field) const { return window->table()->FieldByName(field)->Index(); }

    QLineEdit *filterField(const char *field) const
    {
        // The field name is passed through unchanged, so the object name is ColumnFilter_ followed
        // by the field exactly as given.
        return test::child<QLineEdit>(*window, ("ColumnFilter_" + std::string(field)).c_str());
    }

    void scrollToColumn(const char *field)
    {
        // Filter fields sit under the titles and scroll with them, so a column off screen must be
        // brought into view before it is typed into or clicked.
        const int column = columnOf(field);
        QHeaderView *header = grid->horizontalHeader();
        QScrollBar *bar = grid->horizontalScrollBar();
        // A column counts as in view only when both its edges lie inside the header viewport; a
        // negative left edge means it has scrolled off to the left.
        const auto inView = [&] {
            const int left = header->sectionViewportPosition(column);
            return left >= 0 && left + header->sectionSize(column) <= header->viewport()->width();
        };
        // Steps the bar one unit at a time from zero, so it stops at the smallest scroll that
        // shows the column; if none does, the assertion fails naming the field.
        for (int value = 0; value <= bar->maximum() && !inView(); ++value)
            bar->setValue(value);
        ASSERT_TRUE(inView()) << field;
    }

    // Types into the column's filter field; Enter applies it at once.
    void filterBy(const char *field, const QString &typed, bool enter = true)
    {
        scrollToColumn(field);
        typeInto(filterField(field), typed);
        // Without Enter the text is left to whatever the window does on its own once typing
        // pauses, which the problem test watches.
        if (enter)
            QTest::keyClick(filterField(field), Qt::Key_Return);
    }

    void searchName(const QString &typed)
    {
        // The name search box is the child RzEdit1; like the filter fields, it is applied with
        // Enter.
        auto *name = test::child<QLineEdit>(*window, "RzEdit1");
        typeInto(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
    }

    void clickTitle(const char *field)
    {
        scrollToColumn(field);
        QHeaderView *header = grid->horizontalHeader();
        const int column = columnOf(field);
        // Aims at the middle of the section, half its width in from its viewport position and half
        // the header's height down, away from the edges where a drag would resize instead.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->viewport()->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents(); // the sort runs once the click is handled
    }

    // The Idx values of the rows the engine selects, in the order given.
    QStringList engineIdx(const std::string &whereAndOrder) const
    {
        // One query joins the Idx values into a single comma-separated string, which is then split
        // for comparison with the grid's Idx column.
        const std::string joined = readBack(
            path, "select group_concat(Idx, ',') from (select Idx from StdItems " + whereAndOrder + ")");
        // With no matching row group_concat yields NULL, read back as <null>; mapping it to an
        // empty list avoids the one-empty-string list that splitting an empty text would give.
        return joined == "<null>" ? QStringList() : QString::fromStdString(joined).split(u',');
    }

    // Counts every row in the file, whatever is filtered, for the total the row count label shows.
    int tableRows() const { return std::stoi(readBack(path, "select count(*) from StdItems")); }
    QString rowCount() const { return test::child<QLabel>(*window, "RowCountLabel")->text(); }

    // Set by openItems, which each test calls first.
    QString path;
    TDbGrid *grid = nullptr;
};

TEST_F(TableViewTest, ContainingMatchesWholeChineseCharactersInFiltersAndSearches)
{
    openItems();
    const QString woodenSword = QStringLiteral("木剑");
    // Guards the premise of the test: a byte-wise containment test would match 窘 inside 木剑 across
    // its character boundary, so only matching whole characters keeps 木剑 out.
    ASSERT_EQ(text::toGbk(woodenSword), "\xC4\xBE\xBD\xA3") << "木剑 holds the bytes of 窘 (BE BD)";
    filterBy("Name", QStringLiteral("窘"));
    // Only the altered row 3 is expected, not 木剑.
    EXPECT_EQ(shownColumn(*window, "Name"), QStringList{QStringLiteral("窘迫之粮")});
    // Emptying the filter first, since filter and search narrow together and would otherwise
    // combine.
    filterBy("Name", QString());
    searchName(QStringLiteral("窘"));
    EXPECT_EQ(shownColumn(*window, "Name"), QStringList{QStringLiteral("窘迫之粮")});
    // Searched as a whole character, 剑 does match both swords.
    searchName(QStringLiteral("剑"));
    EXPECT_EQ(shownColumn(*window, "Name"), QStringList({woodenSword, QStringLiteral("铁剑")}));
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

TEST_F(TableViewTest, AComparisonWithANumberShowsOnlyRowsHoldingANumber)
{
    openItems();
    // Confirms the edited row 18 really holds text, so every case below has a non-number row to
    // leave out.
    ASSERT_EQ(readBack(path, "select typeof(Price) from StdItems where rowid=18"), "text");
    // Each expected set keeps only rows whose Price is stored as a number, which drops row 18 in
    // every case.
    const std::string numbers = "where typeof(Price) in ('integer','real') and ";
    // A 400-digit number lies beyond double range, so less than it matches every numeric row (the
    // where becomes numbers and 1) and greater than it matches none (where 0).
    const std::string huge(400, '9');
    const struct {
        QString typed;
        std::string where;
    } cases[] = {
        {QStringLiteral(">1000"), numbers + "Price>1000"},
        {QStringLiteral(">=5000"), numbers + "Price>=5000"},
        {QStringLiteral("<>500"), numbers + "Price<>500"},
        {QStringLiteral("1000~999999"), numbers + "Price between 1000 and 999999"},
        {QStringLiteral("<") + QString::fromStdString(huge), numbers + "1"},
        {QStringLiteral(">") + QString::fromStdString(huge), "where 0"},
    };
    for (const auto &c : cases) {
        filterBy("Price", c.typed);
        // Compared with the engine's rowid order, since no sort has been chosen; the messages keep
        // only 12 characters of the typed text so the long cases stay readable.
        EXPECT_EQ(shownColumn(*window, "Idx"), engineIdx(c.where + " order by rowid")) << c.typed.left(12).toStdString();
        EXPECT_FALSE(shownColumn(*window, "Price").contains(QStringLiteral("很贵"))) << c.typed.left(12).toStdString();
    }
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << "a 400-digit number is a number";
}

TEST_F(TableViewTest, WhileTypingAProblemShowsAtTheFieldAndOnlyEnterOpensABox)
{
    openItems();
    // A lone > is unfinished, and without Enter only the pause after typing can react to it.
    filterBy("Price", QStringLiteral(">"), false);
    QLineEdit *price = filterField("Price");
    ASSERT_TRUE(QTest::qWaitFor([&] { return price->property("filterProblem").toBool(); }, 2000))
        << "the pause after typing marks the field";
    // A further short wait shows that no box follows the mark late.
    QTest::qWait(100);
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << "no box in the middle of typing";
    EXPECT_TRUE(price->toolTip().contains(QStringLiteral("列是数值"))) << price->toolTip().toStdString();
    EXPECT_FALSE(price->styleSheet().isEmpty()) << "a red frame";
    // The unfinished filter is not applied, so the view keeps its 25 rows.
    EXPECT_EQ(shownColumn(*window, "Idx").size(), 25);

    QTest::keyClick(price, Qt::Key_Return);
    ASSERT_EQ(dialogs.messagesAsked().size(), 1u) << "Enter asks for the filter, so it is told";
    // Cleared so the next counts start from zero.
    dialogs.clear();

    // A character GBK cannot hold cannot be searched for; nothing is saved.
    filterBy("Name", QStringLiteral("剑\u0E01"));
    ASSERT_EQ(dialogs.messagesAsked().size(), 1u);
    EXPECT_TRUE(dialogs.messagesAsked()[0].text.contains(QStringLiteral("无法搜索")))
        << dialogs.messagesAsked()[0].text.toStdString();
    // The box speaks of searching, not of saving, since a filter writes nothing to the file.
    EXPECT_FALSE(dialogs.messagesAsked()[0].text.contains(QStringLiteral("无法以GBK编码保存")));
    dialogs.clear();

    // Both changes are left to the pause; waiting for the row count to change shows it applied the
    // corrected price filter.
    filterBy("Name", QString(), false);
    filterBy("Price", QStringLiteral(">1000"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownColumn(*window, "Idx").size() != 25; }, 2000));
    EXPECT_FALSE(price->property("filterProblem").toBool()) << "corrected, the mark goes";
    EXPECT_TRUE(price->styleSheet().isEmpty());
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

// Declared early because WriteCase holds a pointer to a member of this class, which is defined
// below it.
class ViewAfterWrites;

// One write to make in the middle of a narrowed, sorted view; name serves both the printed value
// and the generated test name.
struct WriteCase {
    const char *name;
    void (ViewAfterWrites::*write)();
};

// gtest finds this overload by argument-dependent lookup and prints the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const WriteCase &c, std::ostream *out)
{
    *out << c.name;
}

class ViewAfterWrites : public TableViewTest, public ::testing::WithParamInterface<WriteCase> {
public:
    // 批量修改 of the row under the mouse: Price+1.
    void bulkChange()
    {
        // Registered before the popup is used, because the dialog opens during chooseFromPopup;
        // the callback fills the dialog, clicks OK and hands back the dialog's result.
        dialogs.replyDialog([](QDialog &dialog) {
            auto *columns = test::child<QComboBox>(dialog, "BulkColumn");
            columns->setCurrentIndex(columns->findText(QStringLiteral("Price"), Qt::MatchStartsWith));
            auto *field = test::child<QLineEdit>(dialog, "BulkValue");
            field->setFocus();
            test::typeText(field, QStringLiteral("Price+1"));
            QPushButton *ok = test::child<QDialogButtonBox>(dialog, "BulkButtons")->button(QDialogButtonBox::Ok);
            // An enabled OK shows the expression Price+1 was accepted.
            EXPECT_TRUE(ok->isEnabled());
            QTest::mouseClick(ok, Qt::LeftButton);
            return dialog.result();
        });
        // Row 0 is the first row shown after the descending sort, 铁剑 at rowid 6, whose Price goes
        // from 900 to 901.
        ASSERT_TRUE(chooseFromPopup(*window, 0, test::child<QAction>(*window, "BulkChange")));
        ASSERT_EQ(readBack(path, "select Price from StdItems where rowid=6"), "901") << "铁剑, the first row shown";
    }
    void undo()
    {
        // The cases build on each other: undo bulk-changes first and redo undoes first, so each
        // runs the earlier writes too.
        bulkChange();
        window->undo();
        ASSERT_EQ(readBack(path, "select Price from StdItems where rowid=6"), "900");
    }
    void redo()
    {
        undo();
        window->redo();
        ASSERT_EQ(readBack(path, "select Price from StdItems where rowid=6"), "901");
    }
    void deleteRow()
    {
        // Replies are queued in the order the messages come; allRepliesUsed at the end checks that
        // both were asked.
        dialogs.replyMessage(ui::MessageResult::Ok); // the question
        dialogs.replyMessage(ui::MessageResult::Ok); // 删除成功！
        // Choosing the item at row 0 must remove rowid 6, the first row shown.
        ASSERT_TRUE(chooseFromPopup(*window, 0, test::child<QAction>(*window, "N4")));
        ASSERT_EQ(readBack(path, "select count(*) from StdItems where rowid=6"), "0");
    }
    // Another program adds a sword; the import reads the rows again with a refresh.
    void importRefresh()
    {
        // Inserted through a separate connection with Stdmode 5 and a name holding 剑, so the new
        // row falls inside the view and must appear after the refresh.
        test::execOnFile(path, "insert into StdItems (Idx, Name, StdMode, Price) values (90, '" +
                                   text::toGbk(QStringLiteral("新剑")) + "', 5, 77)");
        window->table()->Refresh();
    }
};

TEST_P(ViewAfterWrites, TheSearchTheFilterAndTheSortStayAppliedAndShown)
{
    openItems();
    // Narrows by category 5 and the 剑 search, then clicks the Price title twice to sort it.
    filterBy("Stdmode", QStringLiteral("5"));
    searchName(QStringLiteral("剑"));
    clickTitle("Price");
    clickTitle("Price"); // descending
    // 剑 is BD A3; as bytes, for the engine's instr goes by characters.
    const std::string view = "where Stdmode=5 and instr(cast(Name as blob), x'BDA3')>0";
    // The engine breaks ties in Price by rowid, so the grid is expected to keep rowid order among
    // equal prices.
    ASSERT_EQ(shownColumn(*window, "Idx"), engineIdx(view + " order by Price desc, rowid"));
    ASSERT_EQ(shownColumn(*window, "Idx").size(), 2);

    (this->*GetParam().write)();
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(shownColumn(*window, "Idx"), engineIdx(view + " order by Price desc, rowid"));
    // The label shows shown rows over total rows; the delete lowers the total and the import
    // raises it.
    EXPECT_EQ(rowCount(), QStringLiteral("%1 / %2 行").arg(engineIdx(view).size()).arg(tableRows()));
    EXPECT_EQ(filterField("Stdmode")->text(), QStringLiteral("5"));
    EXPECT_EQ(test::child<QLineEdit>(*window, "RzEdit1")->text(), QStringLiteral("剑"));
    EXPECT_TRUE(grid->horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(window->rowsNarrowed());
    EXPECT_TRUE(window->rowsSorted());
    EXPECT_TRUE(dialogs.allRepliesUsed());
}

INSTANTIATE_TEST_SUITE_P(EveryReopen, ViewAfterWrites,
                         ::testing::Values(WriteCase{"BulkChange", &ViewAfterWrites::bulkChange},
                                           WriteCase{"Undo", &ViewAfterWrites::undo},
                                           WriteCase{"Redo", &ViewAfterWrites::redo},
                                           WriteCase{"Delete", &ViewAfterWrites::deleteRow},
                                           WriteCase{"ImportRefresh", &ViewAfterWrites::importRefresh}),
                         [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

TEST_F(TableViewTest, RefreshAndTheClearCommandShowEveryRowAndEmptyTheirFields)
{
    openItems();
    // Three narrowings that leave two rows: category 5, Price below 100 and a name search for
    // word.
    const auto narrow = [&] {
        filterBy("Stdmode", QStringLiteral("5"));
        filterBy("Price", QStringLiteral("<100"));
        searchName(QStringLiteral("word"));
        ASSERT_EQ(shownColumn(*window, "Idx").size(), 2);
    };
    // The label switches to its total-only form once nothing narrows the rows.
    const auto expectEveryRow = [&](const char *how) {
        EXPECT_EQ(shownColumn(*window, "Idx").size(), tableRows()) << how;
        EXPECT_EQ(rowCount(), QStringLiteral("共 %1 行").arg(tableRows())) << how;
        for (const char *field : {"Stdmode", "Price"})
            EXPECT_EQ(filterField(field)->text(), QString()) << how << " " << field;
        EXPECT_EQ(test::child<QLineEdit>(*window, "RzEdit1")->text(), QString()) << how;
        EXPECT_FALSE(window->rowsNarrowed()) << how;
        EXPECT_TRUE(window->rowsSorted()) << how << ": the order is no filter";
    };
    // The sort is set once, before the loop, and must survive each of the four ways of clearing.
    clickTitle("Price");
    const std::function<void()> ways[] = {
        [&] { QTest::mouseClick(window->navigator()->button(NavigateButton::Refresh), Qt::LeftButton); },
        [&] {
            // The grid takes focus first so the key combination goes to it.
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        },
        [&] { QTest::mouseClick(test::child<QToolButton>(*window, "ClearFiltersButton0"), Qt::LeftButton); },
        [&] { ASSERT_TRUE(chooseFromPopup(*window, 0, test::child<QAction>(*window, "ClearFilters1"))); },
    };
    // In the same order as ways, for the failure messages.
    const char *names[] = {"navigator refresh", "Ctrl+Shift+L", "button beside the search", "row menu"};
    for (size_t i = 0; i < std::size(ways); ++i) {
        narrow();
        ways[i]();
        expectEveryRow(names[i]);
    }
    // The row menu item carries the same combination the second way presses.
    EXPECT_EQ(test::child<QAction>(*window, "ClearFilters1")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

TEST_F(TableViewTest, TheFilterFieldsStayPutWhenAFilterShowsNoRows)
{
    openItems();
    // Shown so positions and visibility reflect real layout.
    window->show();
    QApplication::processEvents();
    QLineEdit *name = filterField("Name");
    ASSERT_TRUE(name->isVisible());
    // Position in window coordinates, compared again after the grid empties and after the filter
    // changes.
    const QPoint before = name->mapTo(window, QPoint(0, 0));
    typeInto(name, QStringLiteral("没有这个名字"));
    QTest::keyClick(name, Qt::Key_Return);
    // The typed name matches no row, so the model is empty.
    ASSERT_EQ(grid->model()->rowCount(), 0);
    QApplication::processEvents();
    EXPECT_EQ(name->mapTo(window, QPoint(0, 0)), before) << "the clear button stays under the mouse";
    // One backspace changes the text so Enter applies a different filter, and the field still must
    // not move.
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClick(name, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(name->mapTo(window, QPoint(0, 0)), before);
}

} // namespace
} // namespace torvik::dbwindow::testing
