// The category list and the name searches of the database window, driven
// through its fields, boxes and buttons.

#include "tests/dbwindow/DbWindowTestSupport.h"
#include "tests/dbwindow/WindowDriving.h"

#include "dataset/SqliteTable.h"
#include "dbwindow/DbGrid.h"
#include "dbwindow/DbNavigator.h"
#include "tests/support/FileImage.h"
#include "tests/support/NamedChild.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace torvik::dbwindow::testing {
namespace {

// Texts that a search must take as plain text: a column name, both quote
// kinds, statement separators, and a Chinese fragment.
const QString kNames[] = {QStringLiteral("Name"),   QStringLiteral("Names"), QStringLiteral("name"),
                          QStringLiteral("a'b"),    QStringLiteral("\"x\""), QStringLiteral("x"),
                          QStringLiteral("a;b;c"),  QStringLiteral("xa;b;cx"), QStringLiteral("屠龙"),
                          QStringLiteral("屠龙刀"), QStringLiteral("龙")};

// Doubles every single quote and wraps the text in quotes, e.g. a'b becomes 'a''b', so the fixture
// SQL stores each name verbatim.
QString sqlText(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Every searchable table holds the same names.
QString searchFixtureSql()
{
    // All three tables get the same names in kNames order, so every page's search must show the
    // same list; Magic keeps its names in MagName.
    QString sql = QStringLiteral("CREATE TABLE StdItems (Idx INTEGER, Name CHAR(14), StdMode INTEGER);"
                                 "CREATE TABLE Monster (Name CHAR(14), NameColor INTEGER);"
                                 "CREATE TABLE Magic (MagId INTEGER, MagName CHAR(12));");
    // i numbers Idx and MagId from 0 in kNames order; StdMode takes i % 3, so only the values 0, 1
    // and 2 occur.
    int i = 0;
    for (const QString &name : kNames) {
        sql += QStringLiteral("INSERT INTO StdItems VALUES (%1, %2, %3);").arg(i).arg(sqlText(name)).arg(i % 3);
        sql += QStringLiteral("INSERT INTO Monster VALUES (%1, 0);").arg(sqlText(name));
        sql += QStringLiteral("INSERT INTO Magic VALUES (%1, %2);").arg(i).arg(sqlText(name));
        ++i;
    }
    return sql;
}

// One page's search controls and the grid column that shows the names it finds, used with
// shownColumn to read the results.
struct PageControls {
    QLineEdit *field;
    QCheckBox *exact;
    QPushButton *button;
    const char *nameField;
};

class SearchTest : public DbWindowTest {
protected:
    // Pages 0 and 1 search on Name; any other page number gets the third set of controls and
    // MagName.
    PageControls controlsOf(int page) const
    {
        switch (page) {
        case 0: return {test::child<QLineEdit>(*window, "RzEdit1"), test::child<QCheckBox>(*window, "CheckBox2"), test::child<QPushButton>(*window, "RzButton1"), "Name"};
        case 1: return {test::child<QLineEdit>(*window, "RzEdit2"), test::child<QCheckBox>(*window, "CheckBox4"), test::child<QPushButton>(*window, "RzButton4"), "Name"};
        default: return {test::child<QLineEdit>(*window, "RzEdit4"), test::child<QCheckBox>(*window, "CheckBox6"), test::child<QPushButton>(*window, "RzButton5"), "MagName"};
        }
    }

    // Types the text, sets the exact box with a click when it differs, and
    // searches with the button or with Enter in the field.
    void search(const PageControls &c, const QString &text, bool exact, bool withEnter)
    {
        // A click toggles the box, so it is clicked only when its state differs from the wanted
        // one; the assertion confirms the click took effect.
        if (c.exact->isChecked() != exact)
            QTest::mouseClick(c.exact, Qt::LeftButton);
        ASSERT_EQ(c.exact->isChecked(), exact);
        typeInto(c.field, text);
        if (withEnter)
            QTest::keyClick(c.field, Qt::Key_Return);
        else
            QTest::mouseClick(c.button, Qt::LeftButton);
    }

    QComboBox *categories() const { return test::child<QComboBox>(*window, "RzComboBox1"); }
};

// found is the expected name column, in the fixture's insert order.
struct SearchCase {
    QString text;
    bool exact;
    QStringList found;
};

// Exact "Name" finds neither "Names" nor "name", and partial "Name" skips "name", so matching is
// case sensitive; partial "a;b;c" also finds "xa;b;cx", and partial "龙" finds all three names
// holding it, in insert order.
TEST_F(SearchTest, QuotesSemicolonsColumnNamesAndChineseAreSearchedAsPlainText)
{
    openWindow(makeDatabase(scratch, QStringLiteral("search.db"), searchFixtureSql()));
    const SearchCase cases[] = {
        {QStringLiteral("Name"), true, {QStringLiteral("Name")}},
        {QStringLiteral("Name"), false, {QStringLiteral("Name"), QStringLiteral("Names")}},
        {QStringLiteral("a'b"), true, {QStringLiteral("a'b")}},
        {QStringLiteral("a'b"), false, {QStringLiteral("a'b")}},
        {QStringLiteral("\"x\""), true, {QStringLiteral("\"x\"")}},
        {QStringLiteral("\"x\""), false, {QStringLiteral("\"x\"")}},
        {QStringLiteral("a;b;c"), true, {QStringLiteral("a;b;c")}},
        {QStringLiteral("a;b;c"), false, {QStringLiteral("a;b;c"), QStringLiteral("xa;b;cx")}},
        {QStringLiteral("屠龙"), true, {QStringLiteral("屠龙")}},
        {QStringLiteral("屠龙"), false, {QStringLiteral("屠龙"), QStringLiteral("屠龙刀")}},
        {QStringLiteral("龙"), false, {QStringLiteral("屠龙"), QStringLiteral("屠龙刀"), QStringLiteral("龙")}},
        {QStringLiteral("name"), true, {QStringLiteral("name")}},
    };
    // The whole case list runs on each of the three pages; the exact box keeps its state from case
    // to case because search() only clicks it on a change.
    for (int page = 0; page < 3; ++page) {
        choosePage(*window, page);
        const PageControls c = controlsOf(page);
        bool withEnter = false;
        for (const SearchCase &sc : cases) {
            search(c, sc.text, sc.exact, withEnter);
            EXPECT_EQ(shownColumn(*window, c.nameField), sc.found)
                << "page " << page << (sc.exact ? " exact " : " partial ") << sc.text.toStdString()
                << (withEnter ? " (Enter)" : " (button)");
            // The trigger alternates: even-numbered cases use the button, odd ones Enter; with
            // twelve cases and the reset per page, each case uses the same trigger on every page.
            withEnter = !withEnter;
        }
    }
    // None of these texts may raise a message.
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

TEST_F(SearchTest, PartialSearchIsCaseSensitiveAndAnEmptyFieldListsAllAgain)
{
    openWindow(scratch.copyFixture(QStringLiteral("game-plain.db")));
    const PageControls c = controlsOf(0);
    // The game-plain fixture holds both "sword" and "Sword"; each partial search finds only the
    // one with matching case.
    search(c, QStringLiteral("sword"), false, false);
    EXPECT_EQ(shownColumn(*window, "Name"), QStringList{QStringLiteral("sword")});
    search(c, QStringLiteral("Sword"), false, true);
    EXPECT_EQ(shownColumn(*window, "Name"), QStringList{QStringLiteral("Sword")});

    // The window is made active so that QApplication::focusWidget reports the focus inside it.
    window->activateWindow();
    QApplication::setActiveWindow(window->window());
    // Focus is put on another page's button first, so the check below shows that the empty search
    // itself moved the focus to the field.
    test::child<QPushButton>(*window, "RzButton4")->setFocus();
    search(c, QString(), false, false);
    // An empty search removes the filter and lists all 25 rows of the fixture.
    EXPECT_EQ(window->grid()->model()->rowCount(), 25);
    EXPECT_TRUE(window->table()->Filter().empty());
    EXPECT_EQ(QApplication::focusWidget(), test::child<QLineEdit>(*window, "RzEdit1")) << "an empty search focuses the field";
}

TEST_F(SearchTest, TheRowCountFollowsSearchesInsertsAndDeletes)
{
    openWindow(scratch.copyFixture(QStringLiteral("game-plain.db")));
    QLabel *count = test::child<QLabel>(*window, "RowCountLabel");
    ASSERT_TRUE(count->isVisible());
    // With no search the label shows only the total; during a search it shows the rows found over
    // the total.
    EXPECT_EQ(count->text(), QStringLiteral("共 25 行"));
    const PageControls c = controlsOf(0);
    search(c, QStringLiteral("剑"), false, false);
    const int found = window->grid()->model()->rowCount();
    ASSERT_GT(found, 0);
    ASSERT_LT(found, 25);
    EXPECT_EQ(count->text(), QStringLiteral("%1 / 25 行").arg(found));

    // A row deleted from the narrowed view leaves one fewer of both.
    dialogs.replyMessage(ui::MessageResult::Ok);
    window->grid()->setFocus();
    // Ctrl+Delete on the grid deletes the current row once the queued Ok answers the confirmation;
    // both the found count and the total drop by one.
    QTest::keyClick(window->grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(count->text(), QStringLiteral("%1 / 24 行").arg(found - 1));

    search(c, QString(), false, false);
    // Once the search is emptied the label shows the new total, 24.
    EXPECT_EQ(count->text(), QStringLiteral("共 24 行"));
    choosePage(*window, 1);
    // On page 1 the label follows that table's own row count.
    EXPECT_EQ(count->text(), QStringLiteral("共 %1 行").arg(window->grid()->model()->rowCount()));
}

// The count a search shows beside its rows is the table's as it is now: the
// rows the last open found, or counted anew once anything wrote to the table.
TEST_F(SearchTest, TheTotalBesideASearchCountsRowsWrittenSinceTheOpen)
{
    const QString path = scratch.copyFixture(QStringLiteral("game-plain.db"));
    openWindow(path);
    QLabel *count = test::child<QLabel>(*window, "RowCountLabel");
    const PageControls c = controlsOf(0);
    search(c, QStringLiteral("剑"), false, false);
    const int found = window->grid()->model()->rowCount();
    EXPECT_EQ(count->text(), QStringLiteral("%1 / 25 行").arg(found));
    // Written through another connection, so the window's open does not know of these rows; they
    // set only Idx, so their Name is NULL.
    test::execOnFile(path, "insert into StdItems (Idx) values (900); insert into StdItems (Idx) values (901);");
    search(c, QString(), false, false);
    // 25 + 2 = 27: the total is counted anew after the outside write.
    EXPECT_EQ(count->text(), QStringLiteral("共 27 行"));
    test::execOnFile(path, "delete from StdItems where Idx=900");
    search(c, QStringLiteral("剑"), false, false);
    // The remaining inserted row has no name and cannot match, so the found count is unchanged
    // while the total is now 26.
    EXPECT_EQ(count->text(), QStringLiteral("%1 / 26 行").arg(found));
}

TEST_F(SearchTest, ATextGbkCannotHoldIsRefusedAndTheViewStays)
{
    openWindow(scratch.copyFixture(QStringLiteral("game-plain.db")));
    search(controlsOf(0), QStringLiteral("sword"), false, false);
    // U+0E01 has no GBK form; the search is refused with a message naming that character.
    search(controlsOf(0), QStringLiteral("木剑\u0E01"), false, true);
    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("\u0E01"))) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("无法搜索"))) << "nothing is saved by a search";
    // The refused search leaves the grid on the earlier result.
    EXPECT_EQ(shownColumn(*window, "Name"), QStringList{QStringLiteral("sword")}) << "the earlier search still shows";
}

TEST_F(SearchTest, ACategoryListsOnlyItsItemsAndNoneListsAllAgain)
{
    const QString path = scratch.copyFixture(QStringLiteral("game-plain.db"));
    openWindow(path);
    QComboBox *list = categories();
    // Item 0 is the no-category entry; the other items carry a StdMode value as their data.
    ASSERT_EQ(list->itemText(0), QStringLiteral("无"));
    const int weapons = list->findData(QStringLiteral("5"));
    ASSERT_GT(weapons, 0);
    list->setFocus();
    // The entry is reached with Down keys from item 0, as a user would move through the list.
    for (int i = 0; i < weapons; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), weapons);

    const QStringList modes = shownColumn(*window, "StdMode");
    // The grid must show exactly as many rows as the file holds with StdMode 5, and each of them
    // must show 5.
    EXPECT_EQ(qsizetype(std::stoi(readBack(path, "select count(*) from StdItems where StdMode=5"))), modes.size());
    EXPECT_FALSE(modes.isEmpty());
    for (const QString &mode : modes)
        EXPECT_EQ(mode, QStringLiteral("5"));

    // Home goes back to item 0, which removes the category filter and lists all 25 rows.
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(window->grid()->model()->rowCount(), 25);
    EXPECT_TRUE(window->table()->Filter().empty());
}

TEST_F(SearchTest, AfterASearchRefreshListsAllRowsAndEmptiesTheSearchControls)
{
    openWindow(scratch.copyFixture(QStringLiteral("game-plain.db")));
    search(controlsOf(0), QStringLiteral("sword"), false, false);
    ASSERT_EQ(window->grid()->model()->rowCount(), 1);
    // A search narrows the rows without leaving the table's Filtered flag on.
    EXPECT_FALSE(window->table()->Filtered()) << "the flag is off again after the filter step";

    // The navigator's refresh drops the search, empties the field and resets the label to the
    // total.
    QTest::mouseClick(window->navigator()->button(NavigateButton::Refresh), Qt::LeftButton);
    EXPECT_EQ(window->grid()->model()->rowCount(), 25);
    EXPECT_EQ(test::child<QLineEdit>(*window, "RzEdit1")->text(), QString()) << "the field no longer says what no longer holds";
    EXPECT_EQ(test::child<QLabel>(*window, "RowCountLabel")->text(), QStringLiteral("共 25 行"));
    // N2 visible and N5 enabled mean no narrowing or sort is left; SortFilterTest shows a sort or
    // column filter hides N2 and disables N5.
    window->prepareRowMenu();
    EXPECT_TRUE(test::child<QAction>(*window, "N2")->isVisible()) << "every row shows, in the file's order";
    EXPECT_TRUE(test::child<QAction>(*window, "N5")->isEnabled());
}

TEST_F(SearchTest, APageChangeResetsTheCategoryAndTheNameFieldButNotTheExactBox)
{
    openWindow(scratch.copyFixture(QStringLiteral("game-plain.db")));
    // The exact box is checked here so that the check after the page change shows the box keeps
    // its state.
    QTest::mouseClick(test::child<QCheckBox>(*window, "CheckBox2"), Qt::LeftButton);
    categories()->setFocus();
    QTest::keyClick(categories(), Qt::Key_Down);
    typeInto(test::child<QLineEdit>(*window, "RzEdit1"), QStringLiteral("sword"));
    choosePage(*window, 1);
    choosePage(*window, 0);
    // Coming back to page 0, the category is back on item 0 and the name field is empty, so all 25
    // rows show.
    EXPECT_EQ(categories()->currentIndex(), 0);
    EXPECT_TRUE(test::child<QLineEdit>(*window, "RzEdit1")->text().isEmpty());
    EXPECT_TRUE(test::child<QCheckBox>(*window, "CheckBox2")->isChecked());
    EXPECT_EQ(window->grid()->model()->rowCount(), 25);
}

TEST_F(SearchTest, TheInnerDemonSearchIsLaidOutButDisabled)
{
    openWindow(scratch.copyFixture(QStringLiteral("game-plain.db")));
    // These four controls are laid out but all disabled.
    for (QWidget *w : {static_cast<QWidget *>(test::child<QLineEdit>(*window, "RzEdit3")), static_cast<QWidget *>(test::child<QCheckBox>(*window, "CheckBox8")),
                       static_cast<QWidget *>(test::child<QPushButton>(*window, "RzButton8")), static_cast<QWidget *>(test::child<QComboBox>(*window, "RzComboBox4"))})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(test::child<QComboBox>(*window, "RzComboBox2")->isEnabled());
    EXPECT_FALSE(test::child<QComboBox>(*window, "RzComboBox3")->isEnabled());
    // Only the first of the three category lists is enabled.
    EXPECT_TRUE(test::child<QComboBox>(*window, "RzComboBox1")->isEnabled());
}

} // namespace
} // namespace torvik::dbwindow::testing
