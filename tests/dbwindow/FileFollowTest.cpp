// The window while another program writes its file: what the other program
// committed is shown without a click, the view staying as it was; a post
// over a field the other program changed since it was read asks first, and
// each answer leaves the file and the grid as it says; a lock held for
// seconds does not stop the window. The other program is a connection of
// its own on the same file.

#include "tests/dbwindow/DbWindowTestSupport.h"

#include "dataset/SqliteTable.h"
#include "dbwindow/DbGrid.h"
#include "tests/support/FileImage.h"
#include "tests/support/GridDriver.h"
#include "text/Gbk.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTimer>

#include <sqlite3.h>

#include <functional>
#include <optional>

namespace torvik::dbwindow::testing {
namespace {

// Long enough for a poll a second and a re-read; what the window must do
// "within about two seconds".
constexpr int kNoticeMs = 2500;

class FileFollowTest : public DbWindowTest {
protected:
    QString path;
    TDbGrid *grid = nullptr;
    std::optional<test::GridDriver> driver;
    int price = -1;

    void open()
    {
        path = scratch.copyFixture(QStringLiteral("game-plain.db"));
        openWindow(path);
        grid = window->grid();
        driver.emplace(grid);
        window->activateWindow();
        grid->setFocus();
        QApplication::processEvents();
        price = window->table()->FieldByName("Price")->Index();
    }
    QString shown(int row, int column) const
    {
        return grid->model()->index(row, column).data(Qt::DisplayRole).toString();
    }
    int64_t rowidAt(int row) const { return window->table()->RowidAt(row); }
    int viewRowOf(int64_t rowid) const
    {
        for (int row = 0; row < window->table()->RecordCount(); ++row)
            if (rowidAt(row) == rowid)
                return row;
        return -1;
    }
    // Lets the event loop run until the condition holds or the time is up.
    static bool waitFor(const std::function<bool()> &condition, int ms = kNoticeMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    static void settle(int ms)
    {
        waitFor([] { return false; }, ms);
    }
    std::string setPriceElsewhere(int64_t rowid, const std::string &value)
    {
        test::execOnFile(path, "update StdItems set Price=" + value + " where rowid=" + std::to_string(rowid));
        return value;
    }
    std::string messages() const
    {
        std::string out;
        for (const auto &m : dialogs.messagesAsked())
            out += m.text.toStdString() + "\n";
        return out;
    }
};

TEST_F(FileFollowTest, AChangedPriceAndANewRowShowWithoutAClickOnTheSameCurrentRow)
{
    open();
    const int rows = window->table()->RecordCount();
    driver->clickCell(2, price);
    const int64_t current = rowidAt(2);
    const int64_t changed = rowidAt(0);

    setPriceElsewhere(changed, "424242");
    test::execOnFile(path, "insert into StdItems(Idx, Name, Price) values (990, 'Elsewhere', 7)");

    EXPECT_TRUE(waitFor([&] { return shown(viewRowOf(changed), price) == QStringLiteral("424242"); }))
        << "the changed price was not shown";
    EXPECT_TRUE(waitFor([&] { return window->table()->RecordCount() == rows + 1; })) << "the new row was not shown";
    EXPECT_EQ(rowidAt(window->table()->CurrentRecordIndex()), current);
    EXPECT_EQ(grid->currentIndex().row(), viewRowOf(current));
    EXPECT_EQ(grid->currentIndex().column(), price);
    EXPECT_TRUE(window->lastFileNote().contains(QStringLiteral("另一个程序修改了"))) << window->lastFileNote().toStdString();
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << messages();
}

TEST_F(FileFollowTest, TheSortTheSelectionTheCurrentRowAndTheScrollStay)
{
    open();
    window->sortByColumn(price); // ascending by price
    ASSERT_TRUE(window->rowsSorted());
    grid->resize(grid->width(), 140); // a few rows on screen, the rest below
    QApplication::processEvents();
    driver->clickIndicator(3);
    driver->clickCell(5, 1, Qt::ControlModifier);
    const std::vector<int64_t> selected = {rowidAt(3), rowidAt(5)};
    const int64_t current = rowidAt(window->table()->CurrentRecordIndex());
    grid->verticalScrollBar()->setValue(2);
    QApplication::processEvents();
    const int top = grid->verticalScrollBar()->value();

    const int64_t onScreen = rowidAt(grid->rowAt(0));
    setPriceElsewhere(onScreen, "-5"); // the cheapest now: it moves to the top

    ASSERT_TRUE(waitFor([&] { return rowidAt(0) == onScreen; })) << "the file's rows were not shown in sort order";
    EXPECT_TRUE(window->rowsSorted());
    std::vector<int64_t> selectedNow;
    for (const QModelIndex &index : grid->selectionModel()->selectedRows())
        selectedNow.push_back(rowidAt(index.row()));
    std::sort(selectedNow.begin(), selectedNow.end());
    std::vector<int64_t> expected = selected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selectedNow, expected);
    EXPECT_EQ(rowidAt(window->table()->CurrentRecordIndex()), current);
    EXPECT_EQ(grid->verticalScrollBar()->value(), top);
}

TEST_F(FileFollowTest, AChangeToARowOffScreenIsShownOnceTheWholeTableIsReadAgain)
{
    open();
    grid->resize(grid->width(), 100);
    QApplication::processEvents();
    const int last = window->table()->RecordCount() - 1;
    ASSERT_GT(last, grid->rowAt(grid->viewport()->height() - 1));
    setPriceElsewhere(rowidAt(last), "31337");
    // Not on screen: read with the whole table, at most ten seconds later.
    EXPECT_TRUE(waitFor([&] { return shown(last, price) == QStringLiteral("31337"); }, 12000));
}

// What a post over a field the other program changed does, by answer.
struct ConflictCase {
    const char *name;
    const char *typedColumn;               // the field the user types into
    std::optional<ui::MessageResult> answer; // none: no question expected
    const char *filePrice;                 // Price in the file afterwards
    bool stillEditing;
};

class PostConflict : public FileFollowTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(PostConflict, EachAnswerLeavesTheFileAndTheGridAsItSays)
{
    const ConflictCase &c = GetParam();
    open();
    const int row = 1;
    const int64_t rowid = rowidAt(row);
    const int column = window->table()->FieldByName(c.typedColumn)->Index();
    driver->clickCell(row, column);
    driver->type(QStringLiteral("777"));
    // The other program writes the row's price after the window read it.
    setPriceElsewhere(rowid, "555");
    test::TableImage expected = test::tableImage(path, "StdItems");
    if (c.answer)
        dialogs.replyMessage(*c.answer);

    driver->press(Qt::Key_Down); // leaving the row posts it
    settle(100);

    const auto asked = dialogs.messagesAsked();
    if (!c.answer) {
        EXPECT_TRUE(asked.empty()) << messages();
    } else {
        ASSERT_EQ(asked.size(), 1u) << messages();
        EXPECT_EQ(asked[0].buttons, ui::MessageButtons::YesNoCancel);
        for (const char *part : {"Price", "555", "777", "rowid"})
            EXPECT_TRUE(asked[0].text.contains(QString::fromUtf8(part))) << part << " in " << messages();
    }
    if (std::string(c.typedColumn) != "Price")
        expected[rowid][size_t(column)] = "integer 777";
    expected[rowid][size_t(price)] = std::string("integer ") + c.filePrice;
    EXPECT_EQ(test::imageDifferences(expected, test::tableImage(path, "StdItems")), "");
    EXPECT_EQ(window->table()->Editing(), c.stillEditing);
    const int shownRow = viewRowOf(rowid);
    if (c.stillEditing) {
        // Back on the row's cell, the typed value still there.
        EXPECT_EQ(grid->currentIndex().row(), shownRow);
        EXPECT_EQ(grid->currentIndex().column(), price);
        EXPECT_EQ(shown(shownRow, price), QStringLiteral("777"));
        driver->press(Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&] { return shown(viewRowOf(rowid), price) == QStringLiteral("555"); }))
            << "the other program's value is shown once the edit is dropped";
    } else {
        EXPECT_EQ(shown(shownRow, price), QString::fromUtf8(c.filePrice));
    }
    EXPECT_TRUE(dialogs.allRepliesUsed());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PostConflict,
    ::testing::Values(ConflictCase{"YesWritesTheTypedValue", "Price", ui::MessageResult::Yes, "777", false},
                      ConflictCase{"NoKeepsTheOtherProgramsValue", "Price", ui::MessageResult::No, "555", false},
                      ConflictCase{"CancelReturnsToTheCell", "Price", ui::MessageResult::Cancel, "555", true},
                      ConflictCase{"AnUntouchedFieldAsksNothingAndKeepsTheirs", "Weight", std::nullopt, "555", false}),
    [](const auto &info) { return std::string(info.param.name); });

// A modal seam that lets the other program write again while the question
// is up, then answers Yes: the post after the answer checks again.
class WritesWhileAsked : public ui::ModalUi {
public:
    explicit WritesWhileAsked(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile))
    {
        previous_ = ui::installModalUi(this);
    }
    ~WritesWhileAsked() override { ui::installModalUi(previous_); }
    ui::MessageResult message(const ui::MessageRequest &request) override
    {
        asked.push_back(request.text);
        if (meanwhile_) {
            std::exchange(meanwhile_, nullptr)();
        }
        return ui::MessageResult::Yes;
    }
    QString openFile(const ui::FileRequest &) override { return {}; }
    QString saveFile(const ui::FileRequest &) override { return {}; }
    bool password(const ui::PasswordRequest &, QString &) override { return false; }
    bool newPassword(QString &) override { return false; }
    QStringList asked;

private:
    std::function<void()> meanwhile_;
    ui::ModalUi *previous_ = nullptr;
};

TEST_F(FileFollowTest, AfterYesThePostChecksAgainAndSeveralFieldsAreAskedTogether)
{
    open();
    const int weight = window->table()->FieldByName("Weight")->Index();
    const int64_t rowid = rowidAt(1);
    driver->clickCell(1, weight);
    driver->type(QStringLiteral("11"));
    driver->clickCell(1, price);
    driver->type(QStringLiteral("22"));
    test::execOnFile(path, "update StdItems set Price=555, Weight=66 where rowid=" + std::to_string(rowid));
    test::TableImage expected = test::tableImage(path, "StdItems");
    WritesWhileAsked seam([&] { setPriceElsewhere(rowid, "556"); });

    driver->press(Qt::Key_Down);
    settle(100);

    ASSERT_EQ(seam.asked.size(), 2) << "asked again after the other program wrote once more";
    EXPECT_TRUE(seam.asked[0].contains(QStringLiteral("Price")) && seam.asked[0].contains(QStringLiteral("Weight")));
    EXPECT_TRUE(seam.asked[1].contains(QStringLiteral("556")));
    EXPECT_FALSE(seam.asked[1].contains(QStringLiteral("Weight"))) << "Weight no longer conflicts";
    expected[rowid][size_t(price)] = "integer 22";
    expected[rowid][size_t(weight)] = "integer 11";
    EXPECT_EQ(test::imageDifferences(expected, test::tableImage(path, "StdItems")), "");
    EXPECT_FALSE(window->table()->Editing());
}

// A paste of several rows over prices another program changed asks once for
// all of them.
class PasteConflict : public FileFollowTest, public ::testing::WithParamInterface<ui::MessageResult> {};

TEST_P(PasteConflict, OneQuestionAnswersEveryRowOfThePaste)
{
    const ui::MessageResult answer = GetParam();
    open();
    const int stock = price + 1; // the paste fills Price and the column after it
    const int weight = window->table()->FieldByName("Weight")->Index();
    const std::vector<int64_t> rowids = {rowidAt(0), rowidAt(1), rowidAt(2)};
    // The first row is being edited, so the window waits with showing the
    // other program's prices until the paste posts it.
    driver->clickCell(0, weight);
    driver->type(QStringLiteral("7"));
    driver->press(Qt::Key_Return);
    ASSERT_TRUE(window->table()->Editing());
    for (int64_t rowid : rowids)
        setPriceElsewhere(rowid, std::to_string(500 + rowid));
    test::TableImage expected = test::tableImage(path, "StdItems");
    expected[rowids[0]][size_t(weight)] = "integer 7";
    driver->clickCell(0, price);
    QApplication::clipboard()->setText(QStringLiteral("901\t1\n902\t2\n903\t3\n"));
    dialogs.replyMessage(answer);

    driver->press(Qt::Key_V, Qt::ControlModifier);
    settle(100);

    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 1u) << messages();
    EXPECT_EQ(asked[0].buttons, ui::MessageButtons::YesToAllNoToAllCancel);
    const bool pastedWins = answer == ui::MessageResult::YesToAll;
    for (size_t i = 0; i < rowids.size(); ++i) {
        expected[rowids[i]][size_t(stock)] = "integer " + std::to_string(i + 1);
        if (pastedWins)
            expected[rowids[i]][size_t(price)] = "integer " + std::to_string(901 + i);
    }
    EXPECT_EQ(test::imageDifferences(expected, test::tableImage(path, "StdItems")), "");
    EXPECT_FALSE(window->table()->Editing());
    for (size_t i = 0; i < rowids.size(); ++i)
        EXPECT_EQ(shown(viewRowOf(rowids[i]), price).toStdString(),
                  std::to_string(pastedWins ? 901 + i : 500 + size_t(rowids[i])));
}

INSTANTIATE_TEST_SUITE_P(Answers, PasteConflict,
                         ::testing::Values(ui::MessageResult::YesToAll, ui::MessageResult::NoToAll),
                         [](const auto &info) { return info.param == ui::MessageResult::YesToAll ? "YesToAll" : "NoToAll"; });

TEST_F(FileFollowTest, ALockHeldForSecondsStopsNeitherTimersNorTheChangeShownAfterIt)
{
    open();
    const int64_t rowid = rowidAt(0);
    const QString before = shown(0, price);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive; update StdItems set Price=8080 where rowid=1", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    ASSERT_EQ(rowid, 1);

    QElapsedTimer clock;
    clock.start();
    qint64 firedAt = -1;
    QTimer::singleShot(300, window, [&] { firedAt = clock.elapsed(); });
    // The window turned to while the file is locked polls at once.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activate);
    settle(4000);
    const qint64 lockEnded = clock.elapsed();
    ASSERT_EQ(sqlite3_exec(other, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    EXPECT_GE(firedAt, 0);
    EXPECT_LT(firedAt, lockEnded) << "the timer waited for the lock";
    EXPECT_EQ(shown(0, price), before) << "nothing changed while locked";
    EXPECT_TRUE(waitFor([&] { return shown(0, price) == QStringLiteral("8080"); }));
    EXPECT_TRUE(dialogs.messagesAsked().empty()) << messages();
}

} // namespace
} // namespace torvik::dbwindow::testing
