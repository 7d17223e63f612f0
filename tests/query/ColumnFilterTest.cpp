// What a typed column filter becomes: the SQL shape and the bound values for
// each form, refusals for what the column cannot compare with, and the rows a
// condition finds on the game database compared with hand-written SQL.

#include "dataset/PosFunction.h"
#include "dataset/SqliteDB.h"
#include "query/ColumnFilter.h"
#include "query/FilterCombine.h"
#include "query/QueryErrors.h"
#include "query/BoundStatement.h"
#include "engine/Handles.h"
#include "tests/support/FileImage.h"
#include "tests/support/TestSupport.h"
#include "text/Gbk.h"

#include <QString>

#include <limits>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace torvik;
using query::SqlValue;

namespace {

// The third field is the name that refusal messages use. kName is refused under that text, and the
// others under their column names.
const query::ColumnInfo kPrice{"Price", dataset::ftInteger, {}};
const query::ColumnInfo kWeight{"Weight", dataset::ftFloat, {}};
const query::ColumnInfo kName{"Name", dataset::ftString, "\xCE\xEF\xC6\xB7\xC3\xFB\xB3\xC6"}; // 物品名称
const query::ColumnInfo kPicture{"Picture", dataset::ftBlob, {}};

// The sources hold UTF-8, while the conditions and binds carry GBK bytes.
std::string gbk(const char *utf8)
{
    return text::toGbk(QString::fromUtf8(utf8));
}

// Numbers too large for a double bind as infinity here rather than being refused.
const double kInfinity = std::numeric_limits<double>::infinity();

// A comparison with a number, which only a number in the column meets.
std::string numeric(const std::string &column, const std::string &comparison)
{
    // Without the typeof guard, an integer or real compares as less than any text or blob. A ">5"
    // would then find text such as 'abc' in a number column.
    return "typeof(" + column + ") IN ('integer','real') AND " + column + comparison;
}

struct FilterCase {
    const char *what;
    query::ColumnInfo column;
    std::string typed;
    std::string sql;
    std::vector<SqlValue> binds;
};

// These cases show that a reversed range binds low then high, and that a decimal bound stays a
// double on an integer column. A leading "=" on a text column binds the text even when it looks
// like a number, and NULL is read in any case, with "!" negating it. Other text becomes a contains
// test, which includes NULLS, and blank text gives no condition.
TEST(ColumnFilter, EachFormBecomesAConditionWithBoundValues)
{
    const std::vector<FilterCase> cases = {
        {"number", kPrice, "1010", numeric("Price", "=?"), {int64_t(1010)}},
        {"negative number", kPrice, "-5", numeric("Price", "=?"), {int64_t(-5)}},
        {"decimal number", kWeight, "2.5", numeric("Weight", "=?"), {2.5}},
        {"decimal without leading digit", kWeight, "-.5", numeric("Weight", "=?"), {-0.5}},
        {"greater", kPrice, ">1010", numeric("Price", ">?"), {int64_t(1010)}},
        {"greater or equal", kPrice, ">=1010", numeric("Price", ">=?"), {int64_t(1010)}},
        {"less", kPrice, "<1010", numeric("Price", "<?"), {int64_t(1010)}},
        {"less or equal", kPrice, "<=-3", numeric("Price", "<=?"), {int64_t(-3)}},
        {"not equal", kPrice, "<>0", numeric("Price", "<>?"), {int64_t(0)}},
        {"decimal bound on an integer column", kPrice, ">10.5", numeric("Price", ">?"), {10.5}},
        {"spaces around and inside", kPrice, "  >=  7  ", numeric("Price", ">=?"), {int64_t(7)}},
        {"range", kPrice, "100~200", numeric("Price", " BETWEEN ? AND ?"), {int64_t(100), int64_t(200)}},
        {"negative range with spaces", kPrice, " -5 ~ -1 ", numeric("Price", " BETWEEN ? AND ?"), {int64_t(-5), int64_t(-1)}},
        {"range typed backwards", kPrice, "200~100", numeric("Price", " BETWEEN ? AND ?"), {int64_t(100), int64_t(200)}},
        {"equal number on a number column", kPrice, "=15", numeric("Price", "=?"), {int64_t(15)}},
        {"a number too long for a double", kPrice, "1" + std::string(400, '0'), numeric("Price", "=?"), {kInfinity}},
        {"greater than a huge number", kPrice, ">" + std::string(400, '9'), numeric("Price", ">?"), {kInfinity}},
        {"less than a huge negative number", kPrice, "<-" + std::string(400, '9') + ".5", numeric("Price", "<?"), {-kInfinity}},
        {"a decimal too small for a double", kWeight, "0." + std::string(330, '0') + "1", numeric("Weight", "=?"), {0.0}},
        {"a range up to a huge number", kPrice, "0~1" + std::string(320, '0'), numeric("Price", " BETWEEN ? AND ?"),
         {int64_t(0), kInfinity}},
        {"equal text", kName, gbk("=屠龙"), "Name=?", {gbk("屠龙")}},
        {"equal text that looks like a number", kName, "=12", "Name=?", {std::string("12")}},
        {"NULL", kPrice, "NULL", "Price IS NULL", {}},
        {"null in lower case", kName, " null ", "Name IS NULL", {}},
        {"not NULL in mixed case", kPicture, "!NuLl", "Picture IS NOT NULL", {}},
        {"contains", kName, gbk(" 龙 "), "CharPos(Name,?)>0", {gbk("龙")}},
        {"contains a word that is a keyword", kName, "NULLS", "CharPos(Name,?)>0", {std::string("NULLS")}},
        {"blank is no condition", kPrice, "   ", "", {}},
    };
    // Both the exact SQL text and the exact binds are compared, so even spacing in the SQL
    // matters.
    for (const FilterCase &c : cases) {
        const query::SqlCondition condition = query::columnFilterCondition(c.column, c.typed);
        EXPECT_EQ(condition.sql, c.sql) << c.what;
        EXPECT_EQ(condition.binds, c.binds) << c.what;
    }
}

// A number column refuses words, a bare operator and an unfinished range. A text column refuses
// number forms typed without "=". A blob column refuses both plain and "=" text.
TEST(ColumnFilter, InputTheColumnCannotCompareWithGivesAChineseMessage)
{
    struct Refusal {
        query::ColumnInfo column;
        std::string typed;
        const char *messagePart;
    };
    const std::vector<Refusal> refusals = {
        {kPrice, ">abc", "“Price”列是数值，不能与“>abc”比较"},
        {kPrice, "abc", "“Price”列是数值"},
        {kPrice, "=abc", "“Price”列是数值"},
        {kPrice, "1.2.3", "“Price”列是数值"},
        {kPrice, ">", "“Price”列是数值"},
        {kPrice, "5~", "“Price”列是数值"},
        {kName, "12", "“物品名称”列是文本，不能按数值过滤"},
        {kName, ">5", "“物品名称”列是文本"},
        {kName, "1~3", "“物品名称”列是文本"},
        {kPicture, "ab", "“Picture”列是二进制数据"},
        {kPicture, "=ab", "“Picture”列是二进制数据"},
    };
    for (const Refusal &r : refusals) {
        try {
            query::columnFilterCondition(r.column, r.typed);
            ADD_FAILURE() << r.typed << " was taken";
        } catch (const query::EQueryInput &e) {
            const QString message = text::fromGbk(e.message());
            EXPECT_TRUE(message.contains(QString::fromUtf8(r.messagePart))) << message.toStdString();
        }
    }
}

// The page condition is trimmed and every non-blank filter is bracketed, then all are joined with
// AND. The blank Name filter drops out, and the binds keep the page's values first, then the
// filters' values in order.
TEST(ColumnFilter, CombinesWithThePageFilterInBracketsAndKeepsBindOrder)
{
    const query::SqlCondition combined = query::combinedCondition(
        {" Name=? ", {std::string("a")}},
        {query::columnFilterCondition(kPrice, "100~200"), query::columnFilterCondition(kName, " "),
         query::columnFilterCondition(kName, "x")});
    EXPECT_EQ(combined.sql,
              "(Name=?) AND (" + numeric("Price", " BETWEEN ? AND ?") + ") AND (CharPos(Name,?)>0)");
    EXPECT_EQ(combined.binds, (std::vector<SqlValue>{std::string("a"), int64_t(100), int64_t(200), std::string("x")}));
    EXPECT_EQ(query::combinedCondition({}, {}).sql, "");
    // An OR of the page's filter stays inside its brackets.
    EXPECT_EQ(query::combinedCondition({"a=1 OR a=2", {}}, {query::columnFilterCondition(kPrice, "3")}).sql,
              "(a=1 OR a=2) AND (" + numeric("Price", "=?") + ")");
}

// The game database, copied, on the connection as the window opens it.
class FilterOnGameDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.copyFixture("game-plain.db");
        db.setDatabase(path);
        db.setCharacterEncoding("STANDARD");
        db.Open();
        db.CreateFunction("Pos", 2, &dataset::PosFunction);
    }

    // Binds the condition's values. countRaw takes literal SQL, and the tests compare the two
    // counts.
    int64_t countWhere(const query::SqlCondition &condition)
    {
        return query::integerOf(db, "select count(*) from StdItems where " + condition.sql, condition.binds);
    }

    int64_t countRaw(const std::string &where)
    {
        return query::integerOf(db, "select count(*) from StdItems where " + where, {});
    }

    test::ScratchDir dir;
    QString path;
    dataset::TSqliteDB db;
};

// BETWEEN includes both ends, so the range is compared with >= and <=. The contains form is
// compared with instr.
TEST_F(FilterOnGameDatabase, ConditionsCountTheRowsHandWrittenSqlCounts)
{
    const query::ColumnInfo stdMode{"Stdmode", dataset::ftInteger, {}};
    const query::ColumnInfo jin{"Jin", dataset::ftInteger, {}};
    const struct {
        query::ColumnInfo column;
        std::string typed;
        std::string where;
    } cases[] = {
        {kPrice, ">1010", "Price > 1010"},
        {kPrice, "<=1010", "Price <= 1010"},
        {kPrice, "0~1010", "Price >= 0 and Price <= 1010"},
        {stdMode, "<>5", "Stdmode <> 5"},
        {jin, "NULL", "Jin is null"},
        {jin, "!null", "Jin is not null"},
        {kName, "sword", "instr(Name, 'sword') > 0"},
        {kName, "=Sword", "Name = 'Sword'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(countWhere(query::columnFilterCondition(c.column, c.typed)), countRaw(c.where));
    }
    // Keeps the comparison from passing with both counts at zero.
    EXPECT_GT(countRaw("Price > 1010"), 0);
    // Combined with the page's category filter, both must hold.
    EXPECT_EQ(countWhere(query::combinedCondition({"Stdmode=5", {}}, {query::columnFilterCondition(kPrice, ">1010")})),
              countRaw("Stdmode=5 and Price > 1010"));
}

TEST_F(FilterOnGameDatabase, TypedSqlStaysABoundValue)
{
    const auto before = test::tableImage(path, "StdItems");
    for (const std::string typed :
         {"'; drop table StdItems; --", "=x'; drop table StdItems; --", "\") or 1=1 --"}) {
        SCOPED_TRACE(typed);
        const query::SqlCondition condition = query::columnFilterCondition(kName, typed);
        // A leading "=" is dropped because the equal form binds only the text after it.
        EXPECT_EQ(condition.sql.find(typed.substr(typed[0] == '=' ? 1 : 0)), std::string::npos);
        EXPECT_EQ(countWhere(condition), 0);
    }
    // Typed as a value, a column's name is a text, not that column.
    EXPECT_EQ(countWhere(query::columnFilterCondition(kName, "=Name")), 0);
    EXPECT_EQ(test::imageDifferences(before, test::tableImage(path, "StdItems")), "");
}

// A table of values of every storage class in one number column, and GBK
// names whose bytes hold other characters across their boundaries.
class FilterOnMixedValues : public ::testing::Test {
protected:
    // Price ends up holding integers, a real, two texts, a blob and a NULL, so each storage class
    // meets the number filters.
    void SetUp() override
    {
        path = dir.path("mixed.db");
        db.setDatabase(path);
        db.setCharacterEncoding("STANDARD");
        db.Open();
        db.ExecSQL("create table T (Name TEXT, Price INTEGER)");
        const struct {
            const char *name;
            SqlValue price;
        } rows[] = {
            {"木剑", int64_t(5)},          {"窘迫", int64_t(200000)},  {"木剑窘", 150000.5},
            {"abc", std::string("abc")}, {"30万", gbk("30万")}, {"x", int64_t(-7)},
        };
        for (const auto &row : rows) {
            // Bound values keep their storage class. Neither 'abc' nor the GBK text can be read as
            // a number, so both stay text under INTEGER affinity.
            const engine::StatementHandle insert =
                query::boundStatement(db, "insert into T values (?, ?)", {gbk(row.name), row.price});
            ASSERT_EQ(sqlite3_step(insert.get()), SQLITE_DONE);
        }
        db.ExecSQL("insert into T values ('blob', x'00ff'), ('null', NULL)");
    }

    // The names of the rows the typed filter shows, in rowid order.
    std::vector<std::string> namesFor(const query::ColumnInfo &column, const std::string &typed)
    {
        // Rows come back in rowid order, which matches the insert order of the expected names.
        const query::SqlCondition condition = query::columnFilterCondition(column, typed);
        const engine::StatementHandle select =
            query::boundStatement(db, "select Name from T where " + condition.sql + " order by rowid", condition.binds);
        std::vector<std::string> names;
        while (sqlite3_step(select.get()) == SQLITE_ROW)
            names.push_back(reinterpret_cast<const char *>(sqlite3_column_text(select.get(), 0)));
        return names;
    }

    test::ScratchDir dir;
    QString path;
    dataset::TSqliteDB db;
};

TEST_F(FilterOnMixedValues, ContainingMatchesWholeChineseCharacters)
{
    const query::ColumnInfo name{"Name", dataset::ftString, {}};
    // A plain byte search for that character would also match 木剑, so this checks that only whole
    // characters match.
    EXPECT_EQ(namesFor(name, gbk("窘")), (std::vector<std::string>{gbk("窘迫"), gbk("木剑窘")}))
        << "木剑 holds the bytes of 窘 across its two characters";
    EXPECT_EQ(namesFor(name, gbk("剑")), (std::vector<std::string>{gbk("木剑"), gbk("木剑窘")}));
}

// The text, blob and NULL Prices fall outside every number comparison, including "<>5". "0" finds
// nothing because no row holds 0. A 400-nine bound binds as infinity, so ">" it finds nothing and
// "<" it finds all four numbers.
TEST_F(FilterOnMixedValues, AComparisonWithANumberShowsOnlyNumbers)
{
    const query::ColumnInfo price{"Price", dataset::ftInteger, {}};
    const std::string huge = std::string(400, '9');
    const struct {
        std::string typed;
        std::vector<const char *> names;
    } cases[] = {
        {">100000", {"窘迫", "木剑窘"}},
        {">=200000", {"窘迫"}},
        {"<0", {"x"}},
        {"<>5", {"窘迫", "木剑窘", "x"}},
        {"=300000", {}},
        {"0", {}},
        {"-10~1000000", {"木剑", "窘迫", "木剑窘", "x"}},
        {">" + huge, {}},
        {"<" + huge, {"木剑", "窘迫", "木剑窘", "x"}},
        {">-" + huge, {"木剑", "窘迫", "木剑窘", "x"}},
        {"NULL", {"null"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> expected;
        for (const char *n : c.names)
            expected.push_back(gbk(n));
        EXPECT_EQ(namesFor(price, c.typed), expected) << c.typed.substr(0, 20);
    }
}

} // namespace
