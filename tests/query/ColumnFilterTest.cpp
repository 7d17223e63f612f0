// What a typed column filter becomes: the SQL shape and the bound values for
// each form, refusals for what the column cannot compare with, and the rows a
// condition finds on the game database compared with hand-written SQL.

#include "dataset/PosFunction.h"
#include "dataset/SqliteDB.h"
#include "query/ColumnFilter.h"
#include "query/FilterCombine.h"
#include "query/QueryErrors.h"
#include "query/BoundStatement.h"
#include "tests/support/FileImage.h"
#include "tests/support/TestSupport.h"
#include "text/Gbk.h"

#include <QString>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace torvik;
using query::SqlValue;

namespace {

const query::ColumnInfo kPrice{"Price", dataset::ftInteger, {}};
const query::ColumnInfo kWeight{"Weight", dataset::ftFloat, {}};
const query::ColumnInfo kName{"Name", dataset::ftString, "\xCE\xEF\xC6\xB7\xC3\xFB\xB3\xC6"}; // 物品名称
const query::ColumnInfo kPicture{"Picture", dataset::ftBlob, {}};

std::string gbk(const char *utf8)
{
    return text::toGbk(QString::fromUtf8(utf8));
}

struct FilterCase {
    const char *what;
    query::ColumnInfo column;
    std::string typed;
    std::string sql;
    std::vector<SqlValue> binds;
};

TEST(ColumnFilter, EachFormBecomesAConditionWithBoundValues)
{
    const std::vector<FilterCase> cases = {
        {"number", kPrice, "1010", "Price=?", {int64_t(1010)}},
        {"negative number", kPrice, "-5", "Price=?", {int64_t(-5)}},
        {"decimal number", kWeight, "2.5", "Weight=?", {2.5}},
        {"decimal without leading digit", kWeight, "-.5", "Weight=?", {-0.5}},
        {"greater", kPrice, ">1010", "Price>?", {int64_t(1010)}},
        {"greater or equal", kPrice, ">=1010", "Price>=?", {int64_t(1010)}},
        {"less", kPrice, "<1010", "Price<?", {int64_t(1010)}},
        {"less or equal", kPrice, "<=-3", "Price<=?", {int64_t(-3)}},
        {"not equal", kPrice, "<>0", "Price<>?", {int64_t(0)}},
        {"decimal bound on an integer column", kPrice, ">10.5", "Price>?", {10.5}},
        {"spaces around and inside", kPrice, "  >=  7  ", "Price>=?", {int64_t(7)}},
        {"range", kPrice, "100~200", "Price BETWEEN ? AND ?", {int64_t(100), int64_t(200)}},
        {"negative range with spaces", kPrice, " -5 ~ -1 ", "Price BETWEEN ? AND ?", {int64_t(-5), int64_t(-1)}},
        {"range typed backwards", kPrice, "200~100", "Price BETWEEN ? AND ?", {int64_t(100), int64_t(200)}},
        {"equal number on a number column", kPrice, "=15", "Price=?", {int64_t(15)}},
        {"equal text", kName, gbk("=屠龙"), "Name=?", {gbk("屠龙")}},
        {"equal text that looks like a number", kName, "=12", "Name=?", {std::string("12")}},
        {"NULL", kPrice, "NULL", "Price IS NULL", {}},
        {"null in lower case", kName, " null ", "Name IS NULL", {}},
        {"not NULL in mixed case", kPicture, "!NuLl", "Picture IS NOT NULL", {}},
        {"contains", kName, gbk(" 龙 "), "Pos(Name,?)>0", {gbk("龙")}},
        {"contains a word that is a keyword", kName, "NULLS", "Pos(Name,?)>0", {std::string("NULLS")}},
        {"blank is no condition", kPrice, "   ", "", {}},
    };
    for (const FilterCase &c : cases) {
        const query::SqlCondition condition = query::columnFilterCondition(c.column, c.typed);
        EXPECT_EQ(condition.sql, c.sql) << c.what;
        EXPECT_EQ(condition.binds, c.binds) << c.what;
    }
}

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

TEST(ColumnFilter, CombinesWithThePageFilterInBracketsAndKeepsBindOrder)
{
    const query::SqlCondition combined = query::combinedCondition(
        " StdMode=5 ", {query::columnFilterCondition(kPrice, "100~200"), query::columnFilterCondition(kName, " "),
                        query::columnFilterCondition(kName, "x")});
    EXPECT_EQ(combined.sql, "(StdMode=5) AND (Price BETWEEN ? AND ?) AND (Pos(Name,?)>0)");
    EXPECT_EQ(combined.binds, (std::vector<SqlValue>{int64_t(100), int64_t(200), std::string("x")}));
    EXPECT_EQ(query::combinedCondition("", {}).sql, "");
    // An OR of the page's filter stays inside its brackets.
    EXPECT_EQ(query::combinedCondition("a=1 OR a=2", {query::columnFilterCondition(kPrice, "3")}).sql,
              "(a=1 OR a=2) AND (Price=?)");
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
    EXPECT_GT(countRaw("Price > 1010"), 0);
    // Combined with the page's category filter, both must hold.
    EXPECT_EQ(countWhere(query::combinedCondition("Stdmode=5", {query::columnFilterCondition(kPrice, ">1010")})),
              countRaw("Stdmode=5 and Price > 1010"));
}

TEST_F(FilterOnGameDatabase, TypedSqlStaysABoundValue)
{
    const auto before = test::tableImage(path, "StdItems");
    for (const std::string typed :
         {"'; drop table StdItems; --", "=x'; drop table StdItems; --", "\") or 1=1 --"}) {
        SCOPED_TRACE(typed);
        const query::SqlCondition condition = query::columnFilterCondition(kName, typed);
        EXPECT_EQ(condition.sql.find(typed.substr(typed[0] == '=' ? 1 : 0)), std::string::npos);
        EXPECT_EQ(countWhere(condition), 0);
    }
    // Typed as a value, a column's name is a text, not that column.
    EXPECT_EQ(countWhere(query::columnFilterCondition(kName, "=Name")), 0);
    EXPECT_EQ(test::imageDifferences(before, test::tableImage(path, "StdItems")), "");
}

} // namespace
