/*
 * These tests check which column titles the database window's grid shows on each tab page: the
 * table's field names, or the page's own label list, chosen by a check box on that page. The
 * fixture opens a fresh copy of game-plain.db before each test. fieldNameBox maps a page index
 * from 0 to 4 to its check box, and reopen re-reads the table through the navigator so a test can
 * check that the choice survives a refresh. ColumnPositionTest builds its own databases to show
 * that labels are applied by column position, and that showColumnLabels leaves things as they were
 * without an open table or for an unknown page.
 */
#include "tests/dbwindow/DbWindowTestSupport.h"

#include "dataset/SqliteTable.h"
#include "dbwindow/DbGrid.h"
#include "dbwindow/DbNavigator.h"
#include "tests/support/NamedChild.h"

#include <QCheckBox>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace torvik::dbwindow::testing {
namespace {

class DbWindowLabelsTest : public DbWindowTest {
protected:
    // SetUp runs before each test, so every test gets its own window on its own copy of the
    // fixture and no box state carries over.
    void SetUp() override { openWindow(scratch.copyFixture(QStringLiteral("game-plain.db"))); }

    QCheckBox *fieldNameBox(int page) const
    {
        // Pages 0 to 3 use boxes 1 to 4, but page 4 uses RzCheckBox7; callers pass 0 to 4 because
        // the array holds five entries.
        QCheckBox *boxes[] = {test::child<QCheckBox>(*window, "RzCheckBox1"), test::child<QCheckBox>(*window, "RzCheckBox2"), test::child<QCheckBox>(*window, "RzCheckBox3"), test::child<QCheckBox>(*window, "RzCheckBox4"),
                              test::child<QCheckBox>(*window, "RzCheckBox7")};
        return boxes[page];
    }
    // A refresh through the navigator re-reads the table, so each test can check that the title
    // choice is applied again after the data reloads.
    void reopen() { window->navigator()->BtnClick(NavigateButton::Refresh); }
};

TEST_F(DbWindowLabelsTest, FieldNameBoxesStartAsTheirPagesExpect)
{
    for (int page = 0; page < 5; ++page) {
        // Items and monsters start with field names, the other pages with labels.
        EXPECT_EQ(fieldNameBox(page)->isChecked(), page < 2) << page;
        // Every one of the five boxes carries the same caption and tooltip, whichever state it
        // starts in.
        EXPECT_EQ(fieldNameBox(page)->text(), QStringLiteral("显示数据库字段名"));
        EXPECT_EQ(fieldNameBox(page)->toolTip(), QStringLiteral("显示数据库中各字段的名称。"));
    }
}

TEST_F(DbWindowLabelsTest, SkillAndDemonPagesShowLabelsAtOnceAndTheirBoxesAgreeAcrossReopens)
{
    for (int page : {2, 3}) {
        SCOPED_TRACE(page);
        choosePage(*window, page);
        // The table must be active after the page change; otherwise titles and fieldNames could
        // both be empty and the comparisons below would pass on nothing.
        ASSERT_TRUE(window->table()->Active());
        EXPECT_FALSE(fieldNameBox(page)->isChecked()) << "the box says what the titles show";
        EXPECT_EQ(titles(*window), pageLabels(page));

        QTest::mouseClick(fieldNameBox(page), Qt::LeftButton); // checked: field names
        EXPECT_TRUE(fieldNameBox(page)->isChecked());
        EXPECT_EQ(titles(*window), fieldNames(*window));
        // The refresh must not put the titles back to the page's starting choice; it has to keep
        // the state the click left.
        reopen();
        EXPECT_EQ(titles(*window), fieldNames(*window)) << "a reopen keeps what the box says";

        QTest::mouseClick(fieldNameBox(page), Qt::LeftButton); // unchecked: labels
        EXPECT_EQ(titles(*window), pageLabels(page));
        reopen();
        EXPECT_EQ(titles(*window), pageLabels(page));
    }
}

TEST_F(DbWindowLabelsTest, MonsterLabelsFollowTheBoxAcrossReopens)
{
    choosePage(*window, 1);
    EXPECT_EQ(titles(*window), fieldNames(*window));
    // The monster box starts checked, so the first click() unchecks it and switches to labels, and
    // the second switches back.
    test::child<QCheckBox>(*window, "RzCheckBox2")->click();
    EXPECT_EQ(titles(*window), pageLabels(1));
    reopen();
    EXPECT_EQ(titles(*window), pageLabels(1));
    test::child<QCheckBox>(*window, "RzCheckBox2")->click();
    EXPECT_EQ(titles(*window), fieldNames(*window));
    reopen();
    EXPECT_EQ(titles(*window), fieldNames(*window));
}

TEST_F(DbWindowLabelsTest, PetPageIsLabelledAndItemsGetLabelsWhenTheirBoxIsCleared)
{
    choosePage(*window, 4);
    EXPECT_EQ(titles(*window), pageLabels(4));
    // The pet page check comes first because it needs no click: its box starts unchecked, so
    // labels show at once.
    choosePage(*window, 0);
    test::child<QCheckBox>(*window, "RzCheckBox1")->click();
    EXPECT_EQ(titles(*window), pageLabels(0));
}

TEST_F(DbWindowLabelsTest, APageChangeResetsTheItemsFilterControlsAndKeepsTheExactBoxes)
{
    // Sets every item-page filter control and a raw table filter, so the page switch has something
    // to reset.
    test::child<QComboBox>(*window, "RzComboBox1")->setCurrentIndex(6);
    test::child<QLineEdit>(*window, "RzEdit1")->setText(QStringLiteral("剑"));
    test::child<QCheckBox>(*window, "CheckBox2")->setChecked(true);
    test::child<QLineEdit>(*window, "RzEdit2")->setText(QStringLiteral("鸡"));
    window->table()->setFilter("Stdmode=5");
    choosePage(*window, 1);
    // The page change drops the table filter entirely: the text is empty and Filtered() is off.
    EXPECT_EQ(window->table()->Filter(), "");
    EXPECT_FALSE(window->table()->Filtered());
    EXPECT_EQ(test::child<QLineEdit>(*window, "RzEdit2")->text(), QString()) << "the page that becomes active clears its name field";
    choosePage(*window, 0);
    // Back on items, the combo returns to index 0 and RzEdit1 is cleared, while CheckBox2 keeps
    // its check.
    EXPECT_EQ(test::child<QComboBox>(*window, "RzComboBox1")->currentIndex(), 0);
    EXPECT_EQ(test::child<QLineEdit>(*window, "RzEdit1")->text(), QString());
    EXPECT_TRUE(test::child<QCheckBox>(*window, "CheckBox2")->isChecked());
    // All 25 StdItems rows of the fixture show, so no filter is left over from before the switch.
    EXPECT_EQ(window->grid()->model()->rowCount(), 25);
}

class ColumnPositionTest : public DbWindowTest {};

TEST_F(ColumnPositionTest, LabelsGoByPositionWithFewerAndMoreColumnsThanTheList)
{
    // Monster gets 36 integer columns named C0 to C35, more than the monster page's label list;
    // StdItems gets only 3 columns, fewer than the item list.
    QString monster = QStringLiteral("create table Monster (");
    // For i = 0 the separator is empty, giving "C0 INTEGER"; later columns get ", " before them,
    // e.g. ", C1 INTEGER".
    for (int i = 0; i < 36; ++i)
        monster += QStringLiteral("%1C%2 INTEGER").arg(i ? QStringLiteral(", ") : QString()).arg(i);
    monster += QStringLiteral(");");
    const QString path = makeDatabase(
        scratch, QStringLiteral("odd.db"),
        QStringLiteral("create table StdItems (Name CHAR(14), Idx INTEGER, Stdmode INTEGER);"
                       "insert into StdItems values ('木剑', 0, 5);") +
            monster);
    openWindow(path);
    test::child<QCheckBox>(*window, "RzCheckBox1")->click();
    // With 3 columns only the first three item labels are used, by position: column 0 (Name here)
    // takes label 0.
    EXPECT_EQ(titles(*window), pageLabels(0).mid(0, 3)) << "surplus labels unused; Name carries the first label";

    choosePage(*window, 1);
    test::child<QCheckBox>(*window, "RzCheckBox2")->click();
    const QStringList shown = titles(*window);
    ASSERT_EQ(shown.size(), 36);
    // The first 34 columns take the page's 34 labels, and the two extra columns keep their field
    // names C34 and C35.
    EXPECT_EQ(shown.mid(0, 34), pageLabels(1));
    EXPECT_EQ(shown.mid(34), (QStringList{QStringLiteral("C34"), QStringLiteral("C35")}));
}

TEST_F(ColumnPositionTest, ApplyingLabelsWithoutAnOpenTableOrForAnUnknownPageDoesNothing)
{
    {
        // A window that never opened a database has a grid model with no columns, and applying
        // labels must leave it that way.
        TFrmDBMain unopened;
        unopened.showColumnLabels(0);
        EXPECT_EQ(unopened.grid()->model()->columnCount(), 0);
    }
    openWindow(scratch.copyFixture(QStringLiteral("game-plain.db")));
    // Page 7 is outside pages 0 to 4, so the titles stay the field names the items page starts
    // with.
    window->showColumnLabels(7);
    EXPECT_EQ(titles(*window), fieldNames(*window));
}

} // namespace
} // namespace torvik::dbwindow::testing
