/*
 * Drives a SQLite-backed table dataset against a scratch database file and checks each write two
 * ways: the exact statement the table last built, and what the file holds when read back by path
 * with queryRaw or queryValue. Each test first builds its schema and rows with raw SQL. It then
 * opens the table on them and moves it through Edit, Append, Insert, Post or Delete. The
 * connection, the table and the file path come from the fixture and are shared within a test.
 * Statement texts are compared byte for byte, including their CR-LF line ends.
 */
#include "DatasetTestSupport.h"
#include "dataset/Errors.h"
#include "dataset/SqliteTable.h"
#include "tests/support/TestSupport.h"

#include <QByteArray>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace torvik::dataset;
using namespace torvik::test;

namespace {

class Table : public TableOnFile {
protected:
    // Every test starts connected to a fresh t.db in the scratch directory; tests that need
    // another file point the connection at it themselves.
    void SetUp() override { connectTo(dir.path("t.db")); }
    // The rows are written by path while the table is still closed, so its first fetch sees them.
    // setTableName closes an open table (see NameAndOrderChangesClose), so the name must be set
    // before Open, not after.
    void openOn(const std::string &schemaAndRows, const std::string &name)
    {
        execRaw(path, schemaAndRows);
        table.setTableName(name);
        table.Open();
    }
};

} // namespace

TEST_F(Table, UpdateWritesTheAssignedFieldsByRowidInTheExactText)
{
    // Seventeen rows, Idx 1..17, named n1..n17, so the last row has rowid 17 and that number must
    // appear in the where clause.
    std::string rows = "create table StdItems (Idx INTEGER, Name CHAR(14), Stdmode INTEGER);";
    for (int i = 1; i <= 17; ++i)
        rows += "insert into StdItems values (" + std::to_string(i) + ", 'n" + std::to_string(i) + "', 5);";
    openOn(rows, "StdItems");
    table.Last();
    // Another program writes the row after it was read: its value stays, as
    // the user did not change that field.
    execRaw(path, "update StdItems set Stdmode=99 where rowid=17");
    table.Edit();
    table.FieldByName("Name")->setAsString("changed");
    table.Post();
    // Only the field assigned in this edit is in the set list, bound by name, and the row is found
    // by its rowid quoted as text.
    EXPECT_EQ(table.LastTableSQL(),
              "update StdItems set \r\nName=:Name \r\n where rowid='17'\r\n");
    // Stdmode reads 99, so the outside write survived: the post did not write the unassigned field
    // back from the stale cache.
    EXPECT_EQ(queryRaw(path, "select Idx, Name, Stdmode from StdItems where rowid=17"),
              (std::vector<std::vector<std::string>>{{"17", "changed", "99"}}));
    EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(table.FieldByName("Name")->AsString(), "changed");
}

TEST_F(Table, NullFieldsAreWrittenAsNull)
{
    openOn("create table T (a INTEGER, b CHAR(5), c REAL); insert into T values (1, 'x', 2.5);", "T");
    table.Edit();
    table.FieldByName("b")->Clear();
    // Clear and an empty string both end as SQL NULL, while the untouched integer a keeps its
    // storage class.
    table.FieldByName("c")->setAsString("");
    table.Post();
    EXPECT_EQ(queryRaw(path, "select typeof(a), typeof(b), typeof(c) from T"),
              (std::vector<std::vector<std::string>>{{"integer", "null", "null"}}));
}

TEST_F(Table, InsertNamesTheAssignedFields)
{
    openOn("create table TaoistPet (Name Char(20), Level INTEGER, HP INTEGER);", "TaoistPet");
    table.Append();
    table.FieldByName("Name")->setAsString("\xB9\xB7"); // GBK
    table.FieldByName("HP")->setAsInteger(300);
    table.Post();
    // Level is in neither list because it was never assigned, so the engine stores NULL for it, as
    // the typed readback shows.
    EXPECT_EQ(table.LastTableSQL(), "insert into TaoistPet (Name,HP) values (:Name,:HP)");
    // With true, queryRaw joins each value's storage class and text with a colon, so a NULL reads
    // null:NULL.
    EXPECT_EQ(queryRaw(path, "select Name, Level, HP from TaoistPet", true),
              (std::vector<std::vector<std::string>>{{"text:\xB9\xB7", "null:NULL", "integer:300"}}));
}

TEST_F(Table, PrimaryAutoIncLetsTheEngineAssignTheKey)
{
    openOn("create table T (Idx INTEGER PRIMARY KEY, HP INTEGER, MP INTEGER); insert into T values (41, 1, 1);", "T");
    table.setPrimaryAutoInc(true);
    table.Append();
    table.FieldByName("Idx")->setAsInteger(5); // ignored: the engine assigns
    table.FieldByName("HP")->setAsInteger(7);
    table.Post();
    // The key column stays in the list but binds a literal null, so the INTEGER PRIMARY KEY takes
    // the next rowid: the table already holds 41, hence 42.
    EXPECT_EQ(table.LastTableSQL(), "insert into T (Idx,HP) values (null,:HP)");
    EXPECT_EQ(table.FieldByName("Idx")->AsInteger(), 42);
    // The engine's key is copied into the field and into the cached rowid of record index 1, the
    // second row, so later edits address row 42.
    EXPECT_EQ(table.RowidAt(1), 42);
    EXPECT_EQ(queryValue(path, "select HP from T where Idx=42"), "7");
}

TEST_F(Table, InsertIntoAnEmptyTableThenUpdateItAtOnce)
{
    // The inserted row is deleted again, so the table opens empty and Insert must handle
    // RecordCount 0.
    openOn("create table T (a INTEGER, b CHAR(5)); insert into T values (0, 'gone'); delete from T;", "T");
    ASSERT_EQ(table.RecordCount(), 0);
    table.Insert();
    table.FieldByName("a")->setAsInteger(1);
    table.Post();
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(table.RecordCount(), 1);
    // The cached rowid of record 0 must equal the file's, because the Edit and Post that follow
    // find the row by it.
    const int32_t rowid = table.RowidAt(0);
    EXPECT_EQ(std::to_string(rowid), queryValue(path, "select rowid from T"));
    table.Edit();
    table.FieldByName("b")->setAsString("now");
    table.Post();
    // Only the where clause is checked, as a substring. It must carry the rowid cached when the
    // row was inserted.
    EXPECT_EQ(table.LastTableSQL().find(" where rowid='" + std::to_string(rowid) + "'") != std::string::npos, true);
    EXPECT_EQ(queryRaw(path, "select a, b from T"), (std::vector<std::vector<std::string>>{{"1", "now"}}));
}

TEST_F(Table, InsertInTheMiddleGoesBeforeTheCurrentRow)
{
    openOn("create table T (a INTEGER); insert into T values (1); insert into T values (3);", "T");
    // RecNo is one-based, so 2 is the row holding 3. Insert puts the new record before it, which
    // makes the new record number 2 and the browse order 1, 2, 3.
    table.setRecNo(2);
    table.Insert();
    table.Fields()[0]->setAsInteger(2);
    table.Post();
    EXPECT_EQ(table.RecNo(), 2);
    std::vector<int> order;
    for (table.First(); !table.Eof(); table.Next())
        order.push_back(table.Fields()[0]->AsInteger());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(Table, DeleteByRowidOfTheLastAndOfTheOnlyRow)
{
    std::string rows = "create table Monster (Name CHAR(14));";
    for (int i = 1; i <= 12; ++i)
        rows += "insert into Monster values ('m" + std::to_string(i) + "');";
    openOn(rows, "Monster");
    table.Last();
    table.Delete();
    // The last of twelve inserts has rowid 12, and the delete statement ends with a CR-LF.
    EXPECT_EQ(table.LastTableSQL(), "delete from Monster where rowid='12'\r\n");
    EXPECT_EQ(table.RecordCount(), 11);
    EXPECT_EQ(table.RecNo(), 11) << "the new last row is current";
    EXPECT_EQ(table.Fields()[0]->AsString(), "m11");
    EXPECT_EQ(queryValue(path, "select count(*) from Monster"), "11");
    // Another writer removes every row but rowid 1, and Refresh reloads the cache. The table then
    // sees one row, and deleting it leaves it empty.
    execRaw(path, "delete from Monster where rowid<>1");
    table.Refresh();
    ASSERT_EQ(table.RecordCount(), 1);
    table.Delete();
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(queryValue(path, "select count(*) from Monster"), "0");
}

TEST_F(Table, ReadOnlyRefusesEveryWrite)
{
    openOn("create table T (a INTEGER); insert into T values (1);", "T");
    table.setReadOnly(true);
    // Each action must throw ESqliteError with its own text. Cancel runs before InsertRecord so
    // that an edit left open by the previous case cannot change the outcome.
    const std::pair<std::function<void()>, const char *> cases[] = {
        {[&] { table.Delete(); }, "Cannot delete from a read-only dataset"},
        {[&] { table.Edit(); table.Fields()[0]->setAsInteger(2); table.Post(); }, "Cannot post into a read-only dataset"},
        {[&] { table.Cancel(); table.InsertRecord({"5"}); }, "Cannot write to a read-only dataset"},
        {[&] { table.AppendRecord({"5"}); }, "Cannot write to a read-only dataset"},
    };
    for (const auto &[action, message] : cases) {
        EXPECT_EQ(thrownMessage<ESqliteError>(action), message);
    }
    // group_concat over all rows is 1 only if no case wrote or deleted anything.
    EXPECT_EQ(queryValue(path, "select group_concat(a) from T"), "1");
}

TEST_F(Table, RequiredFieldMustHaveAValue)
{
    openOn("create table T (a INTEGER, b INTEGER);", "T");
    table.FieldByName("b")->setRequired(true);
    table.FieldByName("b")->setDisplayLabel("\xCA\xFD\xC1\xBF");
    table.Append();
    table.FieldByName("a")->setAsInteger(1);
    // The error names the field by its display label, not its field name. The record stays in
    // dsInsert so the user can fill it in.
    EXPECT_EQ(thrownMessage<EDatabaseError>([&] { table.Post(); }), "\xCA\xFD\xC1\xBF is required.");
    EXPECT_EQ(table.State(), TDataSetState::dsInsert);
}

TEST_F(Table, FailingPostLeavesTheCacheAndTheEditStateUnchangedAndNoTransactionOpen)
{
    openOn("create table T (a INTEGER UNIQUE, b CHAR(4)); insert into T values (1, 'x'); insert into T values (2, 'y');",
           "T");
    table.setAutoCommit(true);
    table.setRecNo(2);
    table.Edit();
    // Record 2 takes a = 1, which record 1 already holds, so the UNIQUE constraint makes the
    // engine refuse the update.
    table.FieldByName("a")->setAsInteger(1);
    const auto message = thrownMessage<EDatabaseError>([&] { table.Post(); });
    // thrownMessage gives an empty result when nothing is thrown, so this ASSERT stops the test
    // before message is dereferenced.
    ASSERT_TRUE(message) << "no error";
    EXPECT_NE(message->find(kSqlMarker), std::string::npos);
    EXPECT_EQ(table.State(), TDataSetState::dsEdit);
    EXPECT_EQ(table.FieldByName("a")->AsInteger(), 1) << "the edit is still there to correct";
    // sqlite3_get_autocommit is nonzero only when no transaction is open on the handle.
    EXPECT_NE(sqlite3_get_autocommit(db.Handle()), 0) << "the failed transaction was rolled back";
    table.Cancel();
    EXPECT_EQ(table.FieldByName("a")->AsInteger(), 2) << "the cache kept the stored value";
    table.Append();
    table.FieldByName("a")->setAsInteger(2);
    // Appending a = 2 collides with record 2 in the same way. After Cancel, the count and position
    // are as before, and an ordinary edit still posts.
    EXPECT_THROW(table.Post(), EDatabaseError);
    EXPECT_EQ(table.State(), TDataSetState::dsInsert);
    table.Cancel();
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.RecNo(), 2);
    table.Edit();
    table.FieldByName("b")->setAsString("z");
    table.Post();
    EXPECT_EQ(queryValue(path, "select b from T where a=2"), "z");
}

TEST_F(Table, AutoCommitWrapsWritesInTransactions)
{
    openOn("create table T (a INTEGER); insert into T values (1);", "T");
    table.setAutoCommit(true);
    table.setTransactionType("EXCLUSIVE");
    table.Edit();
    table.Fields()[0]->setAsInteger(5);
    table.Post();
    // With AutoCommit on, Post and Delete each end in a commit, and that commit is the last
    // statement the connection ran.
    EXPECT_EQ(db.LastSQL(), "commit transaction");
    table.Delete();
    EXPECT_EQ(db.LastSQL(), "commit transaction");
    EXPECT_EQ(queryValue(path, "select count(*) from T"), "0");
}

TEST_F(Table, NameAndOrderChangesClose)
{
    openOn("create table T (a INTEGER);", "T");
    // An order text equal to the one the table opened with keeps it open. A changed order closes
    // it, and setTableName closes it even when the name is unchanged, so Open must follow either
    // change.
    table.setView({.where = {}, .values = {}, .orderBy = ""});
    EXPECT_TRUE(table.Active()) << "the same order text keeps it open";
    table.setView({.where = {}, .values = {}, .orderBy = "a"});
    EXPECT_FALSE(table.Active());
    table.Open();
    table.setTableName("T");
    EXPECT_FALSE(table.Active()) << "the same name closes too";
}

TEST_F(Table, DisconnectedPostAndDeleteChangeNothing)
{
    openOn("create table T (a INTEGER); insert into T values (1);", "T");
    // A dataset of another owner stays open when its connection closes.
    TSqliteTable other;
    other.setConnection(&db);
    other.setTableName("T");
    other.Open();
    // Once the connection closes, the other table still has its cache. Post and Delete then return
    // without throwing and change neither the cache nor the file.
    db.Close();
    other.Edit();
    other.Fields()[0]->setAsInteger(9);
    other.Post();
    EXPECT_EQ(other.Fields()[0]->AsInteger(), 1);
    other.Delete();
    EXPECT_EQ(other.RecordCount(), 1);
    EXPECT_EQ(queryValue(path, "select a from T"), "1");
}

TEST_F(Table, GameItemsOpenWithEveryColumnAndTheLongNameWhole)
{
    // The connection itself is pointed at the copied game file. Its StdItems has 25 rows of 39
    // columns, and Name is declared CHAR(14) although one stored value is 18 bytes.
    db.setDatabase(dir.copyFixture("game-plain.db"));
    table.setTableName("StdItems");
    table.Open();
    EXPECT_EQ(table.RecordCount(), 25);
    ASSERT_EQ(table.FieldCount(), 39);
    EXPECT_EQ(table.Fields()[0]->FieldName(), "Idx");
    EXPECT_EQ(table.Fields()[1]->DataType(), ftString);
    EXPECT_EQ(table.Fields()[1]->Size(), 14);
    bool sawLong = false;
    for (table.First(); !table.Eof(); table.Next()) {
        EXPECT_TRUE(table.FieldByName("Jin")->IsNull());
        sawLong = sawLong || table.FieldByName("Name")->AsString().size() == 18;
    }
    EXPECT_TRUE(sawLong) << "the 18-byte name of a CHAR(14) column is shown whole";
    // With options 0 the search tells case apart: sword and Sword are found on different records.
    EXPECT_TRUE(table.Locate("Name", {"sword"}, 0));
    const int lower = table.RecNo();
    EXPECT_TRUE(table.Locate("Name", {"Sword"}, 0));
    EXPECT_NE(table.RecNo(), lower);
}

TEST_F(Table, Utf8ModeStoresUtf8AndGivesGbkBack)
{
    db.setCharacterEncoding(""); // empty selects UTF-8 mode
    openOn("create table T (Name CHAR(6), n INTEGER);", "T");
    ASSERT_TRUE(db.Utf8Mode());
    table.Append();
    table.FieldByName("Name")->setAsString("\xCD\xC0\xC1\xFA"); // 屠龙 in GBK
    table.Post();
    // The file holds UTF-8 bytes converted from the GBK given to the field, and after Refresh the
    // field reads back the same GBK bytes.
    EXPECT_EQ(queryValue(path, "select Name from T"), "\xE5\xB1\xA0\xE9\xBE\x99");
    table.Refresh();
    EXPECT_EQ(table.FieldByName("Name")->AsString(), "\xCD\xC0\xC1\xFA");
}

TEST_F(Table, RecordWiderThanTheFetchBufferOfThePlatformKeepsItsBytes)
{
    // One 35000-byte value in a row, past the fetch buffer the test is named for. Editing b must
    // write only b, so a keeps every byte.
    const std::string big(35000, 'q');
    openOn("create table W (a CHAR(40000), b INTEGER); insert into W values ('" + big + "', 7);", "W");
    EXPECT_EQ(table.FieldByName("a")->AsString(), big);
    EXPECT_EQ(table.FieldByName("b")->AsInteger(), 7);
    table.Edit();
    table.FieldByName("b")->setAsInteger(8);
    table.Post();
    EXPECT_EQ(queryValue(path, "select length(a) || ',' || b from W"), "35000,8");
}

TEST_F(Table, PostsOfTheSameTextThousandsOfTimesAreCorrect)
{
    std::string rows = "create table T (a INTEGER, b CHAR(8)); begin;";
    for (int i = 0; i < 2000; ++i)
        rows += "insert into T values (" + std::to_string(i) + ", 'x');";
    openOn(rows + "commit;", "T");
    // The whole loop runs in one exclusive transaction, so the same update text is posted 2000
    // times before a single commit.
    db.BeginExclusive();
    int n = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        table.Edit();
        table.FieldByName("a")->setAsInteger(n * 3);
        // Even n posts an empty string, which becomes NULL, so 1000 of the 2000 rows end with b
        // null.
        table.FieldByName("b")->setAsString(n % 2 ? "odd" : "");
        table.Post();
        ++n;
    }
    db.Commit();
    // a becomes 3n for n = 0..1999, so the sum is 3·1999·2000/2 = 5997000.
    EXPECT_EQ(queryValue(path, "select sum(a) from T"), std::to_string(3 * 1999 * 2000 / 2));
    EXPECT_EQ(queryValue(path, "select count(*) from T where b is null"), "1000");
}

TEST_F(Table, PostingOneFieldLeavesALongNameAsTheFileHeldIt)
{
    connectTo(dir.copyFixture("game-plain.db"));
    table.setTableName("StdItems");
    table.Open();
    const std::string itemName = "select hex(Name) from StdItems where Idx=23";
    const std::string asStored = queryValue(path, itemName);
    // hex doubles the byte count: 36 hex digits are the 18 stored bytes. Comparing the hex text
    // rules out any encoding change on the way.
    ASSERT_EQ(asStored.size(), 36u) << "the fixture's 18-byte name in a CHAR(14) column";
    ASSERT_TRUE(table.Locate("Idx", {"23"}, 0));
    EXPECT_EQ(table.FieldByName("Name")->AsString(), QByteArray::fromHex(QByteArray::fromStdString(asStored)).toStdString())
        << "it shows whole";
    for (int price : {1234, 99}) { // the second post edits the row the first one cached
        table.Edit();
        table.FieldByName("Price")->setAsInteger(price);
        table.Post();
        // Posting only Price must leave the hex of Name identical, each time.
        EXPECT_EQ(queryValue(path, itemName), asStored);
        EXPECT_EQ(queryValue(path, "select Price from StdItems where Idx=23"), std::to_string(price));
    }

    // A text assigned to the field is stored whole: the declared size is the
    // old format's display hint, and the grid is where typing stops at it.
    const std::string tenCharacters = "\xB3\xAC\xB3\xA4\xC3\xFB\xD7\xD6\xB5\xC4\xC9\xF1\xC3\xD8\xB1\xA6\xCE\xEF\xCD\xC0";
    // The three texts are 20 bytes, 21 bytes and a short one. Each must be stored and read back
    // byte for byte despite the CHAR(14) declaration.
    for (const std::string &text : {tenCharacters, "1" + tenCharacters, std::string("short")}) {
        table.Edit();
        table.FieldByName("Name")->setAsString(text);
        table.Post();
        EXPECT_EQ(queryRaw(path, "select Name from StdItems where Idx=23", true),
                  (std::vector<std::vector<std::string>>{{"text:" + text}}));
        EXPECT_EQ(table.FieldByName("Name")->AsString(), text);
    }
}

// Names that need quoting (a space, a keyword, a quote) work in every
// statement the table builds: open, update, insert, delete.
TEST_F(Table, NamesThatNeedQuotingWorkInEveryStatement)
{
    openOn("create table \"my items\" (\"order\" INTEGER, \"a b\" CHAR(8), \"say \"\"hi\"\"\" INTEGER);"
           "insert into \"my items\" values (1, 'x', 2);",
           "my items");
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName("a b")->AsString(), "x");
    table.Edit();
    table.FieldByName("order")->setAsInteger(5);
    // Field names are given in plain form with their literal quote characters; the table adds its
    // own quoting in each statement.
    table.FieldByName("say \"hi\"")->setAsInteger(6);
    table.Post();
    table.Append();
    table.FieldByName("a b")->setAsString("new");
    table.Post();
    // In rowid order, the appended row comes second, with its two unassigned columns NULL.
    EXPECT_EQ(queryRaw(path, "select \"order\", \"a b\", \"say \"\"hi\"\"\" from \"my items\" order by rowid", true),
              (std::vector<std::vector<std::string>>{{"integer:5", "text:x", "integer:6"},
                                                     {"null:NULL", "text:new", "null:NULL"}}));
    table.First();
    table.Delete();
    EXPECT_EQ(queryValue(path, "select count(*) from \"my items\""), "1");
    // A name that is no table is refused by the engine, never run as SQL.
    table.setTableName("my items; drop table \"my items\"");
    EXPECT_THROW(table.Open(), EDatabaseError);
    EXPECT_EQ(queryValue(path, "select count(*) from \"my items\""), "1");
}

// A new record shows the literal defaults; the engine gives the others, and
// the posted row is read back so the grid shows what the file holds.
TEST_F(Table, NewRecordsTakeTheColumnDefaults)
{
    openOn("create table T (a INTEGER, n INTEGER DEFAULT 7, r REAL DEFAULT -1.5, s CHAR(8) DEFAULT 'it''s',"
           " z INTEGER DEFAULT NULL, t TEXT DEFAULT CURRENT_TIMESTAMP, h INTEGER DEFAULT 0x10, b BOOLEAN DEFAULT TRUE);",
           "T");
    table.Append();
    EXPECT_EQ(table.FieldByName("n")->AsString(), "7");
    EXPECT_EQ(table.FieldByName("r")->AsString(), "-1.5");
    // Literal defaults are taken from the declaration, so the doubled quote in 'it''s' comes out
    // as one.
    EXPECT_EQ(table.FieldByName("s")->AsString(), "it's");
    EXPECT_TRUE(table.FieldByName("z")->IsNull());
    EXPECT_TRUE(table.FieldByName("t")->IsNull()) << "an expression is the engine's to evaluate";
    table.FieldByName("a")->setAsInteger(1);
    table.FieldByName("n")->setAsString(""); // emptied by the user: NULL
    table.Post();
    // Only a and n are named. r, s, t, h and b were shown but never assigned, so the engine fills
    // them from its defaults: the timestamp text, 0x10 as 16 and TRUE as 1.
    EXPECT_EQ(table.LastTableSQL(), "insert into T (a,n) values (:a,:n)");
    const auto row = queryRaw(path, "select a, n, r, s, z, typeof(t), h, b from T", true).at(0);
    EXPECT_EQ(row, (std::vector<std::string>{"integer:1", "null:NULL", "real:-1.5", "text:it's", "null:NULL",
                                             "text:text", "integer:16", "integer:1"}));
    EXPECT_EQ(table.FieldByName("t")->AsString(), queryValue(path, "select t from T")) << "read back after the post";
    // The row is read again after the post, so h shows the engine's 16 rather than the declared
    // 0x10.
    EXPECT_EQ(table.FieldByName("h")->AsString(), "16");
}

// A value kept as stored goes back exactly as it was read when a statement
// binds the field without the user assigning it.
TEST_F(Table, ValuesKeptAsStoredBindAsTheyWereRead)
{
    // Each stored value has a storage class other than its column's declared type, so binding must
    // follow the value as read, not the declaration.
    openOn("create table T (i INTEGER, r REAL, m TEXT, g BLOB);"
           "insert into T values (0.1, 'not a number', x'00ff', 'text in a blob');"
           "create table Copy (i, r, m, g);",
           "T");
    EXPECT_EQ(table.FieldByName("i")->AsString(), "0.1");
    EXPECT_EQ(table.FieldByName("r")->AsString(), "not a number");
    // ExecSQL binds each :name from the field of that name. Copy's columns have no declared type,
    // so no affinity alters what is bound, and quote then compares class and bytes.
    db.ExecSQL("insert into Copy values (:i, :r, :m, :g)", &table.Fields());
    EXPECT_EQ(queryRaw(path, "select quote(i), quote(r), quote(m), quote(g) from Copy", true),
              queryRaw(path, "select quote(i), quote(r), quote(m), quote(g) from T", true));
    EXPECT_EQ(queryRaw(path, "select typeof(i), typeof(r), typeof(m), typeof(g) from Copy"),
              (std::vector<std::vector<std::string>>{{"real", "text", "blob", "text"}}));
}
