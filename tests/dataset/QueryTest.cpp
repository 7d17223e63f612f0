/*
 * Tests a SQLite-backed table dataset and its plain query base against a database file. They cover
 * record numbers, bookmarks, the end flags, Locate and Lookup, limit, offset and order clauses,
 * filters and views with bound values, busy handling, unidirectional reading, connection lifetime
 * and master-detail links. The Query fixture fills an Items table with four rows and adds a table
 * with no rows. Detailed adds a Drops table and ties a detail table to the fixture's table through
 * a data source. Many checks depend on call order: some settings made while open wait for the next
 * open, while setFilter and setView close the table themselves.
 */
#include "DatasetTestSupport.h"
#include "dataset/DataSource.h"
#include "dataset/Errors.h"
#include "dataset/SqliteTable.h"
#include "tests/support/TestSupport.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace torvik::dataset;
using namespace torvik::test;

namespace {

// Each test gets a file database whose Names differ only in case or length ('abc', 'a', 'ABC',
// 'abd'), so the Locate options give different matches.
class Query : public TableOnFile {
protected:
    void SetUp() override
    {
        connectTo(dir.path("q.db"));
        // Rows are written straight to the file before the table is opened. Empty has one column
        // and no rows, for the empty-result test.
        execRaw(path, "create table Items (Idx INTEGER, Name CHAR(10), Price INTEGER);"
                      "insert into Items values (1, 'abc', 10);"
                      "insert into Items values (2, 'a', 20);"
                      "insert into Items values (3, 'ABC', 30);"
                      "insert into Items values (4, 'abd', 40);"
                      "create table Empty (a INTEGER);");
        table.setTableName("Items");
    }
    // Walks from First until Eof and collects one field's text per row. It leaves the table on the
    // last row with Eof set, which NavigationSetsTheEndFlags relies on.
    std::vector<std::string> column(const char *name)
    {
        std::vector<std::string> out;
        for (table.First(); !table.Eof(); table.Next())
            out.push_back(table.FieldByName(name)->AsString());
        return out;
    }
};

} // namespace

// Bookmarks start at 0 in row order, so row n holds n-1. An inserted row takes the next unused id
// instead of shifting the others. Each bookmark keeps pointing at its row through inserts and
// deletes, and a deleted row's bookmark becomes invalid.
TEST_F(Query, OpensWithBookmarkIdsInRowOrderThatStayWithTheirRows)
{
    table.Open();
    ASSERT_EQ(table.RecordCount(), 4);
    EXPECT_EQ(table.RecNo(), 1);
    for (int n = 1; n <= 4; ++n) {
        table.setRecNo(n);
        EXPECT_EQ(table.GetBookmark(), TBookmark(n - 1));
    }
    table.setRecNo(2);
    const TBookmark second = table.GetBookmark();
    table.setRecNo(3);
    const TBookmark third = table.GetBookmark();
    // Insert at record 3 places the new row before the old third row, so that row becomes record
    // 4.
    table.Insert(); // before the third row
    table.FieldByName("Idx")->setAsInteger(9);
    table.Post();
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_EQ(table.GetBookmark(), TBookmark(4)) << "the next unused id";
    table.GotoBookmark(third);
    EXPECT_EQ(table.FieldByName("Idx")->AsInteger(), 3);
    EXPECT_EQ(table.RecNo(), 4);
    table.GotoBookmark(second);
    table.Delete();
    table.GotoBookmark(third);
    EXPECT_EQ(table.FieldByName("Idx")->AsInteger(), 3);
    EXPECT_FALSE(table.BookmarkValid(second));
    EXPECT_TRUE(table.BookmarkValid(third));
    // second holds id 1 and third holds id 2, so the comparison follows the ids even after the row
    // behind second is gone. Comparing with an empty bookmark gives 0.
    EXPECT_EQ(table.CompareBookmarks(second, third), -1);
    EXPECT_EQ(table.CompareBookmarks(third, second), 1);
    EXPECT_EQ(table.CompareBookmarks(third, std::nullopt), 0);
    EXPECT_EQ(thrownMessage<EDatabaseError>([&] { table.GotoBookmark(second); }), "Bookmark not found");
}

TEST_F(Query, RecordNumberWritesAtTheBoundaries)
{
    table.Open();
    // Each pair is the value written and the record number expected, applied in order starting
    // from record 1. Count+1 (5) lands on the last record, and 0 or -1 lands on the first. Larger
    // values leave the current record unchanged: 6 from record 1 stays 1, and 100 from record 3
    // stays 3.
    const std::pair<int, int> cases[] = {{5, 4}, {0, 1}, {-1, 1}, {6, 1}, {3, 3}, {100, 3}};
    table.setRecNo(1);
    for (const auto &[set, expected] : cases) {
        table.setRecNo(set);
        EXPECT_EQ(table.RecNo(), expected) << "set " << set;
    }
}

// With no rows, RecNo is 0, First and Last leave both Bof and Eof set, fields read as null, there
// is no bookmark, and Delete raises.
TEST_F(Query, EmptyResult)
{
    table.setTableName("Empty");
    table.Open();
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_EQ(table.RecNo(), 0);
    table.First();
    EXPECT_TRUE(table.Eof());
    EXPECT_TRUE(table.Bof());
    table.Last();
    EXPECT_TRUE(table.Eof());
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(table.Fields()[0]->IsNull());
    EXPECT_FALSE(table.GetBookmark().has_value());
    EXPECT_THROW(table.Delete(), EDatabaseError);
}

TEST_F(Query, NavigationSetsTheEndFlags)
{
    table.Open();
    EXPECT_EQ(column("Idx"), (std::vector<std::string>{"1", "2", "3", "4"}));
    // Next past the last row sets Eof without moving, so RecNo stays 4. Prior clears Eof and moves
    // to 3. Prior on the first row only sets Bof.
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.RecNo(), 4);
    table.Prior();
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(table.RecNo(), 3);
    table.First();
    table.Prior();
    EXPECT_TRUE(table.Bof());
    EXPECT_EQ(table.RecNo(), 1);
}

// With loPartialKey, "ab" matches any Name that starts with it, so 'a' is skipped and row 1
// matches first. Without options, "ABD" does not match 'abd'.
TEST_F(Query, LocateWithPartialAndCaseInsensitiveOptions)
{
    table.Open();
    EXPECT_TRUE(table.Locate("Name", {"ab"}, loPartialKey));
    EXPECT_EQ(table.FieldByName("Idx")->AsInteger(), 1) << "abc matches, a is too short";
    EXPECT_FALSE(table.Locate("Name", {"ABD"}, 0));
    EXPECT_EQ(table.RecNo(), 4) << "without a match the last record stays current";
    EXPECT_TRUE(table.Locate("Name", {"ABD"}, loCaseInsensitive));
    EXPECT_EQ(table.FieldByName("Idx")->AsInteger(), 4);
    EXPECT_TRUE(table.Locate("Name", {"ABC"}, 0));
    EXPECT_EQ(table.FieldByName("Idx")->AsInteger(), 3);
    // Names and values pair up in order. 'abc' and 'ABC' fail on Price, so only row 4 ('abd', 40)
    // matches the partial "ab" together with 40.
    EXPECT_TRUE(table.Locate("Name;Price", {"ab", "40"}, loPartialKey));
    EXPECT_EQ(table.FieldByName("Idx")->AsInteger(), 4);
    EXPECT_FALSE(table.ControlsDisabled());
    // Lookup returns the named fields of the first matching row as texts, in the order they are
    // listed, and an empty vector when no row matches.
    EXPECT_EQ(table.Lookup("Idx", {"2"}, "Name;Price"), (std::vector<std::string>{"a", "20"}));
    EXPECT_TRUE(table.Lookup("Idx", {"7"}, "Name").empty());
}

TEST_F(Query, LimitOffsetAndOrderClauses)
{
    table.setMaxResults(10);
    table.setStartResult(20);
    table.Open();
    EXPECT_EQ(table.OpenedSQL(), "select *, rowid as rowid from Items limit 10 offset 20");
    // The order clause is placed before limit and offset.
    table.setView({.where = {}, .values = {}, .orderBy = "Idx"});
    table.Open();
    EXPECT_EQ(table.OpenedSQL(), "select *, rowid as rowid from Items order by Idx limit 10 offset 20");
    table.Close();
    table.setMaxResults(0);
    table.setStartResult(2);
    table.setView({.where = {}, .values = {}, .orderBy = "Idx desc"});
    table.Open();
    // A max of 0 is stored as -1, which SQLite reads as no limit. Offset 2 then skips Idx 4 and 3
    // of the descending order, leaving 2 and 1.
    EXPECT_EQ(table.MaxResults(), -1);
    EXPECT_EQ(table.OpenedSQL(), "select *, rowid as rowid from Items order by Idx desc limit -1 offset 2");
    EXPECT_EQ(column("Idx"), (std::vector<std::string>{"2", "1"}));
}

// The filter text is used only when Filtered is true, and only by the next open. setFiltered alone
// neither reopens nor refilters.
TEST_F(Query, FilterIsUsedOnlyWhenFiltered)
{
    table.setFilter("Price>15");
    table.Open();
    EXPECT_EQ(table.RecordCount(), 4);
    table.setFiltered(true);
    EXPECT_EQ(table.RecordCount(), 4) << "takes effect at the next open";
    table.setFilter("Price>25"); // closes, stores, opens
    EXPECT_TRUE(table.Active());
    // The built statement keeps the trailing CRLF after the where clause, while StatementText
    // holds it without that ending.
    EXPECT_EQ(table.LastTableSQL(), "select *, rowid as rowid from Items\r\n where Price>25\r\n");
    EXPECT_EQ(table.StatementText(), "select *, rowid as rowid from Items\r\n where Price>25");
    EXPECT_EQ(column("Idx"), (std::vector<std::string>{"3", "4"}));
    table.setFiltered(false);
    EXPECT_EQ(table.RecordCount(), 2) << "the rows stay until the next open";
    table.Refresh();
    EXPECT_EQ(table.RecordCount(), 4);
    table.setFiltered(true);
    table.Close();
    // With Filtered true but an empty filter, no where clause is added.
    table.setFilter("");
    table.Open();
    EXPECT_EQ(table.StatementText(), "select *, rowid as rowid from Items");
}

// The view's where clause takes the values positionally for its ? placeholders. Price>15 selects
// Idx 2, 3 and 4, and the quoted text is bound as a value, so it matches no Name.
TEST_F(Query, TheViewsValuesAreBoundToEveryOpenUntilAnotherViewIsSet)
{
    TParams values;
    values.Add().setAsInteger(15);
    values.Add().setAsString("x' or 1=1 --"); // a value, never SQL
    table.setView({.where = "Price>? or Name=?", .values = values, .orderBy = {}});
    table.Open();
    EXPECT_EQ(column("Idx"), (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_EQ(table.View().values.Count(), 2);
    // A refresh, unlike the filtered flag, keeps the view.
    table.Refresh();
    EXPECT_EQ(column("Idx"), (std::vector<std::string>{"2", "3", "4"}));
    // The table's own filter, carried by the open, holds together with the view.
    table.setFiltered(true);
    table.setFilter("Idx<>3");
    EXPECT_EQ(column("Idx"), (std::vector<std::string>{"2", "4"}));
    table.setFiltered(false);
    // An empty view closes the table, and the next open reads all four rows with no parameters.
    table.setView({});
    EXPECT_FALSE(table.Active()) << "another view closes the table";
    table.Open();
    EXPECT_EQ(table.RecordCount(), 4);
    EXPECT_EQ(table.Params().Count(), 0) << "no values for a statement without placeholders";
}

// A filter that is not valid SQL makes Open raise a message that holds a CRLF, kSqlMarker and the
// failing statement. The table stays closed, and a nonzero sqlite3_get_autocommit shows no
// transaction was left open on the connection.
TEST_F(Query, FilterWithASyntaxErrorFailsTheOpenWithTheStatement)
{
    table.setFiltered(true);
    table.setFilter("Name=");
    const auto message = thrownMessage<EDatabaseError>([&] { table.Open(); });
    ASSERT_TRUE(message) << "no error";
    EXPECT_NE(message->find(std::string("\r\n") + kSqlMarker + "select *, rowid as rowid from Items\r\n where Name="),
              std::string::npos)
        << *message;
    EXPECT_FALSE(table.Active());
    EXPECT_NE(sqlite3_get_autocommit(db.Handle()), 0);
}

TEST_F(Query, OpenWithoutConnectionOrTableIsRefused)
{
    // The connection is checked before the table name, so the table with a name but no connection
    // reports the missing connection.
    TSqliteTable alone;
    alone.setTableName("Items");
    EXPECT_EQ(thrownMessage<ESqliteError>([&] { alone.Open(); }), "no database connection");
    TSqliteTable unnamed;
    unnamed.setConnection(&db);
    EXPECT_EQ(thrownMessage<ESqliteError>([&] { unnamed.Open(); }), "no table specified");
}

TEST_F(Query, BusyWithAnOnBusyHandlerEndsTheOpenWithTheRowsReadSoFar)
{
    table.Open(); // the connection knows the schema now
    table.Close();
    // A second connection holds an exclusive transaction with a pending write, so the table's open
    // finds the database busy.
    TSqliteDB holder;
    holder.setDatabase(path);
    holder.Open();
    holder.BeginExclusive();
    holder.ExecSQL("update Items set Price=0");
    int calls = 0;
    db.OnBusy = [&](TSqliteDB &) { ++calls; };
    // With an OnBusy handler, the busy open ends without error after one handler call and holds
    // the rows read so far, here none.
    EXPECT_NO_THROW(table.Open());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(table.RecordCount(), 0);
    table.Close();
    db.OnBusy = nullptr;
    EXPECT_THROW(table.Open(), EDatabaseError) << "busy without a handler is an error";
    EXPECT_FALSE(table.Active());
    holder.Rollback();
    EXPECT_NO_THROW(table.Open());
    EXPECT_EQ(table.RecordCount(), 4);
}

TEST_F(Query, UnidirectionalReadsForwardOnly)
{
    // Rows are not cached in this mode, so RecordCount stays 0 while Next still walks all four
    // rows.
    table.setUniDirectional(true);
    table.Open();
    EXPECT_EQ(table.RecordCount(), 0);
    std::vector<std::string> idx;
    for (; !table.Eof(); table.Next())
        idx.push_back(table.FieldByName("Idx")->AsString());
    EXPECT_EQ(idx, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(thrownMessage<ESqliteError>([&] { table.Prior(); }),
              "operation PRIOR not allowed on unidirectional dataset");
    EXPECT_NO_THROW(table.GotoBookmark(123)) << "unknown bookmarks are ignored";
    table.Close();
    // Closing the connection succeeds once the unidirectional table is closed.
    EXPECT_NO_THROW(db.Close());
}

TEST_F(Query, PlainQueryRunsItsStatementText)
{
    // The named :p is bound by name from Params. Price>=30 selects rows 3 and 4, and the first
    // row's Twice is 30*2, shown as "60".
    TSqliteBaseQuery query(&owner);
    query.setConnection(&db);
    query.setStatementText("select Name, Price*2 as Twice, Items.rowid as rowid from Items where Price>=:p");
    query.Params().Add("p").setAsInteger(30);
    query.Open();
    ASSERT_EQ(query.RecordCount(), 2);
    // The select lists three columns, but the rowid alias does not count as a field.
    EXPECT_EQ(query.FieldCount(), 2);
    EXPECT_EQ(query.Fields()[1]->AsString(), "60");
    // Index 1 is the second row, whose rowid is 4.
    EXPECT_EQ(query.RowidAt(1), 4);
    query.Refresh();
    EXPECT_EQ(query.RecordCount(), 2);
}

TEST_F(Query, ClosingTheConnectionClosesTheDatasetsOfItsOwner)
{
    table.Open();
    db.Close();
    EXPECT_FALSE(table.Active());
}

TEST_F(Query, ClosingTheConnectionClosesOnlyTheQueriesThatUseItNow)
{
    // The close should reach only datasets whose connection is db at that moment. moved was
    // switched to second before opening, and gone is destroyed before the close.
    TSqliteDB second(&owner);
    second.setDatabase(path);
    TSqliteTable moved(&owner);
    moved.setConnection(&db);
    moved.setTableName("Items");
    moved.setConnection(&second);
    moved.Open();
    {
        // Gone before the close: the connection must not reach it then.
        TSqliteTable gone(&owner);
        gone.setConnection(&db);
        gone.setTableName("Items");
        gone.Open();
    }
    table.Open();
    db.Close();
    EXPECT_FALSE(table.Active());
    EXPECT_TRUE(moved.Active()) << "it uses the other connection now";
    second.Close();
    EXPECT_FALSE(moved.Active());
}

TEST_F(Query, DestroyingTheConnectionClosesAndClearsIt)
{
    // Deleting the connection closes the table using it and sets that table's connection to null.
    auto *conn = new TSqliteDB;
    conn->setDatabase(path);
    TSqliteTable t;
    t.setConnection(conn);
    t.setTableName("Items");
    t.Open();
    delete conn;
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(t.Connection(), nullptr);
}

namespace {

// Drops holds two rows for Item 1, one for Item 3 and none for 2 or 4. "Item=Idx" pairs the detail
// field Item with the master field Idx of the fixture's table.
class Detailed : public Query {
protected:
    void SetUp() override
    {
        Query::SetUp();
        execRaw(path, "create table Drops (Item INTEGER, What CHAR(10));"
                      "insert into Drops values (1, 'x'); insert into Drops values (1, 'y');"
                      "insert into Drops values (3, 'z');");
        source.setDataSet(&table);
        detail.setConnection(&db);
        detail.setTableName("Drops");
        detail.setMasterFields("Item=Idx");
        detail.setMasterSource(&source);
    }
    TDataSource source{&owner};
    TSqliteTable detail{&owner};
};

// A dataset of another kind with no rows, used to check that a master must be a SQLite query.
class NotSqlite : public TDataSet {
public:
    using TDataSet::TDataSet;

protected:
    void InternalOpen() override {}
    void InternalClose() override {}
    int CachedCount() const override { return 0; }
    TRecordView CachedRecord(int) const override { return {}; }
    int32_t CachedBookmark(int) const override { return -1; }
    int CachedIndexOfBookmark(int32_t) const override { return -1; }
    bool InternalPost() override { return false; }
    void InternalDelete() override {}
};

} // namespace

// The master's current Idx is written into the detail's where clause as quoted text. Moving the
// master re-reads the detail: Idx 2 gives no rows and Idx 3 gives the single 'z' row.
TEST_F(Detailed, DetailFollowsTheMasterRecord)
{
    table.Open();
    detail.Open();
    EXPECT_EQ(detail.OpenedSQL(), "select *, rowid as rowid from Drops where Item='1'");
    EXPECT_EQ(detail.RecordCount(), 2);
    ASSERT_EQ(table.Details().size(), 1u);
    table.Next();
    EXPECT_EQ(detail.MasterCondition(), "Item='2'");
    EXPECT_EQ(detail.RecordCount(), 0);
    table.Next();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.FieldByName("What")->AsString(), "z");
}

TEST_F(Detailed, LinkFieldsOfTheDetailReadTheMastersValue)
{
    table.Open();
    table.setRecNo(3);
    detail.Open();
    EXPECT_EQ(detail.FieldByName("Item")->AsString(), "3");
    EXPECT_EQ(detail.FieldByName("What")->AsString(), "z");
    // Even with no detail rows, the link field Item reads the master's current key, 2.
    table.setRecNo(2); // no drops: the link field still shows the master's key
    EXPECT_EQ(detail.RecordCount(), 0);
    EXPECT_EQ(detail.FieldByName("Item")->AsInteger(), 2);
}

TEST_F(Detailed, DetailInsertTakesTheMasterValue)
{
    table.Open();
    table.setRecNo(3);
    detail.Open();
    detail.Append();
    detail.FieldByName("What")->setAsString("new");
    detail.Post();
    // The insert writes the master's key as a literal and binds the other fields as named
    // parameters. After the append, Item 3 has two rows, the old 'z' and the new one.
    EXPECT_EQ(detail.LastTableSQL(), "insert into Drops (Item,What) values ('3',:What)");
    EXPECT_EQ(queryValue(path, "select count(*) from Drops where Item=3"), "2");
}

TEST_F(Detailed, FilteredDetailJoinsTheConditionsWithAnd)
{
    table.Open();
    detail.setFiltered(true);
    detail.setFilter("What<>'x'");
    detail.Open();
    // The filter comes first and the master condition is joined to it with and, leaving only the
    // 'y' row of Item 1.
    EXPECT_EQ(detail.OpenedSQL(), "select *, rowid as rowid from Drops\r\n where What<>'x' and Item='1'");
    EXPECT_EQ(detail.RecordCount(), 1);
}

TEST_F(Detailed, MasterErrors)
{
    table.Open();
    // A master field list that is not made of a=b pairs is refused at open, and the detail stays
    // closed.
    detail.setMasterFields("Item");
    EXPECT_EQ(thrownMessage<ESqliteError>([&] { detail.Open(); }),
              "Syntax error: Masterfields not build of a=b;... pairs");
    EXPECT_FALSE(detail.Active());

    TDataSource empty;
    detail.setMasterSource(&empty);
    EXPECT_EQ(thrownMessage<ESqliteError>([&] { detail.Open(); }), "master dataset undefined");

    NotSqlite other;
    TDataSource otherSource;
    otherSource.setDataSet(&other);
    detail.setMasterSource(&otherSource);
    EXPECT_EQ(thrownMessage<ESqliteError>([&] { detail.Open(); }),
              "master dataset TDataSet is not of TSqliteBaseQuery type");

    // The table's master would be a source on the detail, whose master is a source on the table,
    // so the link is refused.
    TDataSource detailSource;
    detailSource.setDataSet(&detail);
    detail.setMasterSource(&source);
    EXPECT_EQ(thrownMessage<EDatabaseError>([&] { table.setMasterSource(&detailSource); }),
              "circular references are not allowed");
}
