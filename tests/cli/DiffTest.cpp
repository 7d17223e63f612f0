// torvik-db diff run as a process on pairs of files made from the game
// fixture, and the script it writes applied to A with the sqlite3 shell and
// with torvik-db sql --script.

#include "tests/cli/TorvikDbProcess.h"
#include "tests/codec/CodecTestDb.h"
#include "tests/support/FileImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

using namespace torvik;
using test::ProcessResult;
using test::torvikDb;

namespace {

// The fixture's five game tables, listed in the same order the summary shows them.
const std::vector<std::string> kGameTables{"StdItems", "Monster", "Magic", "Evil", "TaoistPet"};

// A small table whose column has no type, so that every storage class stays
// as written: the changes of class a game table's affinity would undo.
const char *const kValuesTable = "CREATE TABLE \"Va\"\"lues\" (Id INTEGER PRIMARY KEY, V);";

// A's values and B's, row by row; rows 1 to 4 differ in storage class only.
const char *const kValuesA =
    "INSERT INTO \"Va\"\"lues\" VALUES (1, 3), (2, 3), (3, NULL), (4, 'ab'), (5, 7), (6, 'same');";
// The doubled quote names the table Va"lues. Against A, rows 1 to 4 change class, row 5 is only in
// A, row 6 is the same, and rows 10 to 21 are only in B. That gives 4 changed, 1 only in A, 12
// only in B and 1 same.
const char *const kValuesB =
    "INSERT INTO \"Va\"\"lues\" VALUES (1, '3'), (2, 3.0), (3, ''), (4, X'6162'), (6, 'same'),"
    // Values a script must carry whole: the integer ends, reals that need
    // every digit, a negative zero, texts with quotes, control bytes and a
    // NUL, a blob of every byte, bytes that are no GBK.
    " (10, -9223372036854775808), (11, 9223372036854775807), (12, 0.1), (13, 1e308), (14, -0.0),"
    " (15, 0.30000000000000004), (16, 'it''s \"quoted\"'), (17, CAST(X'610D0A620009' AS TEXT)),"
    " (18, CAST(X'00' AS TEXT)), (19, X''), (20, CAST(X'FF80C4BE' AS TEXT)), (21, 2.5e-320);";

// B's changes to the game tables: what a new release brings.
const char *const kReleaseChanges =
    // Changed: a number, a GBK name (铁剑 replaces 小红药), NULL to '', a
    // name stored as a blob of the same bytes.
    "UPDATE StdItems SET Price = Price + 5 WHERE Idx = 1;"
    "UPDATE StdItems SET Name = CAST(X'CCFABDA3' AS TEXT) WHERE Idx = 0;"
    "UPDATE StdItems SET Jin = '' WHERE Idx = 4;"
    "UPDATE StdItems SET Name = CAST(Name AS BLOB) WHERE Idx = 6;"
    // Only in A, and only in B: a new item (新物品) and a second row of item 7.
    "DELETE FROM StdItems WHERE Idx = 3;"
    "INSERT INTO StdItems (Idx, Name, Price) VALUES (900, CAST(X'D0C2CEEFC6B7' AS TEXT), 77);"
    "INSERT INTO StdItems SELECT * FROM StdItems WHERE Idx = 7;"
    // A monster (鸡) changed, keyed by its GBK name.
    "UPDATE Monster SET Exp = 70 WHERE Name = CAST(X'BCA6' AS TEXT);"
    // A column the new release adds, with a value in one row.
    "ALTER TABLE Magic ADD COLUMN Note CHAR(20);"
    "UPDATE Magic SET Note = 'fire' WHERE MagID = 2;";

// Every row of a table as its values (typeof and quote), without rowids:
// inserted rows take the rowids the engine gives.
std::vector<std::vector<std::string>> rowsOf(const test::TableImage &image)
{
    // Rowids are dropped and the rows sorted, so two tables compare equal when they hold the same
    // values, whatever rowids the inserts received.
    std::vector<std::vector<std::string>> rows;
    for (const auto &[rowid, values] : image)
        rows.push_back(values);
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::vector<std::string>> rowsOf(const QString &path, const std::string &table,
                                             const std::string &password = {})
{
    test::TestDb db(path, password);
    return rowsOf(test::tableImage(db.handle(), table));
}

class DiffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both files start as the plain fixture, and only B receives the release changes. Each
        // then gets the same Va"lues table with its own rows.
        a = dir.copyFixture("game-plain.db", "a.db");
        b = dir.copyFixture("game-plain.db", "b.db");
        test::execOnFile(b, kReleaseChanges);
        for (const auto &[path, values] : {std::pair{a, kValuesA}, std::pair{b, kValuesB}})
            test::execOnFile(path, std::string(kValuesTable) + values);
    }

    // Runs diff with A first and B second, plus any extra options.
    ProcessResult diff(QStringList extra) const
    {
        return torvikDb(QStringList{"diff", a, b} + extra);
    }

    test::ScratchDir dir;
    QString a;
    QString b;
};

TEST_F(DiffTest, SummaryCountsEachKindOfDifferencePerTable)
{
    // StdItems had 25 rows. Four updates give 4 changed, the deleted Idx 3 is 1 only in A, and Idx
    // 900 plus the second Idx 7 are 2 only in B, leaving 25 − 4 − 1 = 20 same. The repeated key is
    // Idx 7. Magic's added column is listed but not compared, so setting its Note changes nothing.
    const ProcessResult result = diff({"--summary"});
    // Exit 1 means differences were found; 0 means none; 2 means trouble.
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "StdItems key: Idx\n"
                          "StdItems: 4 changed, 1 only in A, 2 only in B, 20 same\n"
                          "StdItems repeated keys: 1 keys repeat or are NULL; their rows are paired in rowid order\n"
                          "Monster key: Name\n"
                          "Monster: 1 changed, 0 only in A, 0 only in B, 5 same\n"
                          "Magic key: MagID\n"
                          "Magic: 0 changed, 0 only in A, 0 only in B, 5 same\n"
                          "Magic columns only in B (not compared): Note CHAR(20)\n"
                          "Evil key: Idx\n"
                          "Evil: 0 changed, 0 only in A, 0 only in B, 3 same\n"
                          "TaoistPet key: Name,Level\n"
                          "TaoistPet: 0 changed, 0 only in A, 0 only in B, 3 same\n");
}

TEST_F(DiffTest, TextFormNamesRowsByKeyAndFieldsAsOldToNewDecoded)
{
    // --table may repeat, and only the named tables are compared.
    const ProcessResult result = diff({"--table", "StdItems", "--table", "Monster"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // Rows are named by key with their rowids. After A's 25 rows, Idx 900 takes rowid 26 and the
    // copy of Idx 7 takes rowid 27. GBK text is shown decoded, while Idx 6's name, recast as a
    // blob, is shown in hex although its bytes are unchanged.
    for (const char *line : {"only in A: Idx=3 (rowid 4)\n",
                             "only in B: Idx=900 (rowid 26)\n",
                             "only in B: Idx=7 (rowid 27)\n",
                             "changed: Idx=0 (rowid 1 in A, 1 in B)\n    Name: '小红药' → '铁剑'\n",
                             "changed: Idx=1 (rowid 2 in A, 2 in B)\n    Price: 120 → 125\n",
                             "changed: Idx=4 (rowid 5 in A, 5 in B)\n    Jin: NULL → ''\n",
                             "    Name: '青铜长刀' → X'C7E0CDADB3A4B5B6'\n",
                             "changed: Name='鸡' (rowid 1 in A, 1 in B)\n    Exp: 7 → 70\n"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\nin:\n" << result.out;
    EXPECT_EQ(result.out.find("Magic"), std::string::npos) << "only the tables named";
}

TEST_F(DiffTest, StorageClassAloneMakesAValueDifferent)
{
    // The table name is passed with its quote unescaped; quoting it in SQL is up to the program.
    const ProcessResult result = diff({"--table", "Va\"lues"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.out.find("Va\"lues key: Id\nVa\"lues: 4 changed, 1 only in A, 12 only in B, 1 same\n"),
              std::string::npos)
        << result.out;
    // Each field line shows old → new as SQL literals, so 3, '3' and 3.0 stay distinct.
    for (const char *field : {"    V: 3 → '3'\n", "    V: 3 → 3.0\n", "    V: NULL → ''\n", "    V: 'ab' → X'6162'\n"})
        EXPECT_NE(result.out.find(field), std::string::npos) << field << "\nin:\n" << result.out;
}

TEST_F(DiffTest, ScriptRunByTheSqliteShellMakesAHoldBsRows)
{
    const ProcessResult script = diff({"--format", "sql", "--table", "StdItems", "--table", "Monster", "--table",
                                       "Magic", "--table", "Evil", "--table", "TaoistPet", "--table", "Va\"lues"});
    ASSERT_EQ(script.exitCode, 1) << script.err;
    test::writeFileBytes(dir.path("sync.sql"), script.out);
    const std::string bBefore = test::readFileBytes(b);
    // The shell runs the script on A with -bail, which stops at the first error, so success means
    // every statement ran.
    const ProcessResult applied =
        test::shellWithTorvikDb("sqlite3 -bail '" + a + "' < '" + dir.path("sync.sql") + "'");
    ASSERT_EQ(applied.exitCode, 0) << applied.err;
    std::vector<std::string> tables = kGameTables;
    tables.push_back("Va\"lues");
    // A must now hold B's rows in every table, compared as values because inserted rows may get
    // other rowids.
    for (const std::string &table : tables)
        EXPECT_EQ(rowsOf(a, table), rowsOf(b, table)) << table;
    // Reading B for the diff must not modify it.
    EXPECT_TRUE(test::readFileBytes(b) == bBefore) << "B was written";
    QStringList again{"--summary", "--table", "Va\"lues"};
    for (const std::string &table : kGameTables)
        again << "--table" << QString::fromStdString(table);
    // A second diff over the same tables finds nothing and exits 0, so the script left no
    // difference behind.
    const ProcessResult after = diff(again);
    EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
}

TEST_F(DiffTest, ScriptRunByTorvikDbOnAnEncryptedA)
{
    const QString encrypted = dir.copyFixture("game-encrypted-123456.db", "e.db");
    // The password applies to A, the encrypted copy, while B stays plain.
    const ProcessResult script = torvikDb({"diff", encrypted, b, "--password", "123456", "--format", "sql"});
    ASSERT_EQ(script.exitCode, 1) << script.err;
    test::writeFileBytes(dir.path("sync.sql"), script.out);
    // torvik-db applies the script itself, since it can open the encrypted A.
    const ProcessResult applied =
        torvikDb({"sql", encrypted, "--password", "123456", "--script", dir.path("sync.sql")});
    ASSERT_EQ(applied.exitCode, 0) << applied.err;
    for (const std::string &table : kGameTables)
        EXPECT_EQ(rowsOf(encrypted, table, "123456"), rowsOf(b, table)) << table;
    const ProcessResult after = torvikDb({"diff", encrypted, b, "--password", "123456", "--summary"});
    EXPECT_EQ(after.exitCode, 0) << after.out << after.err;
    // B enciphered instead: the same answer from --password-b.
    const ProcessResult swapped = torvikDb({"diff", b, encrypted, "--password-b", "123456", "--summary"});
    EXPECT_EQ(swapped.exitCode, 0) << swapped.out << swapped.err;
}

TEST_F(DiffTest, NeitherFileIsWrittenInAnyForm)
{
    const QString encrypted = dir.copyFixture("game-encrypted-123456.db", "e.db");
    const std::string bytesA = test::readFileBytes(encrypted);
    const std::string bytesB = test::readFileBytes(b);
    // Summary, text, SQL script and a rowid key: each form must leave both files as they were,
    // with no side file beside either.
    for (const QStringList &form : {QStringList{"--summary"}, QStringList{}, QStringList{"--format", "sql"},
                                    QStringList{"--key", "rowid"}}) {
        const ProcessResult result = torvikDb(QStringList{"diff", encrypted, b, "--password", "123456"} + form);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_TRUE(test::readFileBytes(encrypted) == bytesA) << form.join(' ').toStdString();
        EXPECT_TRUE(test::readFileBytes(b) == bytesB) << form.join(' ').toStdString();
        EXPECT_TRUE(test::sideFiles(encrypted).isEmpty());
        EXPECT_TRUE(test::sideFiles(b).isEmpty());
    }
}

TEST_F(DiffTest, KeyOptionPairsByTheColumnsNamed)
{
    // Pairing by rowid gives the same counts as pairing by Idx, because B's changes kept each
    // row's rowid and appended the new rows at 26 and 27.
    const ProcessResult byRowid = diff({"--summary", "--table", "StdItems", "--key", "rowid"});
    EXPECT_NE(byRowid.out.find("StdItems key: rowid\nStdItems: 4 changed, 1 only in A, 2 only in B, 20 same\n"),
              std::string::npos)
        << byRowid.out;
    // Paired by name, the item renamed is one row only in A and one only in B.
    const ProcessResult byName = diff({"--summary", "--table", "StdItems", "--key", "Name"});
    EXPECT_NE(byName.out.find("StdItems key: Name\n"), std::string::npos) << byName.out;
    EXPECT_NE(byName.out.find("only in A, "), std::string::npos);
    EXPECT_EQ(byName.exitCode, 1);
}

TEST_F(DiffTest, RepeatedAndNullKeysPairInRowidOrder)
{
    // A's rows by rowid are (x,1), (x,2), (NULL,3), (NULL,4); B's are (x,1), (x,5), (x,6),
    // (NULL,3).
    test::execOnFile(a, "CREATE TABLE K (Name, Level); INSERT INTO K VALUES ('x', 1), ('x', 2), (NULL, 3), (NULL, 4);");
    test::execOnFile(b, "CREATE TABLE K (Name, Level); INSERT INTO K VALUES ('x', 1), ('x', 5), ('x', 6), (NULL, 3);");
    // By Name, x pairs A1 with B1 (same) and A2 with B2 (changed), leaving B3 only in B. NULL
    // pairs A3 with B4 (same), leaving A4 only in A. That gives 1 changed, 1 only in A, 1 only in
    // B and 2 same, over two repeated keys.
    const ProcessResult result = diff({"--table", "K", "--key", "Name"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "K key: Name\n"
                          "K: 1 changed, 1 only in A, 1 only in B, 2 same\n"
                          "K repeated keys: 2 keys repeat or are NULL; their rows are paired in rowid order\n"
                          "only in A: Name=NULL (rowid 4)\n"
                          "only in B: Name='x' (rowid 3)\n"
                          "changed: Name='x' (rowid 2 in A, 2 in B)\n"
                          "    Level: 2 → 5\n");
    // Without a key of its own, such a table pairs by rowid.
    const ProcessResult byRowid = diff({"--summary", "--table", "K"});
    // By rowid, row 1 matches and rows 2, 3 and 4 all differ: 3 changed, 1 same.
    EXPECT_NE(byRowid.out.find("K key: rowid\nK: 3 changed, 0 only in A, 0 only in B, 1 same\n"), std::string::npos)
        << byRowid.out;
}

TEST_F(DiffTest, AFileComparedWithItselfIsTheSame)
{
    const QString encrypted = dir.copyFixture("game-encrypted-123456.db", "e.db");
    // The encrypted and plain fixtures hold the same rows, so deciphered A equals B: exit 0, with
    // all 25 StdItems rows the same.
    const ProcessResult result = torvikDb({"diff", encrypted, test::fixturePath("game-plain.db"), "--password", "123456"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("StdItems: 0 changed, 0 only in A, 0 only in B, 25 same\n"), std::string::npos);
}

TEST_F(DiffTest, TroubleExitsTwoWithAMessage)
{
    const QString encrypted = dir.copyFixture("game-encrypted-123456.db", "e.db");
    const QString text = dir.path("notes.txt");
    test::writeFileBytes(text, std::string(4096, 'x'));
    struct Case {
        const char *name;
        QStringList args;
        const char *message;
    };
    // Each case pairs a bad command line with a fragment its message must contain. Here all of
    // them exit 2, even a wrong password, which exits 1 for sql or check. A has Va"lues but the
    // plain fixture does not, hence the table-only-in-A case.
    const std::vector<Case> cases{
        {"wrong password", {"diff", encrypted, b, "--password", "654321"}, "file is encrypted or is not a database"},
        {"no password", {"diff", b, encrypted}, "file is encrypted or is not a database"},
        {"not a database", {"diff", a, text}, "file is encrypted or is not a database"},
        {"missing file", {"diff", a, dir.path("none.db")}, "none.db"},
        {"missing table", {"diff", a, b, "--table", "Nope"}, "no table Nope"},
        {"table only in A", {"diff", a, test::fixturePath("game-plain.db"), "--table", "Va\"lues"}, "no table"},
        {"unknown key column", {"diff", a, b, "--key", "Nope"}, "key column \"Nope\""},
        {"bad format", {"diff", a, b, "--format", "xml"}, "--format"},
        {"summary with format", {"diff", a, b, "--summary", "--format", "sql"}, "exclude"},
        {"one file", {"diff", a}, "usage"},
    };
    for (const Case &c : cases) {
        const ProcessResult result = torvikDb(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.name << ": " << result.out << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
    }
}

TEST_F(DiffTest, ReadsWhileAnotherProgramHoldsAWriteLock)
{
    test::TestDb writer(b);
    // Holds a write transaction on B with every price changed but not committed.
    ASSERT_EQ(writer.exec("BEGIN IMMEDIATE; UPDATE StdItems SET Price = 1;"), SQLITE_OK);
    const ProcessResult result = diff({"--summary", "--table", "StdItems"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // diff sees only the committed rows: still 4 changed, not every row.
    EXPECT_NE(result.out.find("StdItems: 4 changed"), std::string::npos) << "the committed rows: " << result.out;
    writer.exec("ROLLBACK");
}

class SqlScriptTest : public ::testing::Test {
protected:
    test::ScratchDir dir;
};

TEST_F(SqlScriptTest, AFailingStatementKeepsNothing)
{
    const QString path = dir.copyFixture("game-plain.db", "a.db");
    const std::string before = test::readFileBytes(path);
    // The first statement succeeds and the second fails on a missing table.
    test::writeFileBytes(dir.path("bad.sql"), "UPDATE StdItems SET Price = 1;\nINSERT INTO Nope VALUES (1);\n");
    const ProcessResult result = torvikDb({"sql", path, "--script", dir.path("bad.sql")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no such table: Nope"), std::string::npos) << result.err;
    // The script runs as one transaction, so the earlier update is undone and the file's bytes are
    // unchanged.
    EXPECT_TRUE(test::readFileBytes(path) == before) << "the file was written";
}

TEST_F(SqlScriptTest, StandardInputCarriesStoredBytes)
{
    const QString path = dir.copyFixture("game-plain.db", "a.db");
    // GBK bytes of 铁剑, not UTF-8: a script's texts reach the file as they are.
    test::writeFileBytes(dir.path("gbk.sql"), "UPDATE StdItems SET Name = '\xCC\xFA\xBD\xA3' WHERE Idx = 0;\n"
                                              "SELECT hex(Name) FROM StdItems WHERE Idx = 0;\n");
    // With neither a statement nor --script, torvik-db reads the script from standard input, which
    // the shell redirects. The hex output shows the bytes were stored unchanged.
    const ProcessResult result = test::shellWithTorvikDb("\"$TORVIK_DB\" sql '" + path + "' < '" + dir.path("gbk.sql") + "'");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "CCFABDA3\n");
}

TEST_F(SqlScriptTest, AScriptThatEndsTheTransactionIsRefused)
{
    const QString path = dir.copyFixture("game-plain.db", "a.db");
    const std::string before = test::readFileBytes(path);
    // A COMMIT inside the script would end the wrapping transaction early. It is refused, and
    // nothing is kept, not even the first update.
    test::writeFileBytes(dir.path("commit.sql"), "UPDATE StdItems SET Price = 1; COMMIT; UPDATE StdItems SET Price = 2;");
    const ProcessResult result = torvikDb({"sql", path, "--script", dir.path("commit.sql")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("COMMIT"), std::string::npos) << result.err;
    EXPECT_TRUE(test::readFileBytes(path) == before) << "the file was written";
}

TEST_F(SqlScriptTest, ABusyFileIsWaitedForAndThenRefused)
{
    const QString path = dir.copyFixture("game-plain.db", "a.db");
    test::writeFileBytes(dir.path("s.sql"), "UPDATE StdItems SET Price = 1;");
    test::TestDb holder(path);
    // BEGIN IMMEDIATE takes the write lock here, so the script's update cannot get it. After
    // waiting, torvik-db fails with a message mentioning locked.
    ASSERT_EQ(holder.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    const ProcessResult result = torvikDb({"sql", path, "--script", dir.path("s.sql")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("locked"), std::string::npos) << result.err;
    holder.exec("ROLLBACK");
}

} // namespace
