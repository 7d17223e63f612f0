// Bulk changes: what the parser makes of typed expressions (checked by the
// values the change stores), its refusals, the rows the change refuses, and
// applying a change to chosen rows or to the rows a filter shows, all or
// nothing.

#include "dataset/SqliteDB.h"
#include "query/BoundStatement.h"
#include "query/BulkChange.h"
#include "query/BulkExpression.h"
#include "query/ColumnFilter.h"
#include "query/QueryErrors.h"
#include "query/TableColumns.h"
#include "tests/support/FileImage.h"
#include "tests/support/TestSupport.h"
#include "text/Gbk.h"

#include <QString>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <random>

using namespace torvik;

namespace {

// Builds a new file-backed table of five rows that mixes storage classes inside typed columns. The
// tests read rowids 1 to 5 as the insert order below, and they take every expected value from
// these rows.
class BulkChangeOnFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The image comparisons reopen the table through this path, so they read what is stored in
        // the file and not what the connection holds.
        path = dir.path("bulk.db");
        db.setDatabase(path);
        db.setCharacterEncoding("STANDARD");
        db.Open();
        // The CHECK on Price lets the constraint test refuse a row. Row 3's 3000 doubled to 6000
        // fails it, while 2000 doubled to 4000 passes.
        db.ExecSQL("create table Items (Name CHAR(14), Price INTEGER CHECK (Price < 5000), Weight REAL, Ac INTEGER, "
                   "Flag BOOLEAN, Pic BLOB, Big INTEGER)");
        // Big here is 2^53 + 1, which a double cannot hold exactly. The exact-integer and
        // real-column cases depend on that.
        db.ExecSQL("insert into Items values ('a', 100, 1.5, 3, 'True', x'01', 9007199254740993)");
        // The NULL Weight is the null-operand case. Big at the 64-bit maximum is where the
        // overflow cases refuse.
        db.ExecSQL("insert into Items values ('b', 2000, NULL, 7, NULL, NULL, 9223372036854775807)");
        // The text 'x14' cannot be read as a number, so it stays text in the INTEGER column Big.
        // Ac is -2 here, so row 3's Price / Ac gives -1500.
        db.ExecSQL("insert into Items values ('c', 3000, 2.25, -2, 'False', NULL, 'x14')");
        // Ac is 0 only in this row, so any Price / Ac run that reaches rowid 4 divides by zero.
        db.ExecSQL("insert into Items values ('d', 7, 0, 0, NULL, NULL, 0)");
        // A one-byte blob in a number column, used as the refused operand in row 5.
        db.ExecSQL("insert into Items values (NULL, 1010, 4, 1, NULL, NULL, x'00')");
        columns = query::tableColumns(db, "Items");
    }

    // Dereferences the lookup without a check, so it is only given names that the table has.
    const query::ColumnInfo &column(const char *name) { return *query::findColumn(columns, name); }

    query::BulkChange change(const char *target, const std::string &typed)
    {
        // The typed text is parsed against every column of the table, so it may name other
        // columns. Parse refusals are thrown from here, before any engine work, and parseRefusal
        // relies on that.
        return {"Items", column(target), query::bulkValueExpression(columns, column(target), typed)};
    }

    // One inclusive run whose first and last rowid are the same.
    static query::BulkRows row(int64_t rowid) { return query::RowidRuns{{rowid, rowid}}; }

    // What the change stores into the row, as "typeof quote"; the file is
    // given back afterwards.
    std::string stored(const char *target, const std::string &typed, int64_t rowid = 1)
    {
        // The savepoint lets each probe write for real and then be undone. "rollback to" undoes
        // the write but leaves the savepoint open, so "release" is also needed to return the
        // connection to autocommit.
        db.ExecSQL("savepoint probe");
        query::applyBulkChange(db, change(target, typed), row(rowid));
        // Gives one string that holds the storage class and the literal, such as "real 7.0" or
        // "null NULL". A type change therefore fails the comparison even when the number matches.
        const engine::StatementHandle statement = query::boundStatement(
            db, "select typeof(" + std::string(target) + ")||' '||quote(" + target + ") from Items where rowid=?",
            {rowid});
        EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_ROW);
        std::string value = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0));
        db.ExecSQL("rollback to probe");
        db.ExecSQL("release probe");
        return value;
    }

    QString parseRefusal(const char *target, const std::string &typed)
    {
        try {
            change(target, typed);
            return QStringLiteral("taken");
        } catch (const query::EQueryInput &e) {
            // Messages are GBK bytes, so they are converted before the Chinese parts can be
            // searched.
            return text::fromGbk(e.message());
        }
    }

    // Declared before db, so it is destroyed after db has been destroyed.
    test::ScratchDir dir;
    QString path;
    dataset::TSqliteDB db;
    std::vector<query::ColumnInfo> columns;
};

// One expression applied to one row, with the expected typeof and quote output.
struct StoredCase {
    const char *target;
    const char *typed;
    int64_t rowid;
    const char *stored;
};

TEST_F(BulkChangeOnFile, ExpressionsStoreWhatTheyReadAsWithExactIntegers)
{
    // Row 1: Price 100, Weight 1.5, Ac 3, Big 2^53 + 1.
    const StoredCase cases[] = {
        {"Weight", "1 + 2 * 3", 1, "real 7.0"},
        {"Weight", "(1 + 2) * 3", 1, "real 9.0"},
        {"Weight", "10 - 4 - 3", 1, "real 3.0"},
        {"Weight", "2 * -3", 1, "real -6.0"},
        {"Weight", "--3", 1, "real 3.0"},
        {"Weight", "-(Price + 1) * 2", 1, "real -202.0"},
        {"Weight", "7 / 2", 1, "real 3.5"},
        {"Weight", "(Price + 25) / 50", 1, "real 2.5"},
        {"Weight", "Price / 8 / 5", 1, "real 2.5"},
        {"Weight", "price*weight", 1, "real 150.0"},
        {"Weight", "round(Weight)", 1, "real 2.0"},
        {"Weight", "ROUND(Price / 3, 2)", 1, "real 33.33"},
        {"Weight", " .5 + 1. ", 1, "real 1.5"},
        {"Weight", "Ac", 1, "real 3.0"},
        {"Price", "Price * 1.5", 1, "integer 150"},
        {"Price", "Price / 3", 1, "integer 33"},
        {"Price", "Weight", 1, "integer 2"},
        {"Price", "-2.5", 1, "integer -3"},
        {"Price", "", 1, "null NULL"},
        // Integers stay exact in 64 bits; a division that comes out whole stays an integer.
        {"Big", "Big", 1, "integer 9007199254740993"},
        {"Big", "Big * 2 / 2 - 1", 1, "integer 9007199254740992"},
        {"Big", "Big - 1 + 1", 2, "integer 9223372036854775807"},
        {"Big", "-9223372036854775807 - 1", 1, "integer -9223372036854775808"},
        {"Big", "9007199254740992.4", 1, "integer 9007199254740992"},
        // round with a negative n rounds to tens, hundreds, half away from zero.
        {"Price", "round(Price + 49, -2)", 1, "integer 100"},
        {"Price", "round(Price + 50, -2)", 1, "integer 200"},
        {"Price", "round(-Price - 50, -2)", 1, "integer -200"},
        {"Price", "round(Price, -1)", 4, "integer 10"},
        {"Price", "round(Price, -25)", 1, "integer 0"},
        {"Weight", "round(1234.5, -2)", 1, "real 1200.0"},
        {"Weight", "round(Weight, 0.9)", 1, "real 2.0"},
        {"Big", "round(9223372036854775804, -1) / 10", 1, "integer 922337203685477580"},
        // Texts and Booleans are set as typed.
        {"Name", " 屠龙 ", 1, "text '\xCD\xC0\xC1\xFA'"},
        {"Name", "Price*2", 1, "text 'Price*2'"},
        {"Flag", "false", 1, "text 'False'"},
    };
    // Every case goes through stored(), so each one starts from SetUp's rows and none sees another
    // case's write.
    for (const StoredCase &c : cases) {
        SCOPED_TRACE(std::string(c.target) + " = " + c.typed);
        // The literals are written as UTF-8 but the parser takes GBK bytes, so each one is
        // converted first.
        EXPECT_EQ(stored(c.target, text::toGbk(QString::fromUtf8(c.typed)), c.rowid), c.stored);
    }
}

// Row 1's Price becomes 1.5 * 2 = 3.0, stored as integer 3. Row 2's NULL Weight leaves its Price
// as it was. rowsSet counts both rows of the run, and rowsKept counts the one left unchanged.
TEST_F(BulkChangeOnFile, ANullOperandKeepsTheRowsValueAndIsCounted)
{
    const test::TableImage before = test::tableImage(path, "Items");
    // Row 2's Weight is NULL; row 1 takes the value.
    const query::BulkResult result =
        query::applyBulkChange(db, change("Price", "Weight * 2"), query::RowidRuns{{1, 2}});
    EXPECT_EQ(result.rowsSet, 2);
    EXPECT_EQ(result.rowsKept, 1);
    test::TableImage expected = before;
    // In the image, the first index follows the rowid and the second the column's place in the
    // table, so [1][1] is row 1's Price.
    expected[1][1] = "integer 3";
    EXPECT_EQ(test::imageDifferences(expected, test::tableImage(path, "Items")), "");
}

// first moves the start of the run past rows that would refuse earlier. This lets a later row be
// the one that refuses.
struct RefusedCase {
    const char *target;
    const char *typed;
    int64_t rowid; // refuses, after the rows from 1 (or from `first`) took their values
    const char *reason;
    int64_t first = 1;
};

// Traces: Price / Ac over rows 1 to 4 passes Ac 3, 7 and -2, then refuses at row 4 and names
// Price=7 and Ac=0. Big * 2 fits in row 1 (2^54 + 2) but overflows in row 2. A decimal reading of
// 2^53 is taken as an integer, while 2^53 + 2 is refused. Big + 1 from row 4 gives row 4 the value
// 1 and refuses row 5's blob.
TEST_F(BulkChangeOnFile, ARowWhoseValueCannotBeStoredRefusesTheWholeChangeNamingRowAndValue)
{
    const RefusedCase cases[] = {
        {"Weight", "Price / 0", 1, "除数为 0（Price=100）"},
        {"Weight", "Price / Ac", 4, "除数为 0（Price=7，Ac=0）"},
        {"Weight", "Price / (Ac - Ac)", 1, "除数为 0"},
        {"Weight", "1e308", 1, "taken"}, // no exponent: "1e308" does not read at all
        {"Weight", "Weight * 99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
                   "9999999 * 999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
                   "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
                   "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999",
         1, "计算结果超出数字范围"},
        {"Weight", "(Price * 1.0 - 100) / 0", 1, "除数为 0"},
        {"Big", "round(Big, -1)", 2, "超出整数列可精确保存的范围"},
        // Past 64 bits an integer column holds no exact value.
        {"Price", "9223372036854775807 + 1", 1, "超出整数列可精确保存的范围"},
        {"Big", "Big * 2", 2, "超出整数列可精确保存的范围"},
        {"Price", "9007199254740994.0", 1, "超出整数列可精确保存的范围"},
        {"Weight", "Big", 1, "结果 9007199254740993 超出实数列"},
        // Operands stored as a text or a blob in a number column.
        {"Price", "Big + 1", 3, "“Big”列的值是文本“x14”，不是数字", 3},
        {"Price", "Big + 1", 5, "“Big”列的值是1 字节的二进制数据", 4},
        {"Price", "Price + Name", 1, "“Name”列的值是文本“a”"},
    };
    // The table is imaged once, because every refused case must leave it byte-for-byte the same.
    // That also keeps the cases independent.
    const test::TableImage before = test::tableImage(path, "Items");
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(std::string(c.target) + " = " + c.typed);
        const std::string typed = text::toGbk(QString::fromUtf8(c.typed));
        // For these entries the expression itself must fail to parse, so no change is applied.
        if (QString::fromUtf8(c.reason) == QStringLiteral("taken")) {
            EXPECT_NE(parseRefusal(c.target, typed), QStringLiteral("taken"));
            continue;
        }
        try {
            // The rows before the refusing one were written and go back.
            query::applyBulkChange(db, change(c.target, typed), query::RowidRuns{{c.first, c.rowid}});
            ADD_FAILURE() << "the change was applied";
        } catch (const query::EBulkChangeRefused &e) {
            // The error names the row that refused, not the first row of the run.
            EXPECT_EQ(e.rowid(), c.rowid);
            const QString message = text::fromGbk(e.message());
            EXPECT_TRUE(message.contains(QStringLiteral("rowid 为 %1 的行不接受新值").arg(c.rowid)))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
        }
        EXPECT_EQ(test::imageDifferences(before, test::tableImage(path, "Items")), "");
        // Non-zero autocommit shows that the refused change left no transaction or savepoint open.
        EXPECT_TRUE(sqlite3_get_autocommit(db.Handle()));
    }
}

// Covers misspelled or non-ASCII column names, stray or missing brackets, unknown functions,
// exponents and columns that cannot take an expression. Unary signs and round( calls count toward
// the 100-level limit just as brackets do. The 9000-bracket text is refused for its length, not
// its depth.
TEST_F(BulkChangeOnFile, UnreadableExpressionsAreRefusedWithWhatWentWrong)
{
    // 330 zeros after "0." and before the 1 make a value below the smallest double.
    const std::string manyZeros(330, '0');
    const struct {
        const char *target;
        std::string typed;
        const char *messagePart;
    } cases[] = {
        {"Price", "Prise * 2", "表中没有名为“Prise”的列"},
        {"Price", "价格 + 1", "表中没有名为“价格”的列"},
        {"Price", "Price * 2 )", "表达式在“)”处无法理解"},
        {"Price", "Price 2", "表达式在“2”处无法理解"},
        {"Price", "(Price * 2", "表达式缺少“)”"},
        {"Price", "Price *", "表达式不完整"},
        {"Price", "* 2", "需要数字、列名或左括号"},
        {"Price", "abs(Price)", "不认识的函数“abs”"},
        {"Price", "round(Price, )", "需要数字、列名或左括号"},
        {"Price", "1; drop table Items", "表达式在“; drop table Items”处无法理解"},
        {"Price", "1e5", "表达式在“e5”处无法理解"},
        {"Pic", "1", "“Pic”列是二进制数据"},
        {"Flag", "yes", "只能设为 True 或 False"},
        // Numbers a double cannot hold are named, not taken as 0.
        {"Price", "1" + std::string(309, '0'), "数字“100000000000…000000（共 310 个字符）”太大"},
        {"Weight", "Weight + 0." + manyZeros + "1", "数字“0.0000000000…000001（共 333 个字符）”太小"},
        // Depth and length.
        {"Price", std::string(101, '(') + "1" + std::string(101, ')'), "最多套 100 层"},
        {"Price", std::string(9000, '(') + "Price" + std::string(9000, ')'), "表达式过长"},
        {"Price", std::string(3000, '-') + "1", "最多套 100 层"},
        {"Price", std::string(120, '+') + "1", "最多套 100 层"},
        {"Price", [] {
             // Builds 101 nested round( calls, one past the limit, closed by 101 brackets.
             std::string s;
             for (int i = 0; i < 101; ++i)
                 s += "round(";
             return s + "1" + std::string(101, ')');
         }(),
         "最多套 100 层"},
    };
    for (const auto &c : cases) {
        // Only the first 60 characters are traced, because some texts run to about 18000.
        SCOPED_TRACE(c.typed.substr(0, 60));
        const QString refusal = parseRefusal(c.target, text::toGbk(QString::fromUtf8(c.typed)));
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.messagePart))) << refusal.toStdString();
    }
}

// Row 1 worked values: 90 terms of Ac 3 give 270. 0 followed by 999 terms of +1 gives 999. Price
// rounded to 0 places at any depth stays 100. An even number of minus signs leaves Price at 100.
TEST_F(BulkChangeOnFile, LongFlatExpressionsAndDeepOnesWithinTheLimitRunInTheEngine)
{
    // 90 terms, 1 000 terms, round() 30 and 100 deep, 100 minus signs: the
    // statement does not grow with the expression, so the engine takes all.
    std::string ninety = "Ac";
    for (int i = 1; i < 90; ++i)
        ninety += "+Ac";
    std::string thousand = "0";
    for (int i = 1; i < 1000; ++i)
        thousand += "+1";
    // Wraps Price in depth nested round(…,0) calls. With the 99 used below this stays under the
    // 100-level limit.
    auto rounds = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += "round(";
        s += "Price";
        for (int i = 0; i < depth; ++i)
            s += ",0)";
        return s;
    };
    const std::pair<std::string, const char *> cases[] = {
        {ninety, "integer 270"},
        {thousand, "integer 999"},
        {rounds(30), "integer 100"},
        {rounds(99), "integer 100"},
    };
    for (const auto &[typed, expected] : cases) {
        SCOPED_TRACE(typed.substr(0, 40));
        // The engine must accept the statement before stored() applies it.
        EXPECT_NO_THROW(query::checkBulkChange(db, change("Price", typed)));
        EXPECT_EQ(stored("Price", typed), expected);
    }
    EXPECT_EQ(stored("Price", std::string(100, '-') + "Price"), "integer 100");
}

// Texts a user might paste: random bytes, random pieces of expressions,
// deep and long ones. None crashes; each is refused with a message or
// compiles in the engine and previews.
TEST_F(BulkChangeOnFile, HostileTextsGiveAMessageOrAStatementTheEngineTakes)
{
    const std::vector<std::string> pieces = {"(",   ")",     "+",      "-",   "*",     "/",  ",",    " ",
                                             "1",   "0",     "9999999999999999999999", ".",   "0.5",   "Price",
                                             "Ac",  "Big",   "round(", "ROUND", "Name", "价格", "\xff", "\x80",
                                             "1" + std::string(400, '0'), "0." + std::string(400, '0') + "7",
                                             "\0",  "e",     "'",      "\"",  ";"};
    // The fixed seed gives the same 12000 texts on every run, so a failure can be reproduced.
    std::mt19937 random(20261213);
    int taken = 0;
    for (int i = 0; i < 12000; ++i) {
        std::string typed;
        // Kind 0 uses random bytes, up to 59 of them. Kinds 1 and 2 join up to 59 characters of
        // pieces, and kind 2 is then wrapped deep. Kind 3 joins pieces up to 19999 characters.
        const int kind = i % 4;
        const size_t length = size_t(random() % (kind == 3 ? 20000 : 60));
        if (kind == 0) {
            for (size_t k = 0; k < length; ++k)
                typed += char(random() % 256);
        } else {
            while (typed.size() < length)
                typed += pieces[random() % pieces.size()];
        }
        if (kind == 2) {
            // Deep on purpose.
            const size_t depth = random() % 6000;
            // Up to 5999 copies of one of "(", "-" or "+" go in front, with as many ")" after.
            // Only the "(" choice pairs with the closing brackets.
            typed = std::string(depth, "(-+"[random() % 3]) + typed + std::string(depth, ')');
        }
        SCOPED_TRACE(typed.substr(0, 80));
        // Each text is tried against both an integer and a real column.
        for (const char *target : {"Price", "Weight"}) {
            try {
                const query::BulkChange c = change(target, typed);
                // Counts the texts the parser accepted. A refusal from checkBulkChange or
                // previewBulkChange is also caught, so a refusal at any step must carry a message.
                ++taken;
                query::checkBulkChange(db, c);
                query::previewBulkChange(db, c, query::SqlCondition{}, 5);
            } catch (const query::EQueryInput &e) {
                EXPECT_FALSE(e.message().empty());
            }
        }
    }
    // Shows that the texts also reach the engine steps, not only parser refusals.
    EXPECT_GT(taken, 100) << "the texts reach the engine too";
}

// With an empty condition every row is considered, in rowid order, up to the limit of 3. Row 3
// previews 3000 as 6000 even though applying that would break the CHECK. In the second preview,
// row 3 gives 3000 / -2 = -1500. Row 4 divides by zero, so the preview stops there with 2 rows out
// of a limit of 5.
TEST_F(BulkChangeOnFile, ThePreviewShowsTheFirstRowsOldAndNewAndStopsAtARefusal)
{
    const std::vector<query::BulkPreviewRow> preview =
        query::previewBulkChange(db, change("Price", "Price * 2"), query::SqlCondition{}, 3);
    ASSERT_EQ(preview.size(), 3u);
    EXPECT_EQ(preview[0].before, QStringLiteral("100"));
    EXPECT_EQ(preview[0].after, QStringLiteral("200"));
    EXPECT_EQ(preview[2].rowid, 3);
    EXPECT_EQ(preview[2].after, QStringLiteral("6000"));

    const std::vector<query::BulkPreviewRow> refused =
        query::previewBulkChange(db, change("Price", "Price / Ac"), query::RowidRuns{{3, 5}}, 5);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0].after, QStringLiteral("-1500"));
    EXPECT_EQ(refused[1].rowid, 4);
    EXPECT_TRUE(refused[1].refusal.contains(QStringLiteral("除数为 0"))) << refused[1].refusal.toStdString();
}

// The rowids are sorted and duplicates dropped, then consecutive ones are merged into inclusive
// runs. {5,1,2,3,3,9,7,8} gives 1–3, 5 and 7–9, and negative rowids and 0 merge in the same way.
TEST(RowidRuns, HoldExactlyTheRowidsGiven)
{
    EXPECT_EQ(query::rowidRuns({}), query::RowidRuns{});
    EXPECT_EQ(query::rowidRuns({5, 1, 2, 3, 3, 9, 7, 8}), (query::RowidRuns{{1, 3}, {5, 5}, {7, 9}}));
    EXPECT_EQ(query::rowidRuns({-2, -1, 0}), (query::RowidRuns{{-2, 0}}));
}

// The runs are 1–2, 4 and 99. The count is 3 because rowid 99 does not exist, and Price doubles as
// 100→200, 2000→4000 and 7→14. Row 3 and every other column must stay as they were.
TEST_F(BulkChangeOnFile, ChosenRowsChangeAndNoOtherValueDoes)
{
    const test::TableImage before = test::tableImage(path, "Items");
    // Out of order, one twice, one that no longer exists.
    const query::BulkRows chosen = query::rowidRuns({4, 1, 2, 1, 99});
    EXPECT_EQ(query::bulkChangeRowCount(db, "Items", chosen), 3);
    EXPECT_EQ(query::applyBulkChange(db, change("Price", "Price*2"), chosen).rowsSet, 3);

    test::TableImage expected = before;
    expected[1][1] = "integer 200";
    expected[2][1] = "integer 4000";
    expected[4][1] = "integer 14";
    EXPECT_EQ(test::imageDifferences(expected, test::tableImage(path, "Items")), "");
}

// With Price*2 over rows 2 to 4, row 2 takes 4000, then row 3's 6000 fails the CHECK and row 2 is
// restored. "6000" fails at row 2 immediately. The last change refuses at row 3 in a later run,
// and row 1 from the first run is undone as well.
TEST_F(BulkChangeOnFile, ARowAConstraintRefusesRollsBackTheWholeChangeAndIsNamed)
{
    const test::TableImage before = test::tableImage(path, "Items");
    // Row 3 doubles past the table's CHECK, after row 2; 6000 is past it in row 2 already.
    const struct {
        const char *typed;
        int64_t rowid;
    } cases[] = {{"Price*2", 3}, {"6000", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        try {
            query::applyBulkChange(db, change("Price", c.typed), query::RowidRuns{{2, 4}});
            ADD_FAILURE() << "the change was applied";
        } catch (const query::EBulkChangeRefused &e) {
            EXPECT_EQ(e.rowid(), c.rowid);
            const QString message = text::fromGbk(e.message());
            EXPECT_TRUE(message.contains(QStringLiteral("rowid 为 %1 的行不接受新值").arg(c.rowid))) << message.toStdString();
            // The engine's constraint text is carried inside the message.
            EXPECT_TRUE(message.contains(QStringLiteral("CHECK constraint failed"))) << message.toStdString();
        }
        EXPECT_EQ(test::imageDifferences(before, test::tableImage(path, "Items")), "");
    }
    try {
        query::applyBulkChange(db, change("Price", "Price*2"), query::RowidRuns{{1, 1}, {3, 4}});
        ADD_FAILURE() << "the change was applied";
    } catch (const query::EBulkChangeRefused &e) {
        EXPECT_EQ(e.rowid(), 3);
    }
    EXPECT_EQ(test::imageDifferences(before, test::tableImage(path, "Items")), "");
    // The connection is usable and outside any transaction afterwards.
    EXPECT_TRUE(sqlite3_get_autocommit(db.Handle()));
    // After the refusals, a new change still applies and is kept.
    EXPECT_EQ(query::applyBulkChange(db, change("Price", "Price*2"), row(1)).rowsSet, 1);
    EXPECT_EQ(test::tableImage(path, "Items")[1][1], "integer 200");
}

// The filter finds rows 2, 3 and 5 (2000, 3000, 1010), which become 1000, 2000 and 10. Row 3 still
// matches after its change but is changed only once. The empty condition then covers all five
// rows, for example row 4 becomes 7 / 1000 = 0.007.
TEST_F(BulkChangeOnFile, AllShownRowsAreTheRowsTheFilterFinds)
{
    const test::TableImage before = test::tableImage(path, "Items");
    const query::BulkRows shown = query::columnFilterCondition(column("Price"), ">1000");
    EXPECT_EQ(query::bulkChangeRowCount(db, "Items", shown), 3);
    // The change moves rows out of the filter as it goes: the rows are the
    // ones shown before it began.
    EXPECT_EQ(query::applyBulkChange(db, change("Price", "Price - 1000"), shown).rowsSet, 3);
    EXPECT_EQ(query::applyBulkChange(db, change("Weight", "Price / 1000"), query::SqlCondition{}).rowsSet, 5);

    test::TableImage expected = before;
    expected[2][1] = "integer 1000";
    expected[3][1] = "integer 2000";
    expected[5][1] = "integer 10";
    expected[1][2] = "real 0.1";
    expected[2][2] = "real 1.0";
    expected[3][2] = "real 2.0";
    expected[4][2] = "real 0.007";
    expected[5][2] = "real 0.01";
    EXPECT_EQ(test::imageDifferences(expected, test::tableImage(path, "Items")), "");
}

} // namespace
