// Undo and redo of what a connection wrote: after an undo the file holds
// every row as before (rowid, storage class and bytes of every column, read
// by another connection), after a redo as after; a row another program
// changed since refuses the whole step; the bounds drop the oldest steps.

#include "DatasetTestSupport.h"
#include "dataset/Errors.h"
#include "dataset/SqliteTable.h"
#include "dataset/WriteHistory.h"
#include "tests/support/FileImage.h"
#include "text/Gbk.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace torvik::dataset;
using namespace torvik::test;

namespace {

// Items with a GBK name, a NULL column and a REAL column.
const char *kItems = "create table StdItems (Idx INTEGER, Name CHAR(14), Price INTEGER, Jin INTEGER, Weight REAL);"
                     "insert into StdItems values (1, '\xCD\xC0\xC1\xFA', 100, NULL, 1.5);"
                     "insert into StdItems values (2, 'sword', 200, NULL, 2.0);"
                     "insert into StdItems values (3, 'Sword', 300, NULL, 0.25);"
                     "insert into StdItems values (4, 'axe', 400, NULL, 7);"
                     "insert into StdItems values (5, 'bow', 500, NULL, -1);";

// One row of every storage class in every column, the extremes included.
const char *kMixed = "create table M (id INTEGER PRIMARY KEY, n INTEGER, r REAL, t TEXT, b BLOB);"
                     "insert into M values (1, 'text in int', 2.5, x'00ff', NULL);"
                     "insert into M values (2, 1.5, 3, 'txt', 9223372036854775807);"
                     "insert into M values (3, x'', -9223372036854775808, '', zeroblob(0));"
                     "insert into M values (4, NULL, 1e300, '\xCD\xC0', -0.0);"
                     "insert into M values (-7, 12345678901234, NULL, NULL, 'b');";

// Converts a UTF-16 literal into the GBK bytes that step labels and refusal messages are compared
// in.
std::string gbk(const char16_t *text)
{
    return torvik::text::toGbk(QString::fromUtf16(text));
}

// Each test runs on t.db with its connection recording writes. history points at that record and
// is fetched again only when a test turns recording off and on.
class WriteHistory : public TableOnFile {
protected:
    void SetUp() override
    {
        connectTo(dir.path("t.db"));
        // Recording is switched on first; the history taken after it must not be null.
        db.setKeepWriteHistory(true);
        history = db.WriteHistory();
        ASSERT_NE(history, nullptr);
    }
    // The schema goes in by path before the connection opens, so setup writes are never recorded
    // as a step.
    void create(const std::string &sql)
    {
        execRaw(path, sql);
        db.Open();
    }
    // One step of the connection's own SQL.
    void step(const std::string &sql, const std::string &label = "step")
    {
        // The scope opens a step under the label, and commit keeps it. A scope left without
        // commit, as in the failing tests, drops what it recorded.
        TWriteStep scope(history, label);
        db.ExecSQL(sql);
        scope.commit();
    }
    TableImage image(const std::string &table = "StdItems") const { return tableImage(path, table); }

    TWriteHistory *history = nullptr;
};

struct StepCase {
    const char *name;
    const char *schema;
    const char *table;
    const char *sql;
};

class WriteHistorySteps : public WriteHistory, public ::testing::WithParamInterface<StepCase> {};

// Many items, keyed by the rowid (Key) and numbered by Idx.
std::string bigItems()
{
    // Key is INTEGER PRIMARY KEY and so is the rowid. Idx and Price start at i and 3i for i =
    // 1..600, inserted in one transaction.
    std::string sql = "create table Big (Key INTEGER PRIMARY KEY, Idx INTEGER, Name CHAR(14), Price INTEGER);begin;";
    for (int i = 1; i <= 600; ++i)
        sql += "insert into Big values (" + std::to_string(i) + ", " + std::to_string(i) + ", 'n" +
               std::to_string(i) + "', " + std::to_string(i * 3) + ");";
    return sql + "commit;";
}
// Built once, at namespace scope, so the c_str pointers held by the parameter cases stay valid.
const std::string kBig = bigItems();

} // namespace

TEST_P(WriteHistorySteps, UndoGivesTheFileBackAndRedoTheStepAgain)
{
    const StepCase &c = GetParam();
    create(c.schema);
    const TableImage before = image(c.table);
    step(c.sql);
    const TableImage after = image(c.table);
    // Without this, a step that changed nothing would make every comparison below pass trivially.
    ASSERT_NE(before, after);
    // Two rounds show that an undo and redo pair brings the history back to the same state.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(history->canUndo());
        history->undo();
        // The difference text is checked first so that a failure names the rows that differ.
        EXPECT_EQ(imageDifferences(before, image(c.table)), "");
        EXPECT_EQ(image(c.table), before);
        ASSERT_TRUE(history->canRedo());
        history->redo();
        EXPECT_EQ(image(c.table), after);
    }
    // Undo and redo wrote through the same connection without a step of
    // their own.
    EXPECT_EQ(history->undoCount(), 1u);
}

// The cases cover inserts with a chosen rowid, partial and full deletes, every storage class
// including the 64-bit extremes, a self-insert that doubles M, renumbering 600 rows, rowids moved
// to negatives, and a chain of moves.
INSTANTIATE_TEST_SUITE_P(
    Steps, WriteHistorySteps,
    ::testing::Values(StepCase{"Insert", kItems, "StdItems",
                               "insert into StdItems values (6, 'new', 1, 2, 3.0); "
                               "insert into StdItems(rowid, Name) values (40, 'far')"},
                      StepCase{"DeleteSeveral", kItems, "StdItems", "delete from StdItems where rowid in (2, 4, 5)"},
                      StepCase{"Clear", kItems, "StdItems", "delete from StdItems"},
                      StepCase{"ClearMixed", kMixed, "M", "delete from M"},
                      StepCase{"UpdateMixed", kMixed, "M", "update M set n = 1, r = 'r', t = x'01', b = NULL"},
                      StepCase{"InsertMixed", kMixed, "M",
                               "insert into M select id + 100, n, r, t, b from M"},
                      StepCase{"Renumbering", kBig.c_str(), "Big", "update Big set Idx = 601 - Idx"},
                      StepCase{"MovedRowids", kBig.c_str(), "Big", "update Big set Key = -Key where Key > 300"},
                      // The second move takes the rowid the first one left:
                      // undone in the other order, the rows would collide.
                      StepCase{"RowidChain", kBig.c_str(), "Big",
                               "update Big set Key = 1000 where Key = 1; update Big set Key = 1 where Key = 2"},
                      StepCase{"ClearMany", kBig.c_str(), "Big", "delete from Big"}),
    [](const ::testing::TestParamInfo<StepCase> &info) { return std::string(info.param.name); });

TEST_F(WriteHistory, PostedCellThroughTheTableIsUndoneAndRedone)
{
    create(kItems);
    table.setTableName("StdItems");
    table.Open();
    const TableImage before = image();
    table.First();
    // First and then Next put the table on the second row, so the step writes exactly one row.
    table.Next();
    {
        TWriteStep scope(history, "post");
        table.Edit();
        table.FieldByName("Price")->setAsInteger(999);
        table.FieldByName("Name")->setAsString("\xCD\xC0");
        table.Post();
        scope.commit();
    }
    const TableImage after = image();
    ASSERT_NE(before, after);
    EXPECT_EQ(history->undoStep().label, "post");
    EXPECT_EQ(history->undoStep().rows, 1u);
    history->undo();
    EXPECT_EQ(image(), before);
    EXPECT_EQ(history->redoStep().label, "post");
    history->redo();
    EXPECT_EQ(image(), after);
}

TEST_F(WriteHistory, DeleteOfTableRowsIsUndone)
{
    create(kItems);
    table.setTableName("StdItems");
    table.Open();
    const TableImage before = image();
    {
        TWriteStep scope(history, "delete");
        table.First();
        table.Delete();
        // The second Delete removes the row that became current after the first, so one step holds
        // two rows.
        table.Delete();
        scope.commit();
    }
    ASSERT_EQ(image().size(), before.size() - 2);
    history->undo();
    EXPECT_EQ(image(), before);
}

struct OtherProgramCase {
    const char *name;
    const char *step;
    bool undoFirst; // the refused one is then a redo
    const char *otherProgram;
    const char16_t *message; // %s: the action, 撤销 or 重做
};

class WriteHistoryRefusal : public WriteHistory, public ::testing::WithParamInterface<OtherProgramCase> {};

TEST_P(WriteHistoryRefusal, FieldOrRowTheStepWroteChangedSinceRefusesTheWholeStep)
{
    const OtherProgramCase &c = GetParam();
    create(kItems);
    step(c.step);
    // With undoFirst the step is undone before the other program writes, so the refusal falls on
    // the redo.
    if (c.undoFirst)
        history->undo();
    execOnFile(path, c.otherProgram);
    const TableImage before = image();
    // The action word fills both %s slots of the message.
    const std::string action = c.undoFirst ? gbk(u"重做") : gbk(u"撤销");
    const auto message = thrownMessage<EDatabaseError>([&] { c.undoFirst ? history->redo() : history->undo(); });
    EXPECT_EQ(message, formatMessage(gbk(c.message), {action, action}));
    // Nothing changed, the rows the step walked before the refused one
    // included; the step stays in the history.
    EXPECT_EQ(imageDifferences(before, image()), "");
    EXPECT_EQ(c.undoFirst ? history->canRedo() : history->canUndo(), true);
    // The refusal leaves no transaction open on the connection.
    EXPECT_TRUE(sqlite3_get_autocommit(db.Handle()));
}

// Each case changes, retypes or deletes a row the step wrote, or takes a rowid the step freed. The
// expected message names the table, the rowid and, for changes, the column.
INSTANTIATE_TEST_SUITE_P(
    OtherProgram, WriteHistoryRefusal,
    ::testing::Values(
        OtherProgramCase{"UpdatedField", "update StdItems set Price = Price + 1", false,
                         "update StdItems set Price = 7 where rowid = 2",
                         u"表 StdItems 中 rowid 为 2 的行的 Price 在%s前已被改动，%s未执行。"},
        OtherProgramCase{"StorageClassOfTheField", "update StdItems set Price = Price + 1", false,
                         "update StdItems set Price = CAST(Price AS BLOB) where rowid = 3",
                         u"表 StdItems 中 rowid 为 3 的行的 Price 在%s前已被改动，%s未执行。"},
        OtherProgramCase{"UpdatedRowDeleted", "update StdItems set Price = Price + 1", false,
                         "delete from StdItems where rowid = 4",
                         u"表 StdItems 中 rowid 为 4 的行在%s前已被删除，%s未执行。"},
        OtherProgramCase{"InsertedRowDeleted", "insert into StdItems(rowid, Name) values (9, 'n')", false,
                         "delete from StdItems where rowid = 9",
                         u"表 StdItems 中 rowid 为 9 的行在%s前已被删除，%s未执行。"},
        OtherProgramCase{"InsertedRowChangedInAnyField", "insert into StdItems(rowid, Name) values (9, 'n')", false,
                         "update StdItems set Jin = 1 where rowid = 9",
                         u"表 StdItems 中 rowid 为 9 的行的 Jin 在%s前已被改动，%s未执行。"},
        OtherProgramCase{"RowidTakenAgain", "delete from StdItems where rowid >= 4", false,
                         "insert into StdItems(rowid, Name) values (4, 'other')",
                         u"表 StdItems 中 rowid 为 4 的行无法写回：rowid 4 已被另一行（rowid 为 4）占用，%s未执行。"},
        OtherProgramCase{"RedoOfADeleteOverAChangedRow", "delete from StdItems where rowid = 5", true,
                         "update StdItems set Name = 'other' where rowid = 5",
                         u"表 StdItems 中 rowid 为 5 的行的 Name 在%s前已被改动，%s未执行。"},
        OtherProgramCase{"RedoOverAChangedField", "update StdItems set Weight = 9 where rowid = 1", true,
                         "update StdItems set Weight = 1.25 where rowid = 1",
                         u"表 StdItems 中 rowid 为 1 的行的 Weight 在%s前已被改动，%s未执行。"}),
    [](const ::testing::TestParamInfo<OtherProgramCase> &info) { return std::string(info.param.name); });

struct OtherFieldCase {
    const char *name;
    const char *step;
    const char *otherProgram; // changes fields the step did not write
    bool redo;                // undone before the other program writes, then redone
};

class WriteHistoryOtherFields : public WriteHistory, public ::testing::WithParamInterface<OtherFieldCase> {};

TEST_P(WriteHistoryOtherFields, OtherProgramsFieldsStayWhenTheStepIsReplayed)
{
    const OtherFieldCase &c = GetParam();
    create(kItems);
    step(c.step);
    if (c.redo)
        history->undo();
    execOnFile(path, c.otherProgram);
    // The replay runs after the other program's write, so it must touch only the fields the step
    // itself wrote.
    c.redo ? history->redo() : history->undo();

    // The file the step and the other program together make, the step
    // replayed as asked: the first file's rows again, from scratch.
    const QString expectedPath = dir.path("expected.db");
    // The expected file is rebuilt from the schema. For a redo the step runs before the other
    // program; for an undo it is left out.
    execRaw(expectedPath, kItems);
    if (c.redo)
        execRaw(expectedPath, c.step);
    execOnFile(expectedPath, c.otherProgram);
    EXPECT_EQ(imageDifferences(tableImage(expectedPath, "StdItems"), image()), "");
}

// The other program writes columns the step left alone: it changes storage class (a BLOB cast,
// text in an INTEGER column, an empty blob in REAL) or writes NULL and the 64-bit maximum.
INSTANTIATE_TEST_SUITE_P(
    OtherProgram, WriteHistoryOtherFields,
    ::testing::Values(
        OtherFieldCase{"UndoKeepsAnotherColumnOfTheSameRows", "update StdItems set Price = Price * 2",
                       "update StdItems set Name = CAST(Name AS BLOB), Jin = 2.5 where rowid in (1, 3)", false},
        OtherFieldCase{"UndoKeepsANullAndAText", "update StdItems set Weight = Weight + 1 where rowid <= 2",
                       "update StdItems set Jin = NULL, Price = 'text' where rowid = 2", false},
        OtherFieldCase{"RedoKeepsAnotherColumn", "update StdItems set Jin = 7 where rowid = 4",
                       "update StdItems set Price = 9223372036854775807, Weight = x'' where rowid = 4", true}),
    [](const ::testing::TestParamInfo<OtherFieldCase> &info) { return std::string(info.param.name); });

TEST_F(WriteHistory, RefusalNamesTheRowByItsKeyAndTheFieldAsTheUserSeesThem)
{
    create(kItems);
    // The first callback gives the key column to name a table's rows by: Idx for StdItems, none
    // otherwise. The second shapes a column name. Here it is name#column, and Price is column 2
    // counted from 0.
    history->setRowNaming({[](const std::string &table) { return table == "StdItems" ? "Idx" : ""; },
                           [](const std::string &, int column, const std::string &name) {
                               return name + "#" + std::to_string(column);
                           }});
    step("update StdItems set Price = 1; delete from StdItems where rowid = 5");
    // The other program changes Price on row 3 and puts a new row, Idx 50, at the freed rowid 5,
    // which is two conflicts for one undo.
    execOnFile(path, "update StdItems set Price = 2 where rowid = 3; insert into StdItems(rowid, Idx) values (5, 50)");
    // Walked back, the delete comes first.
    EXPECT_EQ(thrownMessage<EDatabaseError>([&] { history->undo(); }),
              gbk(u"表 StdItems 中 Idx 为 5 的行无法写回：rowid 5 已被另一行（Idx 为 50）占用，撤销未执行。"));
    // Once rowid 5 is free again, the undo walks back further and stops at the changed Price of
    // row 3.
    execOnFile(path, "delete from StdItems where rowid = 5");
    EXPECT_EQ(thrownMessage<EDatabaseError>([&] { history->undo(); }),
              gbk(u"表 StdItems 中 Idx 为 3 的行的 Price#2 在撤销前已被改动，撤销未执行。"));
}

TEST_F(WriteHistory, OnlyTheChangedFieldsOfChangedRowsAreKept)
{
    create(kBig);
    // Rows 1..600 hold Price 3..1800; those already 900 or more stay as they are.
    step("update Big set Price = max(Price, 900)", "cap");
    // A row changes only while 3i < 900, which holds for i = 1..299, so 299 rows are kept.
    EXPECT_EQ(history->undoStep().rows, 299u);
    step("update Big set Name = Name", "same");
    EXPECT_EQ(history->undoStep().label, "cap") << "a write that changed nothing is no step";
    history->clear();
    step("update Big set Price = Price + 1", "one column");
    ASSERT_EQ(history->undoStep().rows, 600u);
    // A rowid, a column and two short integers: a dozen bytes a row, not
    // two row images.
    EXPECT_LE(history->bytes(), 600u * 16);
}

TEST_F(WriteHistory, OnlyStepsAreKeptAndANewStepEndsRedo)
{
    create(kItems);
    db.ExecSQL("update StdItems set Price = 1"); // outside a step
    EXPECT_FALSE(history->canUndo());
    step("update StdItems set Price = 2 where rowid = 1", "a");
    step("update StdItems set Price = 3 where rowid = 1", "b");
    {
        // rowid 99 does not exist, so this step records no row and is not counted; a and b stay
        // the two entries.
        TWriteStep nothing(history, "none");
        db.ExecSQL("update StdItems set Price = 3 where rowid = 99");
        nothing.commit();
    }
    EXPECT_EQ(history->undoCount(), 2u);
    history->undo();
    // Undoing b brings back the Price that step a wrote.
    EXPECT_EQ(queryValue(path, "select Price from StdItems where rowid = 1"), "2");
    step("update StdItems set Price = 4 where rowid = 2", "c");
    EXPECT_FALSE(history->canRedo());
    EXPECT_EQ(history->undoStep().label, "c");
}

TEST_F(WriteHistory, FailedStepIsDiscardedAndTheOneBeforeStaysUndoable)
{
    create("create table U (k INTEGER UNIQUE, v INTEGER); insert into U values (1, 1), (2, 2), (3, 3);");
    step("update U set v = 10 where k = 1");
    const TableImage before = image("U");
    {
        // ExecSQL throws, so the scope ends without commit and the step is dropped. The earlier
        // step stays on top and still restores v = 1.
        TWriteStep scope(history, "fails");
        // Row 1 is written before row 2 collides; the engine puts row 1 back.
        EXPECT_THROW(db.ExecSQL("update U set k = k + 1 where k <= 2"), EDatabaseError);
    }
    EXPECT_EQ(image("U"), before);
    EXPECT_EQ(history->undoCount(), 1u);
    history->undo();
    EXPECT_EQ(queryValue(path, "select v from U where k = 1"), "1");
}

TEST_F(WriteHistory, JoinedStepFailingTakesBackOnlyItsOwnRows)
{
    create("create table U (k INTEGER UNIQUE, v INTEGER); insert into U values (1, 1), (2, 2), (3, 3);");
    const TableImage before = image("U");
    TableImage committed;
    {
        TWriteStep outer(history, "outer");
        // A step opened while another is open joins it. Its commit only adds its rows to the outer
        // step, which alone becomes a history entry.
        step("update U set v = 10 where k = 3", "joined, kept");
        {
            TWriteStep inner(history, "joined, fails");
            // Row 1 is reported to the hook, then the engine puts it back.
            EXPECT_THROW(db.ExecSQL("update U set k = k + 1 where k <= 2"), EDatabaseError);
        }
        // After the failing inner scope only the outer step is open, which shows the failure took
        // back its own rows and no more.
        EXPECT_EQ(history->openSteps(), 1u);
        step("update U set v = 20 where k = 1", "joined, kept");
        outer.commit();
        committed = image("U");
    }
    ASSERT_EQ(history->undoCount(), 1u);
    EXPECT_EQ(history->undoStep().label, "outer");
    history->undo();
    EXPECT_EQ(imageDifferences(before, image("U")), "");
    history->redo();
    EXPECT_EQ(imageDifferences(committed, image("U")), "");
}

TEST_F(WriteHistory, TablePostsAndDeletesAreStepsOfTheirOwn)
{
    create(kItems);
    table.setTableName("StdItems");
    table.Open();
    const TableImage before = image();
    table.First();
    table.Edit();
    table.FieldByName("Price")->setAsInteger(1);
    table.Post();
    table.Append();
    table.FieldByName("Idx")->setAsInteger(6);
    table.Post();
    table.First();
    table.Delete();
    // Post and Delete each open a step of their own without an explicit scope. Each step carries a
    // GBK label, and the three are undone newest first.
    ASSERT_EQ(history->undoCount(), 3u);
    EXPECT_EQ(history->undoStep().label, gbk(u"删除"));
    history->undo();
    EXPECT_EQ(history->undoStep().label, gbk(u"插入"));
    history->undo();
    EXPECT_EQ(history->undoStep().label, gbk(u"修改"));
    history->undo();
    EXPECT_EQ(imageDifferences(before, image()), "");
}

TEST_F(WriteHistory, RefusedPostLeavesNoStep)
{
    create("create table U (k INTEGER UNIQUE, v INTEGER); insert into U values (1, 1), (2, 2);");
    table.setTableName("U");
    table.Open();
    table.First();
    table.Edit();
    table.FieldByName("k")->setAsInteger(2);
    EXPECT_THROW(table.Post(), EDatabaseError);
    table.Cancel();
    // The refused post leaves no entry and no open step that a later write could join.
    EXPECT_FALSE(history->canUndo());
    EXPECT_EQ(history->openSteps(), 0u);
}

TEST_F(WriteHistory, BoundsDropTheOldestStepsAndSaySoOnce)
{
    create(kItems);
    history->setLimits(3, TWriteHistory::kDefaultMaxBytes);
    for (int i = 1; i <= 5; ++i)
        step("update StdItems set Price = " + std::to_string(1000 + i) + " where rowid = " + std::to_string(i));
    EXPECT_EQ(history->undoCount(), 3u);
    // takeNotice reports the two dropped steps and then resets, so the second call reports
    // nothing.
    EXPECT_EQ(history->takeNotice().droppedSteps, 2u);
    EXPECT_FALSE(history->takeNotice().any());
    while (history->canUndo())
        history->undo();
    // Steps 1 and 2 stay in the file.
    EXPECT_EQ(queryRaw(path, "select Price from StdItems order by rowid"),
              (std::vector<std::vector<std::string>>{{"1001"}, {"1002"}, {"300"}, {"400"}, {"500"}}));

    // By bytes: two steps of one row fit, a third pushes the first out.
    history->clear();
    history->setLimits(100, TWriteHistory::kDefaultMaxBytes);
    step("update StdItems set Price = 1 where rowid = 1");
    // one is the byte size of a single-row step. A bound of 2.5 times that holds two such steps,
    // so the third pushes the oldest out.
    const size_t one = history->bytes();
    history->setLimits(100, one * 2 + one / 2);
    step("update StdItems set Price = 2 where rowid = 1");
    EXPECT_FALSE(history->takeNotice().any());
    step("update StdItems set Price = 3 where rowid = 1");
    EXPECT_EQ(history->undoCount(), 2u);
    EXPECT_EQ(history->takeNotice().droppedSteps, 1u);
    EXPECT_LE(history->bytes(), one * 2 + one / 2);

    // A step larger than the whole bound is not kept; the steps before it
    // are, and an undo of them checks the fields it wrote.
    step("update StdItems set Name = zeroblob(5000) where rowid = 1", "huge");
    EXPECT_EQ(history->undoCount(), 2u);
    const THistoryNotice notice = history->takeNotice();
    EXPECT_EQ(notice.unkeptStep, "huge");
    EXPECT_EQ(notice.droppedSteps, 0u);
    // Undoing the Price = 3 step restores 2. Name keeps what the unkept step wrote: 5000 zero
    // bytes, which quote shows as X' followed by 10000 hex zeros.
    history->undo();
    EXPECT_EQ(queryValue(path, "select quote(Price) || quote(Name) from StdItems where rowid = 1"),
              "2X'" + std::string(10000, '0') + "'");
}

TEST_F(WriteHistory, PlannedStepIsNamedOrNotKeptAndAPlanForAnotherStepLapses)
{
    create(kItems);
    // A plan names a step by its label: the next step with that label is shown under the given
    // text or, with false, is run but not kept.
    history->planNextStep({"bulk", "bulk Price", true});
    step("update StdItems set Price = 1 where rowid = 1", "bulk");
    EXPECT_EQ(history->undoStep().label, "bulk Price");

    history->planNextStep({"clear", "", false});
    step("delete from StdItems where rowid = 2", "clear");
    EXPECT_EQ(history->undoStep().label, "bulk Price") << "the unkept step is not offered";
    EXPECT_EQ(history->takeNotice().unkeptStep, "clear");

    // A command that failed before its step leaves its plan to no other.
    history->planNextStep({"clear", "", false});
    // A step with another label runs first, so the plan lapses and the clear step after it is kept
    // under its own label. That leaves three entries: bulk Price, post and clear.
    step("update StdItems set Price = 2 where rowid = 3", "post");
    step("delete from StdItems where rowid = 4", "clear");
    EXPECT_EQ(history->undoStep().label, "clear");
    EXPECT_EQ(history->undoCount(), 3u);
    EXPECT_FALSE(history->takeNotice().any());
}

TEST_F(WriteHistory, EstimateOfAStepIsCloseToWhatItKeeps)
{
    create(kBig);
    struct Case {
        const char *sql;
        std::vector<std::string> columns;
    };
    // One case updates a single column of all 600 rows. The other deletes them all and passes no
    // column list.
    for (const Case &c : {Case{"update Big set Price = Price + 7", {"Price"}}, Case{"delete from Big", {}}}) {
        history->clear();
        const size_t estimate = history->estimateStepBytes("Big", 600, c.columns);
        step(c.sql);
        const size_t kept = history->bytes();
        // The estimate must lie within a factor of two of the bytes actually kept, in either
        // direction.
        EXPECT_GE(estimate * 2, kept) << c.sql;
        EXPECT_LE(estimate, kept * 2) << c.sql;
        // The undo puts Big back before the next case measures.
        history->undo();
    }
}

TEST_F(WriteHistory, ClosingTheConnectionEndsTheHistoryAndReopeningRecordsAgain)
{
    create(kItems);
    step("delete from StdItems where rowid = 1");
    db.Close();
    // Closing the connection ends its history, so the delete of row 1 can no longer be undone; the
    // same history records again after Open.
    EXPECT_FALSE(history->canUndo());
    db.Open();
    const TableImage before = image();
    step("delete from StdItems");
    history->undo();
    EXPECT_EQ(image(), before);
}

TEST_F(WriteHistory, HistoryTakenOnAnOpenConnectionSeesAClearCompiledBefore)
{
    create(kItems);
    db.setKeepWriteHistory(false);
    // Compiled and kept without the hook: the engine would truncate.
    db.ExecSQL("delete from StdItems");
    // strchr skips past the create statement, so the five rows are inserted again by path.
    execRaw(path, strchr(kItems, ';') + 1);
    db.setKeepWriteHistory(true);
    history = db.WriteHistory();
    const TableImage before = image();
    // The same delete text, now run with recording on, must still leave rows for the undo to
    // restore.
    step("delete from StdItems");
    history->undo();
    EXPECT_EQ(image(), before);
}

TEST_F(WriteHistory, EncryptedFileIsRestoredAndReKeyingEndsTheHistory)
{
    connectTo(dir.copyFixture("game-encrypted-123456.db"));
    db.Open();
    ASSERT_TRUE(db.SetKey("123456"));
    QObject otherOwner;
    TSqliteDB other(&otherOwner);
    other.setDatabase(path);
    other.setCharacterEncoding("STANDARD");
    other.Open();
    ASSERT_TRUE(other.SetKey("123456"));
    // The second connection has its own owner and key and reads the decrypted rows that serve as
    // the reference image.
    const TableImage before = tableImage(other.Handle(), "StdItems");
    ASSERT_EQ(before.size(), 25u);
    // Two steps: delete every rowid divisible by 3, then double Price and extend Name on the rows
    // that remain.
    step("delete from StdItems where rowid % 3 = 0");
    step("update StdItems set Price = Price * 2, Name = Name || 'x'");
    history->undo();
    history->undo();
    EXPECT_EQ(imageDifferences(before, tableImage(other.Handle(), "StdItems")), "");
    EXPECT_EQ(tableImage(other.Handle(), "StdItems"), before);
    // After one redo there is something to undo, so the checks after Rekey show the history was
    // cleared.
    history->redo();
    ASSERT_TRUE(history->canUndo());
    other.Close();
    ASSERT_TRUE(db.Rekey("654321"));
    EXPECT_FALSE(history->canUndo());
    EXPECT_FALSE(history->canRedo());
}
