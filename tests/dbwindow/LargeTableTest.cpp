// A table large enough to be read in several chunks, used through the window
// while its rows are still being read: what the user sees and what reaches
// the file is the same as once every row is read. Widgets are found by
// their object names, as a user's tools find them.

#include "tests/dbwindow/DbWindowTestSupport.h"
#include "tests/dbwindow/WindowDriving.h"

#include "dataset/Field.h"
#include "dataset/SqliteDB.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/DbGrid.h"
#include "tests/support/FileImage.h"
#include "tests/support/GridDriver.h"
#include "tests/support/NamedChild.h"

#include <QAction>
#include <QHeaderView>
#include <QTest>
#include <QApplication>
#include <QPushButton>
#include <QLineEdit>

#include <sqlite3.h>

namespace torvik::dbwindow::testing {
namespace {

// Each test builds a StdItems table of kRows rows and a one-row Monster table in a scratch file,
// then opens it in the window. Asserting StillReading right after the open shows that the test
// acts before the last chunk is read. readToTheEnd runs the event loop until reading stops, for
// the passes that must wait. Results are checked through the grid, the dataset's fields, a second
// connection to the file or a trace of the window's own statements.
constexpr int kRows = 30000;

class LargeTableTest : public DbWindowTest {
protected:
    // Idx runs from 1 to kRows, Name is 'item' followed by Idx, and Price is Idx mod 1000. So Idx
    // 1234 has Price 234, and no Price has more than three digits; %1 becomes kRows.
    QString makeItems(const QString &name)
    {
        return makeDatabase(
            scratch, name,
            QStringLiteral("CREATE TABLE StdItems (Idx INTEGER, Name CHAR(14), Price INTEGER);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                           "INSERT INTO StdItems SELECT i, 'item'||i, i%1000 FROM n;"
                           "CREATE TABLE Monster (Name CHAR(14), NameColor INTEGER);"
                           "INSERT INTO Monster VALUES ('鸡', 255);")
                .arg(kRows));
    }
    dataset::TSqliteTable *table() const { return test::child<dataset::TSqliteTable>(*window, "Table"); }
    TDbGrid *grid() const { return test::child<TDbGrid>(*window, "RzDBGrid1"); }
    // Runs events in slices of at most 50 ms until the table reports that it is done; the wait has
    // no limit.
    void readToTheEnd()
    {
        while (table()->StillReading())
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

TEST_F(LargeTableTest, TheGridHasRowsAndTakesKeysBeforeTheLastChunkAndCtrlEndLandsOnTheLastRow)
{
    openWindow(makeItems(QStringLiteral("keys.db")));
    ASSERT_TRUE(table()->StillReading());
    EXPECT_EQ(grid()->model()->rowCount(), kRows) << "the scroll bar spans the whole table";
    test::GridDriver driver(grid());
    driver.clickCell(0, 1);
    driver.press(Qt::Key_Down);
    driver.press(Qt::Key_Down);
    EXPECT_EQ(driver.currentRow(), 2);
    // Idx starts at 1, so grid row 2 holds Idx 3.
    EXPECT_EQ(table()->FieldByName("Idx")->AsString(), "3");
    // Ctrl+End must reach row kRows - 1 with Idx 30000, which leaves nothing still to read.
    driver.press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(driver.currentRow(), kRows - 1);
    EXPECT_EQ(table()->FieldByName("Idx")->AsString(), std::to_string(kRows));
    EXPECT_FALSE(table()->StillReading());
}

// The same edit, delete and search, made at once after the open and made
// once every row is read, leave the same file.
TEST_F(LargeTableTest, AnEditADeleteAndASearchWhileReadingGiveTheFileOfTheSameAfterReading)
{
    std::vector<test::TableImage> images;
    // Two passes on separate files: the first acts at once and the second after every row is read,
    // and the two file images must match.
    for (const bool waitForAllRows : {false, true}) {
        const QString path = makeItems(waitForAllRows ? QStringLiteral("after.db") : QStringLiteral("while.db"));
        openWindow(path);
        if (waitForAllRows)
            readToTheEnd();
        else
            ASSERT_TRUE(table()->StillReading());
        test::GridDriver driver(grid());
        // Column 2 is Price, so 777 goes into Price of grid row 3, and Return writes it.
        driver.clickCell(3, 2);
        driver.type(QStringLiteral("777"));
        driver.press(Qt::Key_Return);
        for (const int row : {5, 6, 7})
            driver.clickCell(row, 0, Qt::ControlModifier);
        // The scripted Ok confirms deleting rows 5, 6 and 7, which the popup choice below starts.
        dialogs.replyMessage(ui::MessageResult::Ok);
        ASSERT_TRUE(chooseFromPopup(*window, 6, test::child<QAction>(*window, "N4")));
        typeInto(test::child<QLineEdit>(*window, "RzEdit1"), QStringLiteral("item2999"));
        // A search for item2999 shows Idx 2999 and the ten rows from Idx 29990 to 29999 whose
        // names start with it.
        QTest::mouseClick(test::child<QPushButton>(*window, "RzButton1"), Qt::LeftButton);
        EXPECT_EQ(shownColumn(*window, "Idx"), (QStringList{QStringLiteral("2999"), QStringLiteral("29990"), QStringLiteral("29991"),
                                                            QStringLiteral("29992"), QStringLiteral("29993"), QStringLiteral("29994"),
                                                            QStringLiteral("29995"), QStringLiteral("29996"), QStringLiteral("29997"),
                                                            QStringLiteral("29998"), QStringLiteral("29999")}));
        window->close();
        processDeferredDeletes();
        images.push_back(test::tableImage(path, "StdItems"));
    }
    EXPECT_EQ(test::imageDifferences(images[0], images[1]), "");
    // Three deleted rows leave kRows - 3; the edited row is expected at 4 with its Price stored as
    // the integer 777.
    EXPECT_EQ(images[0].size(), size_t(kRows - 3));
    EXPECT_EQ(images[0].at(4)[2], "integer 777");
}

TEST_F(LargeTableTest, ClosingTheWindowWhileReadingLeavesTheFileFree)
{
    const QString path = makeItems(QStringLiteral("close.db"));
    openWindow(path);
    ASSERT_TRUE(table()->StillReading());
    window->close();
    processDeferredDeletes();
    EXPECT_TRUE(window.isNull());
    // Nothing of the window holds the file: another program locks it at once.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // An exclusive transaction fails while another connection holds a lock on the file, so success
    // shows that the interrupted read left none.
    EXPECT_EQ(sqlite3_exec(other, "begin exclusive; commit;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
}

TEST_F(LargeTableTest, APageRoundTripReadsNothingUntilAnotherConnectionWroteTheFile)
{
    const QString path = makeItems(QStringLiteral("pages.db"));
    openWindow(path);
    readToTheEnd();
    std::vector<std::string> statements;
    // Records the SQL text of every statement the window's connection runs.
    sqlite3_trace_v2(
        test::child<dataset::TSqliteDB>(*window, "SqliteDB1")->Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *self, void *statement, void *) {
            static_cast<std::vector<std::string> *>(self)->push_back(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
            return 0;
        },
        &statements);
    auto itemsRead = [&] {
        return std::any_of(statements.begin(), statements.end(),
                           [](const std::string &s) { return s.find("StdItems") != std::string::npos; });
    };
    // A round trip to page 1 and back, with no outside change, must run no statement naming
    // StdItems and must keep all kRows rows.
    choosePage(*window, 1);
    statements.clear();
    choosePage(*window, 0);
    EXPECT_FALSE(itemsRead()) << ::testing::PrintToString(statements);
    EXPECT_EQ(grid()->model()->rowCount(), kRows);

    choosePage(*window, 1);
    // A write from another connection must make the return to page 0 read StdItems again and show
    // the new Price, 5, for Idx 1.
    test::execOnFile(path, "update StdItems set Price=5 where Idx=1");
    statements.clear();
    choosePage(*window, 0);
    EXPECT_TRUE(itemsRead());
    EXPECT_EQ(shownColumn(*window, "Price").first(), QStringLiteral("5"));
}

} // namespace
} // namespace torvik::dbwindow::testing

namespace torvik::dbwindow::testing {
namespace {

TEST_F(LargeTableTest, ANumberFarDownWidensItsColumnOnceReadAndStaysSoAfterATurnOfThePage)
{
    const QString path = makeItems(QStringLiteral("wide.db"));
    // Idx 29000 gets a seven-digit Price far down the table; the open must still be reading, so
    // the width at open is measured before that row arrives.
    test::execOnFile(path, "update StdItems set Price=1234567 where Idx=29000");
    openWindow(path);
    ASSERT_TRUE(table()->StillReading());
    const int price = table()->FieldByName("Price")->Index();
    const int atOpen = grid()->horizontalHeader()->sectionSize(price);
    readToTheEnd();
    // One more pass of events lets any resize that is still pending take effect before the width
    // is measured.
    QApplication::processEvents();
    const int onceRead = grid()->horizontalHeader()->sectionSize(price);
    EXPECT_GT(onceRead, atOpen) << "seven digits need more room than three";
    // A turn to page 1 and back must keep the widened column.
    choosePage(*window, 1);
    choosePage(*window, 0);
    EXPECT_EQ(grid()->horizontalHeader()->sectionSize(price), onceRead);
}

} // namespace
} // namespace torvik::dbwindow::testing
