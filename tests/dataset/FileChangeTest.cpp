// Another connection commits to the file a table was read from: the data
// version tells it without waiting for a lock, and a post over a field the
// other connection changed since it was read is refused until answered.

#include "DatasetTestSupport.h"
#include "dataset/Errors.h"
#include "dataset/FileRows.h"
#include "dataset/SqliteTable.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace torvik::dataset;
using namespace torvik::test;

namespace {

// Each test starts from a file holding T with two rows, the second with a NULL in c, and a table
// opened over it.
class FileChange : public TableOnFile {
protected:
    void SetUp() override
    {
        connectTo(dir.path("f.db"));
        // execRaw writes through a connection other than db; the data version test relies on this.
        execRaw(path, "create table T (a INTEGER, b TEXT, c REAL); insert into T values (1, 'x', 2.5), (2, 'y', NULL);");
        // A 5000 ms busy time-out lets a write wait for a lock held elsewhere, which the lock test
        // needs.
        db.setTimeOut(5000);
        table.setTableName("T");
        table.Open();
    }
    // Reads one row straight from the file, each value tagged with its storage class and followed
    // by a space; row 1 at the start gives integer:1 text:x real:2.5 with a trailing space.
    std::string fileRow(int rowid)
    {
        const auto rows = queryRaw(path, "select a, b, c from T where rowid=" + std::to_string(rowid), true);
        std::string out;
        for (const std::string &v : rows.at(0))
            out += v + " ";
        return out;
    }
};

TEST_F(FileChange, TheDataVersionMovesWithAnotherConnectionsCommitsOnly)
{
    // With no lock held elsewhere, the version can be read.
    const std::optional<int64_t> first = db.DataVersionNow();
    ASSERT_TRUE(first);
    // A commit made through db itself leaves the version unchanged.
    db.ExecSQL("update T set a=5 where rowid=1");
    EXPECT_EQ(db.DataVersionNow(), first) << "its own commit";
    // A commit made through another connection moves it.
    execRaw(path, "update T set a=6 where rowid=1");
    const std::optional<int64_t> after = db.DataVersionNow();
    ASSERT_TRUE(after);
    EXPECT_NE(*after, *first);
}

TEST_F(FileChange, WhileAnotherConnectionHoldsTheFileNothingWaitsAndTheBusyTimeOutIsBackAfter)
{
    sqlite3 *other = nullptr;
    // A raw SQLite connection begins an exclusive transaction and leaves it open, so the file
    // stays locked.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive; update T set a=9 where rowid=1", nullptr, nullptr, nullptr),
              SQLITE_OK);

    // Each of these checks gives up at once on the lock and returns no answer instead of waiting.
    EXPECT_FALSE(db.DataVersionNow());
    EXPECT_LT(db.WriteMark("T").dataVersion, 0) << "no kept read passes for the file as it is now";
    EXPECT_FALSE(RowsChangedOnFile(table, {0, 1}));
    EXPECT_FALSE(HighestRowidOnFile(db, "T"));

    // The connection's busy time-out is back: a write waits until the lock goes.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "commit", nullptr, nullptr, nullptr);
    });
    // The other connection commits after 300 ms, well inside the 5000 ms time-out, so this write
    // waits for the lock and then succeeds.
    EXPECT_NO_THROW(db.ExecSQL("update T set b='z' where rowid=2"));
    // Joined before sqlite3_close, so the commit has finished on that connection.
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(fileRow(1), "integer:9 text:x real:2.5 ");
    EXPECT_EQ(fileRow(2), "integer:2 text:z null:NULL ");
    // Both rows now differ from what the table read: row 1 through the other connection, row 2
    // through db.
    EXPECT_EQ(RowsChangedOnFile(table, {0, 1}), 2);
}

// The bool parameter is the answer: true writes the typed value, false keeps the file's value.
class PostAnswer : public FileChange, public ::testing::WithParamInterface<bool> {};

TEST_P(PostAnswer, APostOverAFieldChangedElsewhereWritesOnlyWhatTheAnswerSays)
{
    const bool writeTyped = GetParam();
    table.setChecksConflicts(true);
    table.First();
    table.Edit();
    table.FieldByName("a")->setAsInteger(77);
    // The other connection changes a, which is being edited, and c, which is not.
    execRaw(path, "update T set a=55, c=9.5 where rowid=1");

    EXPECT_THROW(table.Post(), EAnswerNeeded);
    // The failed post rolled its own write back, leaving the other connection's values on the
    // file.
    EXPECT_EQ(fileRow(1), "integer:55 text:x real:9.5 ") << "rolled back";
    ASSERT_TRUE(table.Editing());
    const TPostConflict *conflict = table.PendingConflict();
    ASSERT_NE(conflict, nullptr);
    // Only a is in conflict; c changed on the file but was not typed, so it is not listed.
    ASSERT_EQ(conflict->fields.size(), 1u);
    EXPECT_EQ(conflict->fields[0].name, "a");
    EXPECT_EQ(conflict->fields[0].read, "1");
    EXPECT_EQ(conflict->fields[0].onFile, "55");
    EXPECT_EQ(conflict->fields[0].typed, "77");

    table.AnswerConflict(writeTyped);
    table.Post();
    EXPECT_FALSE(table.Editing());
    // Whichever answer is given, c comes from the file.
    EXPECT_EQ(fileRow(1), std::string(writeTyped ? "integer:77" : "integer:55") + " text:x real:9.5 ");
    // The row shows the file: the other connection's real stays a real.
    EXPECT_EQ(table.FieldByName("a")->AsString(), writeTyped ? "77" : "55");
    EXPECT_EQ(table.FieldByName("c")->AsString(), "9.5");
}

// Names the two instances after the answer they give.
INSTANTIATE_TEST_SUITE_P(Answers, PostAnswer, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "WriteTyped" : "KeepTheirs"; });

TEST_F(FileChange, ThePostAfterAnAnswerChecksAgain)
{
    table.setChecksConflicts(true);
    table.First();
    table.Edit();
    table.FieldByName("a")->setAsInteger(77);
    execRaw(path, "update T set a=55 where rowid=1");
    EXPECT_THROW(table.Post(), EAnswerNeeded);
    table.AnswerConflict(true);
    // After the answer, a new change on the file makes the next post ask again, with 55, the value
    // met at the first conflict, as the value read.
    execRaw(path, "update T set a=56 where rowid=1");
    EXPECT_THROW(table.Post(), EAnswerNeeded);
    EXPECT_EQ(fileRow(1), "integer:56 text:x real:2.5 ");
    ASSERT_NE(table.PendingConflict(), nullptr);
    EXPECT_EQ(table.PendingConflict()->fields.at(0).read, "55");
    EXPECT_EQ(table.PendingConflict()->fields.at(0).onFile, "56");
}

TEST_F(FileChange, ARowDeletedElsewhereIsNotWrittenAndTheMessageSaysSo)
{
    table.setChecksConflicts(true);
    table.First();
    table.Edit();
    table.FieldByName("b")->setAsString("new");
    // Another connection deletes the edited row before the post.
    execRaw(path, "delete from T where rowid=1");
    const std::optional<std::string> message = thrownMessage<EDatabaseError>([&] { table.Post(); });
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("rowid 1"), std::string::npos) << *message;
    // The failed post leaves the edit open, and only the other row remains on the file.
    EXPECT_TRUE(table.Editing());
    EXPECT_EQ(queryValue(path, "select count(*) from T"), "1");
}

} // namespace
