// The column filter parser meets hostile input: every byte, every pair of
// bytes, random texts of every length, huge numbers and deep runs of the
// characters it looks at. Whatever it takes must compile and run in the
// engine with one bound value per placeholder; whatever it refuses, it
// refuses with its own message. Fixed seeds, so a failure repeats.

#include "dataset/SqliteDB.h"
#include "engine/Handles.h"
#include "query/BoundStatement.h"
#include "query/ColumnFilter.h"
#include "query/QueryErrors.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace torvik;

namespace {

// Each test gets a fresh database file whose table T mixes storage classes within every column, so
// each condition the parser accepts runs against integers, reals, text, blobs and NULL alike.
class FilterFuzz : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.setDatabase(dir.path("fuzz.db"));
        db.setCharacterEncoding("STANDARD");
        db.Open();
        db.ExecSQL("create table T (Price INTEGER, Weight REAL, Name TEXT, Picture BLOB)");
        // The second row puts 'text' in the INTEGER column, 'x' in the REAL one and 5 in the TEXT
        // one, and the third row puts text in the BLOB column beside NULLs.
        db.ExecSQL("insert into T values (1, 2.5, 'a', x'00'), ('text', 'x', 5, NULL), (NULL, NULL, NULL, 'b')");
    }

    // Feeds one text to every kind of column.
    void feed(const std::string &typed)
    {
        // A refusal must be an EQueryInput with a message; any other exception escapes and fails
        // the test. An empty condition counts as taken but is not run.
        for (const query::ColumnInfo &column : columns) {
            query::SqlCondition condition;
            try {
                condition = query::columnFilterCondition(column, typed);
            } catch (const query::EQueryInput &refused) {
                ASSERT_FALSE(refused.message().empty());
                ++refusedCount;
                continue;
            }
            ++takenCount;
            if (condition.sql.empty())
                continue;
            // Every '?' is taken for a placeholder, so "Price > ?" needs exactly one bind, and one
            // extra or missing bind fails here before SQLite sees it.
            ASSERT_EQ(size_t(std::count(condition.sql.begin(), condition.sql.end(), '?')), condition.binds.size())
                << condition.sql;
            const engine::StatementHandle statement =
                query::boundStatement(db, "select count(*) from T where " + condition.sql, condition.binds);
            // count(*) always yields one row, so SQLITE_ROW shows that the statement compiled,
            // bound and ran over all three rows.
            ASSERT_EQ(sqlite3_step(statement.get()), SQLITE_ROW) << condition.sql;
        }
    }

    test::ScratchDir dir;
    dataset::TSqliteDB db;
    // One column of each of the four kinds, named as in T.
    const std::vector<query::ColumnInfo> columns{{"Price", dataset::ftInteger, {}},
                                                 {"Weight", dataset::ftFloat, {}},
                                                 {"Name", dataset::ftString, {}},
                                                 {"Picture", dataset::ftBlob, {}}};
    // Counted over all columns, so a test can require that both outcomes happened.
    int takenCount = 0;
    int refusedCount = 0;
};

TEST_F(FilterFuzz, EveryByteAndEveryPairOfBytes)
{
    // 256 single bytes, and for each first byte the second bytes 0, 3, …, 255 (86 of them): 256 +
    // 256 × 86 = 22272 texts, each fed to four columns.
    for (int a = 0; a < 256; ++a) {
        feed(std::string(1, char(a)));
        for (int b = 0; b < 256; b += 3) // every third second byte keeps it quick
            feed(std::string{char(a), char(b)});
    }
    // With both counts above zero, neither the accepting nor the refusing path went untested.
    EXPECT_GT(takenCount, 0);
    EXPECT_GT(refusedCount, 0);
}

TEST_F(FilterFuzz, RandomTextsOfTheParsersOwnCharacters)
{
    // Digits, signs, the range and comparison characters, space, tab, the letters of NULL in both
    // cases, and three bytes above 0x7F.
    const std::string alphabet = "0123456789.-+~<>=! NULnul\t\xBE\xBD\xC4";
    std::mt19937 random(26005);
    for (int round = 0; round < 10000; ++round) {
        // Lengths from 0 to 39.
        std::string typed(size_t(random() % 40), ' ');
        for (char &c : typed)
            c = alphabet[random() % alphabet.size()];
        feed(typed);
        // A failed ASSERT inside feed returns only from feed, so the loop stops itself and one
        // fault is reported once, not thousands of times.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(FilterFuzz, RandomBytesOfEveryLength)
{
    std::mt19937 random(27006);
    for (int round = 0; round < 2000; ++round) {
        // Rounds 0, 100, …, 1900 (20 of them) draw lengths below 20000; all others stay below 300.
        std::string typed(size_t(random() % (round % 100 == 0 ? 20000 : 300)), '\0');
        // char() keeps the low byte, so NUL and every high byte occur.
        for (char &c : typed)
            c = char(random());
        feed(typed);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(FilterFuzz, PathologicalTexts)
{
    std::vector<std::string> texts;
    // The largest double is about 1.8e308, so 308 nines still fit while 309 nines overflow; the
    // longer runs test sheer length.
    for (const size_t n : {size_t(308), size_t(309), size_t(400), size_t(5000), size_t(100000)}) {
        const std::string digits(n, '9');
        const std::string zeros(n, '0');
        // Each prefix meets five shapes: all nines, a one followed by zeros, a tiny fraction, a
        // bare point with zeros, and nines on both sides of the point.
        for (const char *prefix : {"", "-", "+", ">", ">=", "<", "<=", "<>", "="}) {
            texts.push_back(std::string(prefix) + digits);
            texts.push_back(std::string(prefix) + "1" + zeros);
            texts.push_back(std::string(prefix) + "0." + zeros + "1");
            texts.push_back(std::string(prefix) + "." + zeros);
            texts.push_back(std::string(prefix) + digits + "." + digits);
        }
        texts.push_back(digits + "~-" + digits);
        texts.push_back("0." + zeros + "1~1" + zeros);
        // Long runs of one character each, the characters the parser looks at plus quote,
        // parenthesis, NUL and space.
        texts.push_back(std::string(n, '~'));
        texts.push_back(std::string(n, '-'));
        texts.push_back(std::string(n, '>'));
        texts.push_back(std::string(n, '='));
        texts.push_back(std::string(n, '('));
        texts.push_back(std::string(n, '\''));
        texts.push_back(std::string(n, '\0'));
        texts.push_back(std::string(n, '\xBE'));
        texts.push_back(std::string(n, ' '));
    }
    // Short cases at the edges: empty range ends, doubled signs, a lone point, exponent,
    // hexadecimal, inf, nan and damaged NULL forms.
    for (const char *text : {"~", "-~-", "1~", "~1", "--1", "-.", ".", "..", "1e5", "0x10", "inf", "nan",
                                    "!NULL!", "NULL ", "!", "!!NULL", "= ", "=", "<>", "><", "1~2~3"})
        texts.push_back(text);
    for (const std::string &text : texts) {
        feed(text);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
