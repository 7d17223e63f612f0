// Bulk changes: what the parser makes of typed expressions (checked by the
// values the engine computes from them), its refusals, and applying a change
// to chosen rows or to the rows a filter shows, all or nothing.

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

using namespace torvik;

namespace {

class BulkChangeOnFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.path("bulk.db");
        db.setDatabase(path);
        db.setCharacterEncoding("STANDARD");
        db.Open();
        db.ExecSQL("create table Items (Name CHAR(14), Price INTEGER CHECK (Price < 5000), Weight REAL, Ac INTEGER, "
                   "Flag BOOLEAN, Pic BLOB)");
        db.ExecSQL("insert into Items values ('a', 100, 1.5, 3, 'True', x'01')");
        db.ExecSQL("insert into Items values ('b', 2000, NULL, 7, NULL, NULL)");
        db.ExecSQL("insert into Items values ('c', 3000, 2.25, -2, 'False', NULL)");
        db.ExecSQL("insert into Items values ('d', 7, 0, 0, NULL, NULL)");
        db.ExecSQL("insert into Items values (NULL, 1010, 4, 1, NULL, NULL)");
        columns = query::tableColumns(db, "Items");
    }

    const query::ColumnInfo &column(const char *name) { return *query::findColumn(columns, name); }

    // The value the engine computes for the row with that rowid, as quote() shows it.
    std::string evaluate(const char *target, const std::string &typed, int64_t rowid = 1)
    {
        const query::SqlCondition value = query::bulkValueExpression(columns, column(target), typed);
        std::vector<query::SqlValue> binds = value.binds;
        binds.push_back(rowid);
        const engine::StatementHandle statement =
            query::boundStatement(db, "select quote(" + value.sql + ") from Items where rowid=?", binds);
        EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_ROW) << value.sql;
        return reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0));
    }

    QString refusal(const char *target, const std::string &typed)
    {
        try {
            const query::SqlCondition value = query::bulkValueExpression(columns, column(target), typed);
            return QStringLiteral("taken as ") + QString::fromStdString(value.sql);
        } catch (const query::EQueryInput &e) {
            return text::fromGbk(e.message());
        }
    }

    test::ScratchDir dir;
    QString path;
    dataset::TSqliteDB db;
    std::vector<query::ColumnInfo> columns;
};

TEST_F(BulkChangeOnFile, ExpressionsComputeWhatTheyReadAs)
{
    // Row 1: Price 100, Weight 1.5, Ac 3.
    const struct {
        const char *target;
        const char *typed;
        const char *quoted;
    } cases[] = {
        {"Weight", "1 + 2 * 3", "7"},
        {"Weight", "(1 + 2) * 3", "9"},
        {"Weight", "10 - 4 - 3", "3"},
        {"Weight", "2 * -3", "-6"},
        {"Weight", "--3", "3"},
        {"Weight", "-(Price + 1) * 2", "-202"},
        {"Weight", "7 / 2", "3.5"},
        {"Weight", "(Price + 25) / 50", "2.5"},
        {"Weight", "Price / 8 / 5", "2.5"},
        {"Weight", "price*weight", "150.0"},
        {"Weight", "round(Weight)", "2.0"},
        {"Weight", "ROUND(Price / 3, 2)", "33.33"},
        {"Weight", " .5 + 1. ", "1.5"},
        {"Weight", "Ac", "3"},
        {"Price", "Price * 1.5", "150"},
        {"Price", "Price / 3", "33"},
        {"Price", "Weight", "2"},
        {"Price", "-2.5", "-3"},
        {"Price", "", "NULL"},
        {"Name", " 屠龙 ", "'\xCD\xC0\xC1\xFA'"},
        {"Name", "Price*2", "'Price*2'"},
        {"Flag", "false", "'False'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.target) + " = " + c.typed);
        EXPECT_EQ(evaluate(c.target, text::toGbk(QString::fromUtf8(c.typed))), c.quoted);
    }
    // A column's NULL carries through, as the engine's arithmetic does.
    EXPECT_EQ(evaluate("Price", "Weight * 2", 2), "NULL");
}

TEST_F(BulkChangeOnFile, UnreadableExpressionsAreRefusedWithWhatWentWrong)
{
    const struct {
        const char *target;
        const char *typed;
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
        {"Pic", "1", "“Pic”列是二进制数据"},
        {"Flag", "yes", "只能设为 True 或 False"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_TRUE(refusal(c.target, text::toGbk(QString::fromUtf8(c.typed))).contains(QString::fromUtf8(c.messagePart)))
            << refusal(c.target, text::toGbk(QString::fromUtf8(c.typed))).toStdString();
    }
}

TEST_F(BulkChangeOnFile, ChosenRowsChangeAndNoOtherValueDoes)
{
    const test::TableImage before = test::tableImage(path, "Items");
    const query::BulkChange change{"Items", "Price", query::bulkValueExpression(columns, column("Price"), "Price*2")};
    // Out of order, one twice, one that no longer exists.
    const query::BulkRows chosen = std::vector<int64_t>{4, 1, 2, 1, 99};
    EXPECT_EQ(query::bulkChangeRowCount(db, "Items", chosen), 3);
    EXPECT_EQ(query::applyBulkChange(db, change, chosen), 3);

    test::TableImage expected = before;
    expected[1][1] = "integer 200";
    expected[2][1] = "integer 4000";
    expected[4][1] = "integer 14";
    EXPECT_EQ(test::imageDifferences(expected, test::tableImage(path, "Items")), "");
}

TEST_F(BulkChangeOnFile, ARefusingRowRollsBackTheWholeChangeAndIsNamed)
{
    const test::TableImage before = test::tableImage(path, "Items");
    const query::BulkChange change{"Items", "Price", query::bulkValueExpression(columns, column("Price"), "Price*2")};
    // Row 3 doubles past the table's CHECK; rows 1 and 2 come before it.
    try {
        query::applyBulkChange(db, change, std::vector<int64_t>{1, 2, 3, 4});
        ADD_FAILURE() << "the change was applied";
    } catch (const query::EBulkChangeRefused &e) {
        EXPECT_EQ(e.rowid(), 3);
        const QString message = text::fromGbk(e.message());
        EXPECT_TRUE(message.contains(QStringLiteral("rowid 为 3 的行不接受新值"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("CHECK constraint failed"))) << message.toStdString();
    }
    EXPECT_EQ(test::imageDifferences(before, test::tableImage(path, "Items")), "");
    // The connection is usable and outside any transaction afterwards.
    EXPECT_TRUE(sqlite3_get_autocommit(db.Handle()));
    EXPECT_EQ(query::applyBulkChange(db, change, std::vector<int64_t>{1}), 1);
    EXPECT_EQ(test::tableImage(path, "Items")[1][1], "integer 200");
}

TEST_F(BulkChangeOnFile, AllShownRowsAreTheRowsTheFilterFinds)
{
    const test::TableImage before = test::tableImage(path, "Items");
    const query::BulkRows shown = query::columnFilterCondition(column("Price"), ">1000");
    EXPECT_EQ(query::bulkChangeRowCount(db, "Items", shown), 3);
    // The change moves rows out of the filter as it goes: the rows are the
    // ones shown before it began.
    const query::BulkChange change{"Items", "Weight",
                                   query::bulkValueExpression(columns, column("Weight"), "Price / 1000")};
    const query::BulkChange price{"Items", "Price", query::bulkValueExpression(columns, column("Price"), "Price - 1000")};
    EXPECT_EQ(query::applyBulkChange(db, price, shown), 3);
    EXPECT_EQ(query::applyBulkChange(db, change, query::SqlCondition{}), 5);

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
