// Sorted views: the clause for each column kind and direction, and the rows
// the engine then gives, Chinese names in the order QCollator for zh_CN gives
// them, NULL first ascending and last descending, ties in rowid order.

#include "dataset/SqliteDB.h"
#include "query/BoundStatement.h"
#include "query/SortOrder.h"
#include "tests/support/TestSupport.h"
#include "text/Gbk.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>

using namespace torvik;
using query::SortDirection;

namespace {

// A string column gets the ZHCN collation in clauses; an integer column gets none.
const query::ColumnInfo kName{"Name", dataset::ftString, {}};
const query::ColumnInfo kPrice{"Price", dataset::ftInteger, {}};

// Every clause ends in rowid so that ties keep file order, and None keeps only rowid. A memo
// column is collated like a string, and a name that is an SQL keyword is double-quoted.
TEST(SortOrder, ClausesByColumnKindAndDirection)
{
    EXPECT_EQ(query::orderByClause(kName, SortDirection::Ascending), "ORDER BY Name COLLATE ZHCN ASC, rowid");
    EXPECT_EQ(query::orderByClause(kName, SortDirection::Descending), "ORDER BY Name COLLATE ZHCN DESC, rowid");
    EXPECT_EQ(query::orderByClause(kPrice, SortDirection::Descending), "ORDER BY Price DESC, rowid");
    EXPECT_EQ(query::orderByClause(kPrice, SortDirection::None), "ORDER BY rowid");
    EXPECT_EQ(query::orderByClause({"Group", dataset::ftMemo, {}}, SortDirection::Ascending),
              "ORDER BY \"Group\" COLLATE ZHCN ASC, rowid");
    EXPECT_EQ(query::nextSortDirection(SortDirection::None), SortDirection::Ascending);
    EXPECT_EQ(query::nextSortDirection(SortDirection::Ascending), SortDirection::Descending);
    EXPECT_EQ(query::nextSortDirection(SortDirection::Descending), SortDirection::None);
}

// Each test gets a fresh database file with an empty T whose Name column holds GBK bytes.
class SortedRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.setDatabase(dir.path("sort.db"));
        db.setCharacterEncoding("STANDARD");
        db.Open();
        db.ExecSQL("create table T (Name CHAR(14), Price INTEGER)");
    }

    // The name is bound as GBK bytes, while the price is pasted into the SQL, so the text "NULL"
    // stores a real NULL.
    void insert(const QString &name, const char *price)
    {
        const engine::StatementHandle statement = query::boundStatement(
            db, std::string("insert into T values (?, ") + price + ")", {text::toGbk(name)});
        ASSERT_EQ(sqlite3_step(statement.get()), SQLITE_DONE);
    }

    // Each row as "rowid:name" (names decoded; "NULL" for NULL).
    QStringList rows(const query::ColumnInfo &column, SortDirection direction)
    {
        // Uses the same clause a sorted view uses; a NULL Name gives a null pointer from
        // sqlite3_column_text and is shown as "NULL".
        const engine::StatementHandle statement =
            query::boundStatement(db, "select rowid, Name from T " + query::orderByClause(column, direction), {});
        QStringList out;
        while (sqlite3_step(statement.get()) == SQLITE_ROW) {
            const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 1));
            out << QString::number(sqlite3_column_int64(statement.get(), 0)) + ":" +
                       (name ? text::fromGbk(name) : QStringLiteral("NULL"));
        }
        return out;
    }

    // Keeps what follows the first colon: "3:c" gives "c".
    static QStringList names(const QStringList &rows)
    {
        QStringList out;
        for (const QString &row : rows)
            out << row.section(':', 1);
        return out;
    }

    test::ScratchDir dir;
    dataset::TSqliteDB db;
};

TEST_F(SortedRows, ChineseNamesFollowTheZhCnCollatorAndNullsGoFirstThenLast)
{
    const QStringList chinese = {QStringLiteral("屠龙"),   QStringLiteral("阿修罗"), QStringLiteral("裁决之杖"),
                                 QStringLiteral("骨玉权杖"), QStringLiteral("嗜魂法杖"), QStringLiteral("bow"),
                                 QStringLiteral("Axe"),    QStringLiteral("炼狱"),   QStringLiteral("龙纹剑")};
    // The first name gets rowid 1, the NULL row rowid 2, and the other eight names rowids 3 to 10.
    insert(chinese[0], "1");
    db.ExecSQL("insert into T values (NULL, 2)");
    for (qsizetype i = 1; i < chinese.size(); ++i)
        insert(chinese[i], "3");

    QStringList expected = chinese;
    // The reference order comes from Qt's collator for the zh_CN locale, not from SQLite.
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    std::sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    // The byte order of the GBK texts is another order: the test would show
    // nothing if they agreed.
    QStringList byBytes = chinese;
    std::sort(byBytes.begin(), byBytes.end(), [](const QString &a, const QString &b) { return text::toGbk(a) < text::toGbk(b); });
    ASSERT_NE(expected, byBytes);

    const QStringList ascending = rows(kName, SortDirection::Ascending);
    // NULL sorts before every name ascending and after every name descending.
    EXPECT_EQ(names(ascending), QStringList{"NULL"} + expected);
    QStringList reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(names(rows(kName, SortDirection::Descending)), reversed + QStringList{"NULL"});
    // Unsorted is the file's order.
    EXPECT_EQ(names(rows(kName, SortDirection::None)), (QStringList{chinese[0], "NULL"} + chinese.mid(1)));
}

TEST_F(SortedRows, NumbersSortAsNumbersAndTiesKeepRowidOrder)
{
    insert("a", "10");
    insert("b", "9");
    insert("c", "NULL");
    insert("d", "10");
    insert("e", "-1");
    // Prices 10, 9, NULL, 10 and -1 get rowids 1 to 5. Ascending that gives NULL(3), -1(5), 9(2),
    // then the two tens as 1 before 4. Descending, the tens still come 1 before 4, because rowid
    // is sorted ascending after DESC.
    EXPECT_EQ(rows(kPrice, SortDirection::Ascending), (QStringList{"3:c", "5:e", "2:b", "1:a", "4:d"}));
    EXPECT_EQ(rows(kPrice, SortDirection::Descending), (QStringList{"1:a", "4:d", "2:b", "5:e", "3:c"}));
    // Equal names tie too.
    insert("b", "0");
    // Descending by name gives e, d, c, b, b, a; positions 3 and 4 are the two b rows, rowid 2
    // before 6.
    EXPECT_EQ(rows(kName, SortDirection::Descending).mid(3, 2), (QStringList{"2:b", "6:b"}));
}

} // namespace
