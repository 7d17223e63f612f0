// The skill power test and the monster name-colour slider: their arithmetic
// on its own, and both aids worked through their controls.

#include "tests/dbwindow/DbWindowTestSupport.h"

#include "dataset/SqliteTable.h"
#include "dbwindow/DbGrid.h"
#include "dbwindow/NameColors.h"
#include "dbwindow/PowerTest.h"
#include "tests/dbwindow/WindowDriving.h"
#include "tests/support/NamedChild.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <limits>

namespace torvik::dbwindow::testing {
namespace {

// Draws that always give the lowest or the highest value random(n) can give.
const RandomDraw lowest = [](int) { return 0; };
const RandomDraw highest = [](int n) { return n - 1; };

// The cases show that RandomBetween returns its lower bound when the upper one is not above it,
// and lower plus draw(upper - lower) otherwise: 100 + 99 = 199. SkillPower adds the lower bound
// and two draws over the range, so 10 to 30 with highest adds 10 + 19 + 19, while a reversed range
// adds only its lower value. AttackValue adds the spread only when it is positive.
TEST(PowerTestArithmetic, DrawsStayBelowTheUpperBound)
{
    EXPECT_EQ(RandomBetween(100, 100, highest), 100);
    EXPECT_EQ(RandomBetween(100, 90, highest), 100);
    EXPECT_EQ(RandomBetween(100, 200, lowest), 100);
    EXPECT_EQ(RandomBetween(100, 200, highest), 199) << "MaxPower itself is never reached";
    EXPECT_EQ(SkillPower(50, 10, 10, highest), 60);
    EXPECT_EQ(SkillPower(50, 10, 30, highest), 50 + 10 + 19 + 19);
    EXPECT_EQ(SkillPower(50, 30, 10, highest), 80);
    EXPECT_EQ(AttackValue(250, 151), 401);
    EXPECT_EQ(AttackValue(250, 0), 250);
    EXPECT_EQ(AttackValue(250, -149), 250);
}

// Each case is (short)(maxDc - dc) + 1. For example, 0/40000 gives 40000, which wraps to -25536
// and then becomes -25535. 0/32767 stays 32767 and becomes 32768, while 0/32768 wraps to -32768
// and becomes -32767.
TEST(PowerTestArithmetic, TheSpreadIsASigned16BitDifferencePlusOne)
{
    struct Case {
        int dc, maxDc, spread;
    } cases[] = {{150, 300, 151}, {0, 40000, -25535}, {40000, 0, 25537}, {300, 150, -149}, {0, 32767, 32768}, {0, 32768, -32767}};
    for (const Case &c : cases)
        EXPECT_EQ(attackSpread(c.dc, c.maxDc), c.spread) << c.dc << "/" << c.maxDc;
}

TEST(PowerTestArithmetic, RoundingTakesHalvesToTheEvenNeighbour)
{
    // Only an exact .5 goes to the even neighbour, and 2.4999 and 2.5001 round normally. -0.5
    // gives -0.0, which compares equal to 0.
    const double cases[][2] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {2.4999, 2}, {2.5001, 3}, {58.327, 58}, {-0.5, 0}, {-1.5, -2}};
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c[0]), c[1]) << c[0];
}

// With level 5 and rate 5 the result is 401 / 55 * 8, which is about 58.33, and the window rounds
// it to 58. A zero rate throws even when the attack is 0, and the message is compared byte for
// byte with the one the window later shows.
TEST(PowerTestArithmetic, AZeroShieldStrengthRaisesTheDivisionError)
{
    EXPECT_DOUBLE_EQ(realDamage(401, 5, 5.0), 401.0 / 55 * 8);
    try {
        realDamage(401, 5, 0);
        ADD_FAILURE() << "no error";
    } catch (const EMathError &e) {
        EXPECT_STREQ(e.what(), "浮点数除以零");
    }
    EXPECT_THROW(realDamage(0, 3, 0), EMathError);
}

TEST(NameColorTableTest, HoldsTheGameClientsColours)
{
    // The table must hold exactly 256 entries, one for each value the slider can reach.
    static_assert(std::tuple_size_v<decltype(NameColorTable)> == 256);
    EXPECT_EQ(NameColorOf(0), QColor(0, 0, 0));
    EXPECT_EQ(NameColorOf(8), QColor(85, 128, 151));
    EXPECT_EQ(NameColorOf(146), QColor(68, 221, 255));
    EXPECT_EQ(NameColorOf(191), QColor(202, 53, 44));
    EXPECT_EQ(NameColorOf(249), QColor(255, 0, 0));
    EXPECT_EQ(NameColorOf(255), QColor(255, 255, 255));
}

// Every test here starts on page 2, the skills page, of a fresh copy of game-plain.db.
class PowerTestWindow : public DbWindowTest {
protected:
    void SetUp() override
    {
        openWindow(scratch.copyFixture(QStringLiteral("game-plain.db")));
        choosePage(*window, 2);
    }

    // Replaces a box's text the way the user types it.
    static void typeNumber(QAbstractSpinBox *box, const QString &text)
    {
        // The box needs the focus for the keys to reach it, and Ctrl+A followed by Backspace
        // clears the old text. Without them the digits would be added to what is already there.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }

    void setSkill(int power, int maxPower, int defPower, int defMaxPower, int dc, int maxDc)
    {
        // The boxes are typed in this order, one after another. Each box runs through typeNumber,
        // so it changes the way a user's typing would.
        const std::pair<QSpinBox *, int> boxes[] = {
            {box("EditPower"), power}, {box("EditMaxPower"), maxPower}, {box("EditDefPower"), defPower},
            {box("EditDefMaxPower"), defMaxPower}, {box("EditDC"), dc}, {box("EditMaxDC"), maxDc}};
        for (const auto &[box, value] : boxes)
            typeNumber(box, QString::number(value));
    }

    // RzButton9 is the button that runs the power test. Clicking it, rather than calling the
    // handler, goes through the same path a user's click does.
    void test() { QTest::mouseClick(test::child<QPushButton>(*window, "RzButton9"), Qt::LeftButton); }
    QSpinBox *box(const char *name) { return test::child<QSpinBox>(*window, name); }
};

// The spread 300 - 150 + 1 = 151 is positive, so the base is 150 + 100 + 151 = 401. A power range
// of 100 to 100 leaves nothing to chance, so every run gives the same numbers and shows no
// message.
TEST_F(PowerTestWindow, TheWorkedExampleGives401And58)
{
    setSkill(100, 100, 0, 0, 150, 300);
    for (int run = 0; run < 5; ++run) {
        test();
        EXPECT_EQ(box("EditBasePower")->value(), 401);
        EXPECT_EQ(box("EditDamage")->value(), 58);
    }
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

// These cases check that the base is DC plus the skill power, with the spread added only when it
// is above zero.
TEST_F(PowerTestWindow, TheSpreadAddsOnlyWhenPositive)
{
    struct Case {
        int dc, maxDc, base, damage;
    } cases[] = {
        {0, 40000, 100, 15},           // spread -25535: the skill power alone
        {300, 150, 400, 58},           // spread -149: DC plus the skill power
        {40000, 0, 65535, 9547},       // spread 25537: 65637 shows as 65535, the damage comes from 65637
    };
    for (const Case &c : cases) {
        setSkill(100, 100, 0, 0, c.dc, c.maxDc);
        test();
        EXPECT_EQ(box("EditBasePower")->value(), c.base) << c.dc << "/" << c.maxDc;
        EXPECT_EQ(box("EditDamage")->value(), c.damage) << c.dc << "/" << c.maxDc;
    }
}

TEST_F(PowerTestWindow, DrawnPowerStaysInItsRange)
{
    // The spread is (9 - 10) + 1 = 0. The power range 100 to 110 draws 100 to 109, and the defence
    // adds 5 plus two draws of at most 2. The two bounds are the sums when every draw is lowest
    // and when every draw is highest.
    setSkill(100, 110, 5, 8, 10, 9); // spread 0: adds nothing
    for (int run = 0; run < 200; ++run) {
        test();
        const int base = box("EditBasePower")->value();
        ASSERT_GE(base, 10 + 100 + 5);
        ASSERT_LE(base, 10 + 109 + 5 + 2 + 2);
    }
}

TEST_F(PowerTestWindow, ARealDamageBeyondTheBoxShowsAsItsMaximum)
{
    // With maximum inputs, a shield level of 0 and a rate of 0.01, the real damage goes far past
    // 65535, and the box clamps it to its maximum.
    setSkill(65535, 65535, 0, 0, 65535, 65535);
    typeNumber(box("EditMagBubbleDefenceLevel"), QStringLiteral("0"));
    typeNumber(test::child<QDoubleSpinBox>(*window, "EditMagBubbleDefenceRate"), QStringLiteral("0.01"));
    test();
    EXPECT_EQ(box("EditBasePower")->value(), 65535);
    EXPECT_EQ(box("EditDamage")->value(), 65535);
}

TEST_F(PowerTestWindow, ABoxWhoseTextIsNoNumberReadsAsZero)
{
    setSkill(100, 100, 0, 0, 150, 300);
    // Emptying the text does not change the spin box's value, so this shows that runPowerTest
    // reads the text itself.
    typeNumber(box("EditDC"), QString()); // emptied, still being edited
    ASSERT_EQ(box("EditDC")->value(), 150) << "the box itself still holds its last number";
    window->runPowerTest();
    // The empty DC reads as 0, and the spread for 0/300 is 301, so the base is 0 + 100 + 301.
    EXPECT_EQ(box("EditBasePower")->value(), 0 + 100 + 301);
}

// The first run leaves 58 as the real damage. The second run, with a zero rate, writes its base of
// 200 + 150 + 151 = 501 before the division fails. The failure is shown as one error message
// carrying the EMathError text.
TEST_F(PowerTestWindow, AZeroShieldStrengthIsReportedAndLeavesTheRealDamage)
{
    setSkill(100, 100, 0, 0, 150, 300);
    test();
    ASSERT_EQ(box("EditDamage")->value(), 58);
    setSkill(200, 200, 0, 0, 150, 300);
    typeNumber(test::child<QDoubleSpinBox>(*window, "EditMagBubbleDefenceRate"), QStringLiteral("0"));
    test();
    EXPECT_EQ(box("EditBasePower")->value(), 501) << "the output damage is already shown";
    EXPECT_EQ(box("EditDamage")->value(), 58) << "the real damage keeps its value";
    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, QStringLiteral("浮点数除以零"));
    EXPECT_EQ(asked[0].icon, ui::MessageIcon::Error);
}

class NameColourSlider : public DbWindowTest {
protected:
    // Each accessor looks its widget up by object name on every call.
    QSlider *slider() const { return test::child<QSlider>(*window, "RzDBTrackBar1"); }
    // The preview is read from the label's WindowText colour in its palette.
    QColor preview() const { return test::child<QLabel>(*window, "LableMonNameColor")->palette().color(QPalette::WindowText); }
    void slide(Qt::Key key, int times = 1)
    {
        // The slider needs the focus, or the key presses would go to another widget.
        slider()->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(slider(), key);
    }
};

// Each slider move writes the colour straight into the current monster's row in the file. End goes
// to 255 and six Left presses go to 249. The count of 6 rows shows that no row was added.
TEST_F(NameColourSlider, WritesTheColourIntoTheCurrentMonsterAndPreviewsIt)
{
    const QString path = scratch.copyFixture(QStringLiteral("game-plain.db"));
    openWindow(path);
    EXPECT_EQ(preview(), QColor(Qt::black));
    choosePage(*window, 1);
    window->table()->setRecNo(3);
    const std::string name = window->table()->FieldByName("Name")->AsString();
    const std::string row = "select NameColor from Monster where Name='" + name + "'";

    slide(Qt::Key_End);
    slide(Qt::Key_Left, 6);
    EXPECT_EQ(slider()->value(), 249);
    EXPECT_EQ(preview(), QColor(255, 0, 0));
    EXPECT_EQ(readBack(path, row), "249");

    slide(Qt::Key_Home);
    // 0 previews as NameColorOf(255), not as the black that index 0 holds.
    EXPECT_EQ(preview(), QColor(255, 255, 255)) << "0 previews as white";
    EXPECT_EQ(readBack(path, row), "0");
    EXPECT_EQ(readBack(path, "select count(*) from Monster"), "6");
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

// With no monster rows, the slider still moves and previews, but nothing is inserted. The table
// stays in browse and the grid stays empty.
TEST_F(NameColourSlider, OnAnEmptyTableItPreviewsAndWritesNothing)
{
    const QString path = makeDatabase(scratch, QStringLiteral("empty.db"),
                                      QStringLiteral("CREATE TABLE StdItems (Idx INTEGER, Name CHAR(14));"
                                                     "CREATE TABLE Monster (Name CHAR(14), NameColor INTEGER);"));
    openWindow(path);
    choosePage(*window, 1);
    slide(Qt::Key_PageUp);
    EXPECT_EQ(preview(), NameColorOf(10));
    EXPECT_EQ(readBack(path, "select count(*) from Monster"), "0");
    EXPECT_EQ(window->table()->State(), dataset::TDataSetState::dsBrowse);
    EXPECT_EQ(window->grid()->model()->rowCount(), 0);
}

TEST_F(NameColourSlider, ARefusedWriteIsReported)
{
    // The trigger aborts every update of Monster, so any write of the colour fails.
    const QString path = makeDatabase(scratch, QStringLiteral("refusing.db"),
                                      QStringLiteral("CREATE TABLE StdItems (Idx INTEGER, Name CHAR(14));"
                                                     "CREATE TABLE Monster (Name CHAR(14), NameColor INTEGER);"
                                                     "INSERT INTO Monster VALUES ('鹿', 10);"
                                                     "CREATE TRIGGER keep BEFORE UPDATE ON Monster"
                                                     " BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    openWindow(path);
    choosePage(*window, 1);
    slide(Qt::Key_PageUp);
    // The error message only arrives once the event loop runs.
    QApplication::processEvents();
    ASSERT_EQ(dialogs.messagesAsked().size(), 1u) << "the user learns the colour was not written";
    EXPECT_TRUE(dialogs.messagesAsked()[0].text.contains(QStringLiteral("refused")));
    // quote shows that the value stays the integer 10.
    EXPECT_EQ(readBack(path, "select quote(NameColor) from Monster"), "10");
}

// Moving between rows only loads each stored colour into the slider and the preview. The file
// comparison before and after proves that loading writes nothing back.
TEST_F(NameColourSlider, ShowsEachMonstersColourAsDownReachesItAndWritesNothing)
{
    const QString path = scratch.copyFixture(QStringLiteral("game-plain.db"));
    openWindow(path);
    choosePage(*window, 1);
    const std::string before = readBack(path, "select group_concat(quote(NameColor), ',') from Monster");
    TDbGrid *grid = window->grid();
    grid->setFocus();
    // The click on the first cell makes row 0 current before any Down press.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(0, 0)).center());
    const int stored[] = {10, 20, 255, 249, 0, 150};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid->currentIndex().row(), row);
        EXPECT_EQ(slider()->value(), stored[row]);
        // A stored 0 previews as colour 255, the same as the slider.
        EXPECT_EQ(preview(), NameColorOf(stored[row] == 0 ? 255 : stored[row]));
        if (row < 5)
            QTest::keyClick(grid, Qt::Key_Down);
    }
    EXPECT_EQ(readBack(path, "select group_concat(quote(NameColor), ',') from Monster"), before);
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

// Each Down press reloads the power inputs and the skill name from the new current row.
TEST_F(PowerTestWindow, TheSkillInputsFollowTheCurrentSkillAsDownReachesIt)
{
    choosePage(*window, 2);
    TDbGrid *grid = window->grid();
    grid->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualRect(grid->model()->index(0, 0)).center());
    const int power[] = {100, 50, 0, 200, 15};
    const int maxPower[] = {100, 120, 0, 260, 10};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(test::child<QSpinBox>(*window, "EditPower")->value(), power[row]);
        EXPECT_EQ(test::child<QSpinBox>(*window, "EditMaxPower")->value(), maxPower[row]);
        EXPECT_EQ(test::child<QLineEdit>(*window, "EditMagicName")->text(),
                  grid->model()->index(row, 1).data().toString());
        if (row < 4)
            QTest::keyClick(grid, Qt::Key_Down);
    }
    // A search moves the current row too.
    typeInto(test::child<QLineEdit>(*window, "RzEdit4"), grid->model()->index(3, 1).data().toString());
    QTest::keyClick(test::child<QLineEdit>(*window, "RzEdit4"), Qt::Key_Return);
    EXPECT_EQ(test::child<QSpinBox>(*window, "EditPower")->value(), 200);
}

} // namespace
} // namespace torvik::dbwindow::testing
