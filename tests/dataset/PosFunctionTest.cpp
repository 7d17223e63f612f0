/*
 * Tests two SQLite functions on in-memory connections. Pos answers the 1-based byte position of
 * the first occurrence of its second argument in its first. CharPos, with its C++ form
 * characterPosOf, accepts a match only where it starts on a character of the text. Each fixture
 * opens a fresh :memory: database for each test, registers its function, and evaluates it through
 * a select with two bound parameters, closing the connection in TearDown. A random test compares
 * characterPosOf with a walk that steps two bytes over each GBK lead byte.
 */
#include "dataset/CharacterPos.h"
#include "dataset/PosFunction.h"
#include "text/Gbk.h"

#include <sqlite3.h>

#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace torvik::dataset {
namespace {

class PosFunctionTest : public ::testing::Test {
protected:
    sqlite3 *db = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // Registered as a scalar function of exactly two arguments with no user data; the step and
        // final callbacks are null.
        ASSERT_EQ(sqlite3_create_function(db, "Pos", 2, SQLITE_UTF8, nullptr, &PosFunction, nullptr, nullptr), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(db); }

    // Evaluates Pos over two bound values; null pointers bind NULL.
    int pos(const char *a, const char *b)
    {
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "select Pos(?, ?)", -1, &st, nullptr), SQLITE_OK);
        // A null pointer binds NULL; a length of -1 reads up to the terminator, and
        // SQLITE_TRANSIENT makes SQLite copy the bytes.
        a ? sqlite3_bind_text(st, 1, a, -1, SQLITE_TRANSIENT) : sqlite3_bind_null(st, 1);
        b ? sqlite3_bind_text(st, 2, b, -1, SQLITE_TRANSIENT) : sqlite3_bind_null(st, 2);
        EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
        // sqlite3_column_int reads NULL as 0, so a case expecting 0 passes whether the function
        // answers 0 or NULL.
        const int result = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return result;
    }
};

TEST_F(PosFunctionTest, AnswersTheOneBasedBytePositionOfTheFirstOccurrence)
{
    // An empty part answers 0, not 1, and a NULL in either argument also answers 0.
    const struct {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"Sword of Sword", "Sword", 1}, {"big sword", "sword", 5}, {"Sword", "sword", 0}, // letter case counts
        {"abc", "", 0},                 {"", "a", 0},               {"abc", "abcd", 0},
        {nullptr, "a", 0},              {"abc", nullptr, 0},        {"aXbX", "X", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pos(c.a, c.b), c.expected) << (c.a ? c.a : "NULL") << " / " << (c.b ? c.b : "NULL");
}

TEST_F(PosFunctionTest, CountsBytesOfStoredGbkText)
{
    const std::string name = text::toGbk(QStringLiteral("金创药(小量)")); // three 2-byte characters first
    EXPECT_EQ(pos(name.c_str(), "("), 7);
    // The third two-byte character starts at byte 2 × 2 + 1 = 5.
    EXPECT_EQ(pos(name.c_str(), text::toGbk(QStringLiteral("药")).c_str()), 5);
}

TEST_F(PosFunctionTest, PosFindsBytesThatSpanTwoCharacters)
{
    // 木剑 is C4 BE BD A3: the trail byte of 木 and the lead byte of 剑 spell 窘 (BE BD).
    const std::string woodenSword = text::toGbk(QStringLiteral("木剑"));
    ASSERT_EQ(woodenSword, "\xC4\xBE\xBD\xA3");
    EXPECT_EQ(pos(woodenSword.c_str(), text::toGbk(QStringLiteral("窘")).c_str()), 2) << "Pos keeps its byte position";
}

// CharPos as the engine evaluates it on a connection that registered it.
class CharacterPosTest : public ::testing::Test {
protected:
    sqlite3 *db = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // false is the same flag the tests pass to characterPosOf for GBK text; true there selects
        // UTF-8.
        registerCharacterPos(db, false);
    }
    void TearDown() override { sqlite3_close(db); }

    // Null optionals bind NULL; a blob binds the bytes as a blob.
    int charPos(const std::optional<std::string> &a, const std::optional<std::string> &b, bool blob = false)
    {
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "select CharPos(?, ?)", -1, &st, nullptr), SQLITE_OK);
        // Explicit lengths keep every byte, NULs included; with blob set, the first argument binds
        // as a blob.
        if (!a)
            sqlite3_bind_null(st, 1);
        else if (blob)
            sqlite3_bind_blob(st, 1, a->data(), int(a->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_text(st, 1, a->data(), int(a->size()), SQLITE_TRANSIENT);
        b ? sqlite3_bind_text(st, 2, b->data(), int(b->size()), SQLITE_TRANSIENT) : sqlite3_bind_null(st, 2);
        EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
        const int result = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return result;
    }
};

// Turns a UTF-16 literal into the GBK bytes the tests search.
std::string gbk(const char16_t *text)
{
    return text::toGbk(QString::fromUtf16(text));
}

TEST_F(CharacterPosTest, AMatchBeginsOnACharacterOfTheGbkText)
{
    // In the false-match case the pair at byte 2 is skipped and the match at byte 5 is taken. A
    // lone lead byte at the end still starts a character, which gives 3. 0x80 and 0xFF each count
    // as one byte, so b is at 4.
    const struct {
        const char *what;
        std::string text, part;
        int expected;
    } cases[] = {
        {"across two characters", gbk(u"木剑"), gbk(u"窘"), 0},
        {"the character itself", gbk(u"窘迫"), gbk(u"窘"), 1},
        {"after a false match", gbk(u"木剑窘"), gbk(u"窘"), 5},
        {"a whole second character", gbk(u"木剑"), gbk(u"剑"), 3},
        {"ASCII after Chinese", gbk(u"屠龙(刀)"), "(", 5},
        {"a trail byte that is ASCII", "\x81" "A" "A", "A", 3}, // 81 41 is one character
        {"a lead byte at the end", "ab\x81", "\x81", 3},
        {"bytes GBK never leads with", "\x80" "a\xFF" "b", "b", 4},
        {"letter case counts", "Sword", "sword", 0},
        {"an empty part", "abc", "", 0},
        {"longer than the text", "ab", "abc", 0},
        {"a text of two-byte characters only", gbk(u"金创药"), gbk(u"创药"), 3},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(charPos(c.text, c.part), c.expected) << c.what;
        // The same cases also run through characterPosOf directly, so the SQL and C++ paths must
        // agree.
        EXPECT_EQ(characterPosOf(c.text, c.part, false), c.expected) << c.what;
    }
    EXPECT_EQ(charPos(std::nullopt, "a"), 0);
    EXPECT_EQ(charPos("a", std::nullopt), 0);
    EXPECT_EQ(charPos(gbk(u"木剑"), gbk(u"窘"), true), 0) << "a blob's bytes go by the same characters";
    // UTF-8 text: a whole character only ever matches on a character.
    EXPECT_EQ(characterPosOf("\xE6\x9C\xA8\xE5\x89\x91", "\xE5\x89\x91", true), 4);
}

TEST_F(CharacterPosTest, EveryByteAndLengthFindsOnlyMatchesOnACharacter)
{
    // Against a slow oracle: the characters of the text, walked one by one.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20000; ++round) {
        // The text is 0 to 11 bytes long, and about a quarter of its bytes are forced into the
        // lead range 0x81 to 0xFE.
        std::string text(size_t(random() % 12), '\0');
        for (char &c : text)
            c = char(byte(random) % 4 == 0 ? 0x81 + random() % 126 : byte(random));
        std::string part(size_t(1 + random() % 3), '\0');
        for (char &c : part)
            c = char(byte(random));
        // Random parts of 1 to 3 bytes seldom occur in the text, so every third round takes the
        // part from the text itself.
        if (round % 3 == 0 && !text.empty()) // a part taken from the text itself
            part = text.substr(random() % text.size(), 1 + random() % 3);
        int expected = 0;
        // Steps two bytes over a lead byte from 0x81 to 0xFE and one byte otherwise, so only
        // character starts are tried; for bytes 81 41 41 and part A it tries 0, then 2, and
        // answers 3.
        for (size_t at = 0; at < text.size(); at += (static_cast<unsigned char>(text[at]) >= 0x81 &&
                                                       static_cast<unsigned char>(text[at]) <= 0xFE)
                                                          ? 2
                                                          : 1) {
            // The match must lie wholly inside the text; the first hit gives the 1-based position.
            if (text.compare(at, part.size(), part) == 0 && at + part.size() <= text.size()) {
                expected = int(at + 1);
                break;
            }
        }
        // Stops at the first round that disagrees and names it.
        ASSERT_EQ(characterPosOf(text, part, false), expected) << round;
    }
}

} // namespace
} // namespace torvik::dataset
