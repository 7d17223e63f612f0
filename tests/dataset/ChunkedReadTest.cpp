// A whole table read in chunks: the first rows at once, the rest from the
// event loop, every row there whenever it is asked for; and the rows of a
// table kept across closing and opening it again while nothing wrote to it.

#include "DatasetTestSupport.h"
#include "dataset/Errors.h"
#include "dataset/Field.h"
#include "dataset/UiHooks.h"
#include "tests/support/LockHolder.h"
#include "tests/support/FileImage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace torvik::dataset;
using namespace torvik::test;

namespace {

constexpr int kRows = 30000; // several chunks past the first rows

class ChunkedRead : public TableOnFile {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "dataset_chunked_tests";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }

    void SetUp() override
    {
        connectTo(dir.path("big.db"));
        // Rowids with gaps and a negative one: ranges, not positions.
        execRaw(path, "create table StdItems (Idx INTEGER, Name CHAR(14), Price INTEGER);"
                      "with recursive n(i) as (select 1 union all select i+1 from n where i<" +
                          std::to_string(kRows - 1) +
                          ") insert into StdItems(rowid, Idx, Name, Price) select i*3, i, 'item'||i, i%1000 from n;"
                          "insert into StdItems(rowid, Idx, Name, Price) values (-7, 0, 'first', 1);");
        table.setTableName("StdItems");
    }

    void readToTheEnd()
    {
        while (table.StillReading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    // Every row as the dataset shows it, by position.
    std::vector<std::string> shownRows()
    {
        std::vector<std::string> rows;
        for (table.First(); !table.Eof(); table.Next())
            rows.push_back(std::to_string(table.RowidAt(table.CurrentRecordIndex())) + ":" + table.FieldByName("Idx")->AsString() + ":" +
                           table.FieldByName("Name")->AsString() + ":" + table.FieldByName("Price")->AsString());
        return rows;
    }
    std::vector<std::string> fileRows()
    {
        std::vector<std::string> rows;
        for (const auto &r : queryRaw(path, "select rowid, Idx, Name, Price from StdItems order by rowid"))
            rows.push_back(r[0] + ":" + r[1] + ":" + r[2] + ":" + r[3]);
        return rows;
    }

    // The statements the connection runs from now on (their expanded text).
    void traceStatements()
    {
        sqlite3_trace_v2(
            db.Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *self, void *statement, void *) {
                char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
                static_cast<std::vector<std::string> *>(self)->push_back(sql ? sql : "");
                sqlite3_free(sql);
                return 0;
            },
            &statements);
    }
    bool readTheTable() const
    {
        for (const std::string &s : statements) {
            if (s.find("from \"StdItems\"") != std::string::npos || s.find("from StdItems") != std::string::npos)
                return true;
        }
        return false;
    }
    std::vector<std::string> statements;
};

} // namespace

TEST_F(ChunkedRead, OpenReturnsWithTheFirstRowsAndTheTablesCountTheRestFollowFromTheEventLoop)
{
    table.Open();
    ASSERT_TRUE(table.StillReading()) << "a table this size is not read whole before the open returns";
    EXPECT_EQ(table.RecordCount(), kRows);
    EXPECT_EQ(table.FieldByName("Name")->AsString(), "first");
    readToTheEnd();
    EXPECT_EQ(table.RecordCount(), kRows);
    EXPECT_EQ(shownRows(), fileRows());
}

TEST_F(ChunkedRead, RowsAskedForAreReadAtOnceAndLastIsTheTablesLastRow)
{
    table.Open();
    ASSERT_TRUE(table.StillReading());
    table.setRecNo(20000);
    EXPECT_EQ(table.FieldByName("Idx")->AsString(), "19999");
    table.Last();
    EXPECT_FALSE(table.StillReading());
    EXPECT_EQ(table.RowidAt(table.CurrentRecordIndex()), int64_t(kRows - 1) * 3);
    EXPECT_EQ(table.RecNo(), kRows);
    EXPECT_EQ(shownRows(), fileRows());
}

TEST_F(ChunkedRead, NoLockIsHeldBetweenChunksAndCloseLeavesNoStatementOpen)
{
    table.Open();
    ASSERT_TRUE(table.StillReading());
    // Another program writes while the rest is unread: it does not wait.
    TSqliteDB other;
    other.setDatabase(path);
    other.Open();
    other.setTimeOut(0);
    EXPECT_NO_THROW(other.ExecSQL("update StdItems set Price=-1 where rowid=3"));
    other.Close();
    table.Close();
    for (sqlite3_stmt *s = sqlite3_next_stmt(db.Handle(), nullptr); s; s = sqlite3_next_stmt(db.Handle(), s))
        EXPECT_FALSE(sqlite3_stmt_busy(s)) << sqlite3_sql(s);
    EXPECT_NO_THROW(db.Close());
}

// What another program does to rows not read yet shows: the dataset ends
// with the table's rows as they are, and the views hear of the change.
TEST_F(ChunkedRead, RowsDeletedByAnotherProgramWhileReadingLeaveTheTrueCount)
{
    table.Open();
    ASSERT_TRUE(table.StillReading());
    execRaw(path, "delete from StdItems where rowid > 60000");
    int changes = 0;
    TDataSource source;
    source.setDataSet(&table);
    QObject::connect(&source, &TDataSource::dataEvent, [&](TDataEvent e, int) {
        changes += e == TDataEvent::DataSetChange ? 1 : 0;
    });
    readToTheEnd();
    QCoreApplication::processEvents();
    EXPECT_EQ(table.RecordCount(), 20001) << "rowids 3 to 60000 and the first";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shownRows(), fileRows());
}

TEST_F(ChunkedRead, AWriteWhileReadingReadsTheRestFirstAndNoRowTwice)
{
    table.Open();
    ASSERT_TRUE(table.StillReading());
    table.Insert();
    table.FieldByName("Idx")->setAsString("77");
    table.FieldByName("Name")->setAsString("new");
    table.Post();
    EXPECT_FALSE(table.StillReading());
    EXPECT_EQ(table.RecordCount(), kRows + 1);
    table.First();
    table.Delete();
    EXPECT_EQ(table.RecordCount(), kRows);
    std::vector<std::string> shown = shownRows();
    std::vector<std::string> file = fileRows();
    std::sort(shown.begin(), shown.end());
    std::sort(file.begin(), file.end());
    EXPECT_EQ(shown, file);
}

TEST_F(ChunkedRead, AKeptReadComesBackWithoutReadingWhileNothingWroteToTheTable)
{
    execRaw(path, "create table Monster (Name CHAR(14)); insert into Monster values ('m');");
    table.setKeepsReads(true);
    table.Open();
    readToTheEnd();
    const std::vector<std::string> before = shownRows();
    traceStatements();

    auto turnAround = [&] {
        statements.clear();
        table.setTableName("Monster");
        table.Open();
        table.setTableName("StdItems");
        table.Open();
        readToTheEnd();
    };
    turnAround();
    EXPECT_FALSE(readTheTable()) << ::testing::PrintToString(statements);
    EXPECT_EQ(shownRows(), before);

    // The dataset's own post is in its rows: still nothing to read.
    table.First();
    table.Edit();
    table.FieldByName("Price")->setAsString("4321");
    table.Post();
    turnAround();
    EXPECT_FALSE(readTheTable()) << ::testing::PrintToString(statements);
    EXPECT_EQ(shownRows(), fileRows());

    struct Case {
        const char *what;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"another program wrote the table", [&] { execRaw(path, "update StdItems set Price=5 where rowid=6"); }},
        {"this connection wrote it past the dataset", [&] { db.ExecSQL("update StdItems set Price=6 where rowid=9"); }},
        {"this connection cleared it", [&] { db.ExecSQL("delete from StdItems where Idx > 29990"); }},
    };
    for (const Case &c : cases) {
        table.setTableName("Monster");
        table.Open();
        c.write();
        statements.clear();
        table.setTableName("StdItems");
        table.Open();
        readToTheEnd();
        EXPECT_TRUE(readTheTable()) << c.what;
        EXPECT_EQ(shownRows(), fileRows()) << c.what;
    }
}

TEST_F(ChunkedRead, AWriteToAnotherTableKeepsTheReadAndAQuickClearDoesNot)
{
    execRaw(path, "create table Monster (Name CHAR(14)); insert into Monster values ('m');");
    table.setKeepsReads(true);
    table.Open();
    readToTheEnd();
    table.setTableName("Monster");
    table.Open();
    table.Edit();
    table.FieldByName("Name")->setAsString("n");
    table.Post();
    traceStatements();
    table.setTableName("StdItems");
    table.Open();
    EXPECT_FALSE(readTheTable()) << "the monster's row is not one of the items";
    table.setTableName("Monster");
    table.Open();
    // Without a WHERE the engine may empty a table without telling of each row.
    db.ExecSQL("delete from StdItems");
    statements.clear();
    table.setTableName("StdItems");
    table.Open();
    EXPECT_TRUE(readTheTable());
    EXPECT_EQ(table.RecordCount(), 0);
}

// A sort of a table whose rows are all in memory puts those rows in order:
// the engine sorts rowids only. Turning the sort off puts them back.
TEST_F(ChunkedRead, ASortOfRowsInMemoryReordersThemAndReadsNoRow)
{
    table.setKeepsReads(true);
    table.Open();
    readToTheEnd();
    traceStatements();
    auto rowsReadAgain = [&] {
        return std::any_of(statements.begin(), statements.end(),
                           [](const std::string &s) { return s.rfind("select *", 0) == 0; });
    };
    auto sortedRows = [&](const std::string &order) {
        std::vector<std::string> rows;
        for (const auto &r : queryRaw(path, "select rowid, Idx, Name, Price from StdItems order by " + order))
            rows.push_back(r[0] + ":" + r[1] + ":" + r[2] + ":" + r[3]);
        return rows;
    };
    for (const std::string order : {"Price desc, rowid", "Name, rowid", ""}) {
        statements.clear();
        table.setView({.where = {}, .values = {}, .orderBy = order});
        table.Open();
        EXPECT_FALSE(rowsReadAgain()) << order << ::testing::PrintToString(statements);
        EXPECT_EQ(shownRows(), order.empty() ? fileRows() : sortedRows(order)) << order;
    }
    // Written since: the sorted open reads the rows again.
    execRaw(path, "update StdItems set Price=999999 where rowid=3");
    statements.clear();
    table.setView({.where = {}, .values = {}, .orderBy = "Price desc, rowid"});
    table.Open();
    EXPECT_TRUE(rowsReadAgain());
    EXPECT_EQ(shownRows(), sortedRows("Price desc, rowid"));
}

// A game server that takes the whole file while the rest of the table is
// unread: the read from the event loop tries again, quietly at first, then
// saying so, and never takes the rows read so far for the whole table.
TEST_F(ChunkedRead, ABackgroundReadThatMeetsALockTriesAgainUntilItGoesAndEndsWithTheTablesRows)
{
    std::vector<bool> notes;
    setReadWaitNoteHandler([&](bool waiting) { notes.push_back(waiting); });
    db.setTimeOut(5000);
    table.Open();
    ASSERT_TRUE(table.StillReading());
    {
        LockHolder server(path, LockHolder::Kind::Exclusive, std::chrono::seconds(10));
        QElapsedTimer waited;
        waited.start();
        while (notes.empty() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(notes, std::vector<bool>{true}) << "the status bar is told once the lock lasts";
        EXPECT_TRUE(table.StillReading());
        EXPECT_EQ(table.RecordCount(), kRows) << "the count stays the table's";
    }
    readToTheEnd();
    setReadWaitNoteHandler(nullptr);
    EXPECT_EQ(notes, (std::vector<bool>{true, false}));
    EXPECT_EQ(table.RecordCount(), kRows);
    EXPECT_EQ(shownRows(), fileRows());
}

// Rows asked for now (the last row, a command that needs them all) wait for
// the lock like a write; past the time-out the asker hears the lock message
// and the read goes on afterwards from where it was.
TEST_F(ChunkedRead, RowsAskedForUnderALockRaiseTheLockMessageAndTheReadGoesOnAfterIt)
{
    db.setTimeOut(100);
    table.Open();
    ASSERT_TRUE(table.StillReading());
    {
        LockHolder server(path, LockHolder::Kind::Exclusive, std::chrono::seconds(10));
        EXPECT_EQ(thrownMessage<EFileInUse>([&] { table.FinishReading(); }), fileInUseMessage("database is locked"));
        EXPECT_TRUE(table.StillReading());
        EXPECT_EQ(table.RecordCount(), kRows);
        EXPECT_THROW(table.Last(), EFileInUse);
    }
    table.Last();
    EXPECT_FALSE(table.StillReading());
    EXPECT_EQ(table.RecNo(), kRows);
    EXPECT_EQ(shownRows(), fileRows());
}
