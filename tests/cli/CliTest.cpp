// torvik-db run as a process, the way a game master runs it on a server.

#include "dataset/SqliteDB.h"
#include "dataset/SqliteTable.h"
#include "exchange/TableExport.h"
#include "exchange/TableImport.h"
#include "exchange/TextFileLines.h"
#include "tests/cli/TorvikDbProcess.h"
#include "tests/codec/CodecTestDb.h"
#include "tests/support/OpenAsEditor.h"
#include "tests/support/TestSupport.h"
#include "text/Gbk.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QThread>

using namespace torvik;
using test::ProcessResult;
using test::TestDb;
using test::torvikDb;

namespace {

// The editor's export and import of a table: the same code its window runs,
// over a table set up as the window sets up its own.
struct EditorTable {
    // Sets up the table the way the editor window does, so the export and import below run on the
    // window's own kind of objects.
    explicit EditorTable(const QString &path, const std::string &name)
    {
        test::openAsEditor(db, table, path, name);
    }
    // owner is declared before db and table, so it is built first and destroyed last; both receive
    // its address when they are constructed.
    QObject owner;
    dataset::TSqliteDB db{&owner};
    dataset::TSqliteTable table{&owner};
};

void exportLikeTheEditor(const QString &path, const std::string &name, const exchange::ExportOptions &options,
                         const QString &out)
{
    EditorTable t(path, name);
    exchange::NoProgress none;
    // Calls the exchange code directly, with NoProgress standing in for the window's progress
    // feedback.
    exchange::exportTable(t.table, name, options, nullptr, out, none);
}

void importLikeTheEditor(const QString &path, const std::string &name, const std::string &text, char separator)
{
    EditorTable t(path, name);
    exchange::TextFileLines lines(text);
    exchange::NoProgress none;
    // The row import runs inside inExclusiveImport, with lines taken from text already in memory
    // rather than from a file.
    exchange::inExclusiveImport(t.db, none, [&] { return exchange::importTextRows(t.table, lines, separator, none); });
}

// A password whose GBK and UTF-8 bytes differ, so a test can tell which encoding became the key.
const QString kChinesePassword = QString::fromUtf8("密码口令");

class TorvikDb : public ::testing::Test {
protected:
    test::ScratchDir dir;
};

} // namespace

TEST_F(TorvikDb, CountsTheRowsOfAnEncryptedFileOnlyWithItsPassword)
{
    const QString path = dir.copyFixture("game-encrypted-123456.db");
    const QString query = "select count(*) from StdItems";
    // With the right password, the count comes back as a bare number and a newline.
    const ProcessResult ok = torvikDb({"sql", path, "--password", "123456", query});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ok.out, "25\n");

    // Neither a missing password nor an almost-right one opens the file. Both report SQLite's own
    // not-a-database message and print nothing on standard output.
    for (const QStringList &args : {QStringList{"sql", path, query}, QStringList{"sql", path, "--password", "12345", query}}) {
        const ProcessResult failed = torvikDb(args);
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_EQ(failed.out, "");
        EXPECT_EQ(failed.err, "file is encrypted or is not a database\n");
    }
}

TEST_F(TorvikDb, PrintsRawRowsAsStoredTextsJoinedBySemicolons)
{
    const QString path = dir.copyFixture("game-plain.db");
    const std::string sql = "SELECT Idx, Name, Jin FROM StdItems WHERE rowid <= 3 ORDER BY rowid";
    std::string expected;
    {
        TestDb db(path);
        // The expected output comes from the same query run through the library: fields joined by
        // semicolons, NULL printed as an empty field, one line per row.
        for (const test::Row &row : db.rows(sql)) {
            for (std::size_t c = 0; c < row.size(); ++c)
                expected += (c ? ";" : "") + (row[c] == "<null>" ? std::string() : row[c]);
            expected += "\n";
        }
    }
    // The names are GBK: with --raw, bytes that are no UTF-8 come through unchanged.
    ASSERT_NE(expected.find_first_of("\x80\x81\xC0\xCD\xD0"), std::string::npos);
    const ProcessResult run = torvikDb({"sql", path, "--raw", QString::fromStdString(sql)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    // Without it, a UTF-8 terminal gets UTF-8.
    const ProcessResult decoded = torvikDb({"sql", path, QString::fromStdString(sql)});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    // Without --raw, the same bytes are converted from GBK to UTF-8 for the terminal.
    EXPECT_EQ(decoded.out, text::gbkToUtf8(expected));
}

TEST_F(TorvikDb, MatchesStoredGbkTextWithAStatementTypedInUtf8)
{
    const QString path = dir.copyFixture("game-plain.db");
    std::string name;
    {
        TestDb db(path);
        name = db.single("SELECT Name FROM StdItems WHERE rowid=1");
    }
    const QString typed = text::fromGbk(name); // as a UTF-8 terminal would pass it
    // The UTF-8 literal must be turned back into GBK before matching; otherwise the stored name
    // would not compare equal and no rowid would print.
    const ProcessResult run = torvikDb({"sql", path, "SELECT rowid FROM StdItems WHERE Name='" + typed + "'"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1\n");
}

TEST_F(TorvikDb, EncryptsWithTheGbkBytesOfAChinesePassword)
{
    const QString path = dir.copyFixture("game-plain.db");
    const ProcessResult run = torvikDb({"encrypt", path, "--password", kChinesePassword});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::string gbk = text::toGbk(kChinesePassword);
    const std::string utf8 = kChinesePassword.toStdString();
    // If the two encodings agreed, the test could not tell which one keyed the cipher.
    ASSERT_NE(gbk, utf8);
    // Deciphering with the GBK bytes must give back the fixture's plain rows.
    const QString deciphered = test::writeDecipheredCopy(dir, test::readFileBytes(path), gbk);
    EXPECT_EQ(test::gameRowsOfFile(deciphered), test::gameRowsOfFile(test::fixturePath("game-plain.db")));
    {
        // Opening with the UTF-8 bytes of the same password must fail with SQLITE_NOTADB, which
        // shows UTF-8 was not the key.
        TestDb db(path, utf8);
        int rc = SQLITE_OK;
        db.single("SELECT count(*) FROM StdItems", &rc);
        EXPECT_EQ(rc, SQLITE_NOTADB);
    }
    // check accepts the password as typed and prints ok, so the command converts it to GBK itself.
    const ProcessResult check = torvikDb({"check", path, "--password", kChinesePassword});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out, "ok\n");
}

TEST_F(TorvikDb, ChangesThePasswordAndDecrypts)
{
    const QString path = dir.copyFixture("game-encrypted-123456.db");
    // Re-keys in place: the old password opens the file and the new one becomes the key.
    ProcessResult run = torvikDb({"encrypt", path, "--old-password", "123456", "--password", "fresh"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // After re-keying, the old password no longer opens the file.
    run = torvikDb({"check", path, "--password", "123456"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "file is encrypted or is not a database\n");

    run = torvikDb({"decrypt", path, "--password", "fresh"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A decrypted file starts with SQLite's plain 16-byte header and holds the original rows, and
    // check then needs no password.
    EXPECT_EQ(test::readFileBytes(path).substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(test::gameRowsOfFile(path), test::gameRowsOfFile(test::fixturePath("game-plain.db")));
    run = torvikDb({"check", path});
    EXPECT_EQ(run.out, "ok\n");
}

TEST_F(TorvikDb, RefusesToEncryptAnEncryptedFileWithoutItsOldPassword)
{
    const QString path = dir.copyFixture("game-encrypted-123456.db");
    const std::string before = test::readFileBytes(path);
    // Without --old-password the encrypted file cannot be read, so encrypt fails and the bytes
    // stay as they were.
    const ProcessResult run = torvikDb({"encrypt", path, "--password", "other"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "file is encrypted or is not a database\n");
    EXPECT_EQ(test::readFileBytes(path), before);
}

TEST_F(TorvikDb, CheckReportsADamagedFile)
{
    const QString path = dir.copyFixture("game-plain.db");
    std::string bytes = test::readFileBytes(path);
    // Overwrites bytes 3080 through 4095 with a filler byte. check must then fail with a message
    // and print nothing on standard output.
    for (std::size_t i = 3 * 1024 + 8; i < 4 * 1024; ++i)
        bytes[i] = char(0x5A);
    test::writeFileBytes(path, bytes);
    const ProcessResult run = torvikDb({"check", path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(run.err.empty());
}

TEST_F(TorvikDb, ReportsTheEnginesMessageForABadStatementAndAMissingFile)
{
    const QString path = dir.copyFixture("game-plain.db");
    // The engine's error text is passed through unchanged, followed by a newline.
    ProcessResult run = torvikDb({"sql", path, "select x from nowhere"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "no such table: nowhere\n");

    const QString missing = dir.path("missing.db");
    run = torvikDb({"check", missing});
    EXPECT_EQ(run.exitCode, 1);
    // Checking a missing path reports it and must not leave a new file behind.
    EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(TorvikDb, WrongCommandLinesExitWithTwo)
{
    const QString path = dir.copyFixture("game-plain.db");
    // Each entry is a command line the parser must refuse with exit 2, as distinct from exit 1 for
    // failures at run time. They include an empty password, a misspelt option and two statements
    // at once. Others are a two-character separator, formats and encodings outside the help's
    // lists, options that belong to another format, and --separator with --paradox, which the help
    // gives as alternatives.
    const QStringList cases[] = {
        {},
        {"frobnicate", path},
        {"encrypt", path},
        {"encrypt", path, "--password", ""},
        {"decrypt", path},
        {"check"},
        {"check", path, "--pasword", "x"},
        // With no statement, sql reads a script from standard input.
        {"sql", path, "select 1", "--script", "s.sql"},
        {"sql", path, "select 1; select 2"},
        {"sql", path, "--password"},
        {"export", path, "StdItems"},
        {"export", path, "StdItems", "out.txt", "--separator", "ab"},
        {"export", path, "StdItems", "out.txt", "--format", "ods"},
        {"export", path, "StdItems", "out.csv", "--format", "csv", "--titles"},
        {"export", path, "StdItems", "out.csv", "--format", "csv", "--encoding", "latin1"},
        {"export", path, "StdItems", "out.xlsx", "--format", "xlsx", "--separator", ","},
        {"export", path, "StdItems", "out.txt", "--encoding", "gbk"},
        {"import", path, "StdItems", "in.xlsx", "--paradox"},
        {"import", path, "StdItems", "in.xlsx", "--encoding", "gbk"},
        {"import", path, "StdItems", "in.csv", "--sheet", "one"},
        {"import", path, "StdItems", "in.txt", "--format", "dbf"},
        {"import", path, "StdItems", "in.txt", "--paradox", "--separator", ","},
    };
    for (const QStringList &args : cases) {
        const ProcessResult run = torvikDb(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(run.err.empty());
    }
}

TEST_F(TorvikDb, HelpDescribesEverySubcommand)
{
    const ProcessResult run = torvikDb({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Every usage line must appear verbatim, so rewording the help means updating this list.
    for (const char *synopsis : {"encrypt FILE --password P [--old-password O]", "decrypt FILE --password P",
                                 "sql FILE [--password P] [--raw] [\"STATEMENT\" | --script PATH]", "check FILE [--password P]",
                                 "diff A B [--table T]... [--key COLUMNS] [--password P] [--password-b Q] [--summary | --format text|sql]",
                                 "export FILE TABLE OUT [--format text|xml|html|xlsx|csv] [--separator C] [--titles]",
                                 "[--encoding utf-8|gbk] [--password P]",
                                 "import FILE TABLE IN [--format text|paradox|xlsx|ods|csv] [--separator C | --paradox]",
                                 "[--encoding utf-8|gbk] [--sheet NAME] [--password P]"})
        EXPECT_NE(run.out.find(synopsis), std::string::npos) << synopsis;
}

TEST_F(TorvikDb, OptionValuesAreValuesAndHelpIsAnOption)
{
    const QString path = dir.copyFixture("game-encrypted-123456.db");
    const std::string before = test::readFileBytes(path);
    // "-h" given as the password is a (wrong) password, not a request for help.
    for (const QString &value : {QStringLiteral("-h"), QStringLiteral("--help")}) {
        // A value that looks like an option is still taken as the value. The wrong password then
        // fails with exit 1 instead of printing help.
        const ProcessResult run = torvikDb({"encrypt", path, "--old-password", value, "--password", "x"});
        EXPECT_EQ(run.exitCode, 1) << value.toStdString();
        EXPECT_EQ(run.err, std::string(test::kNotADatabase) + "\n");
    }
    // --help after an otherwise complete command still wins: it prints that command's usage and
    // exits 0 without decrypting.
    const ProcessResult help = torvikDb({"decrypt", path, "--password", "123456", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: torvik-db decrypt FILE --password P"), std::string::npos);
    EXPECT_EQ(test::readFileBytes(path), before); // help does nothing
}

TEST_F(TorvikDb, OpensExactlyThePathItIsGiven)
{
    // The copy has no extension. Opening must use the name as given and not add .DB, which the
    // test checks by that file's absence.
    const QString path = dir.copyFixture("game-plain.db", "noext");
    const ProcessResult run = torvikDb({"sql", path, "select count(*) from Evil"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "3\n");
    EXPECT_FALSE(QFile::exists(path + ".DB"));
}

TEST_F(TorvikDb, CheckSaysWhenAFileIsNoDatabase)
{
    // An empty file, one byte and 100 bytes: none is a database. Each must fail with the
    // not-a-database message, with or without a password.
    for (const std::string &bytes : {std::string(), std::string("x"), std::string(100, 'x')}) {
        // The file name carries the size, so each case gets its own file.
        const QString path = dir.path(QString("short%1").arg(bytes.size()));
        test::writeFileBytes(path, bytes);
        for (const QStringList &args : {QStringList{"check", path}, QStringList{"check", path, "--password", "1"}}) {
            const ProcessResult run = torvikDb(args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find("不是数据库文件"), std::string::npos) << run.err;
        }
    }
}

TEST_F(TorvikDb, NamesAStrayWriteAheadLog)
{
    const QString path = dir.copyFixture("game-encrypted-123456.db");
    // A -wal file of 5000 filler bytes sits beside the database. check must fail, and its message
    // must name that side file.
    test::writeFileBytes(path + "-wal", std::string(5000, '\x5A'));
    const ProcessResult run = torvikDb({"check", path, "--password", "123456"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find((path + "-wal").toStdString()), std::string::npos) << run.err;
}

TEST_F(TorvikDb, WaitsForALockAnotherProgramHolds)
{
    const QString path = dir.copyFixture("game-plain.db");
    // This connection holds an exclusive lock until COMMIT.
    TestDb server(path);
    ASSERT_EQ(server.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    QProcess process;
    process.start(QStringLiteral(TORVIK_DB_EXE), {"sql", path, "select count(*) from Evil"});
    ASSERT_TRUE(process.waitForStarted());
    // Gives torvik-db one second to meet the lock. It must still finish with the right count once
    // the lock is released within the 30-second wait, so it waits rather than failing as busy.
    QThread::msleep(1000); // the companion meets the lock and waits
    ASSERT_EQ(server.exec("COMMIT"), SQLITE_OK);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "3\n");
}

TEST_F(TorvikDb, PrintsBytesThatAreNotGbkAsEscapes)
{
    const QString path = dir.copyFixture("game-plain.db");
    {
        TestDb db(path);
        // Stores bytes that mix GBK pairs with bytes no pair accounts for. The expected line shows
        // the pairs decoded, the plain A kept, and FF and 81 written as backslash-x escapes.
        ASSERT_EQ(db.exec("update Evil set Dress = x'CDC0FF41C1FA81' where rowid = 1"), SQLITE_OK);
    }
    const ProcessResult run = torvikDb({"sql", path, "select cast(Dress as text) from Evil where rowid = 1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(QString::fromStdString(run.out), QString::fromUtf8("\xE5\xB1\xA0\\xFFA\xE9\xBE\x99\\x81\n"));
}

TEST_F(TorvikDb, ExportWritesWhatTheEditorWritesAndImportAddsTheSameRows)
{
    const QString path = dir.copyFixture("game-plain.db");
    // For each game table, the CLI's tab-separated export with titles must match the editor's byte
    // for byte, and importing that file must add the same rows either way.
    for (const std::string table : {"StdItems", "Monster", "Magic", "Evil", "TaoistPet"}) {
        const QString name = QString::fromStdString(table);
        const QString cliFile = dir.path(name + "-cli.txt");
        const QString coreFile = dir.path(name + "-editor.txt");
        const ProcessResult run =
            torvikDb({"export", path, name, cliFile, "--separator", "tab", "--titles"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        exportLikeTheEditor(path, table, {exchange::ExportType::Text, '\t', true}, coreFile);
        EXPECT_EQ(test::readFileBytes(cliFile), test::readFileBytes(coreFile)) << table;

        // Two fresh copies, so each import starts from the same database.
        const QString byCli = dir.copyFixture("game-plain.db", name + "-a.db");
        const QString byEditor = dir.copyFixture("game-plain.db", name + "-b.db");
        const ProcessResult added = torvikDb({"import", byCli, name, cliFile, "--separator", "tab"});
        ASSERT_EQ(added.exitCode, 0) << added.err;
        // Every exported row is added again, so the reported count equals the table's row count in
        // the untouched original.
        const std::string count = test::TestDb(path).single("select count(*) from " + table);
        EXPECT_EQ(added.out, count + " rows added\n");
        importLikeTheEditor(byEditor, table, test::readFileBytes(cliFile), '\t');
        EXPECT_EQ(test::gameRowsOfFile(byCli), test::gameRowsOfFile(byEditor)) << table;
    }
    // The XML export of Evil is compared with the editor's in the same way.
    const ProcessResult xml = torvikDb({"export", path, "Evil", dir.path("evil.xml"), "--format", "xml"});
    ASSERT_EQ(xml.exitCode, 0) << xml.err;
    exportLikeTheEditor(path, "Evil", {exchange::ExportType::Xml, ' ', false}, dir.path("evil-editor.xml"));
    EXPECT_EQ(test::readFileBytes(dir.path("evil.xml")), test::readFileBytes(dir.path("evil-editor.xml")));
}

TEST_F(TorvikDb, ImportStopsAtARefusedRowKeepingTheRowsBefore)
{
    const QString path = dir.copyFixture("game-plain.db");
    const QString in = dir.path("bad.txt");
    // A title line, then a good row, then a row with x where TaoistPet needs a number, then one
    // more good row that is never reached.
    test::writeFileBytes(in, ";title\r\na;1;2\r\nb;x;2\r\nc;3;4\r\n");
    const ProcessResult run = torvikDb({"import", path, "TaoistPet", in});
    EXPECT_EQ(run.exitCode, 1);
    // Rows before the refusal are kept and counted; unlike a sheet import, a text import is not
    // all or nothing.
    EXPECT_EQ(run.out, "1 row added\n");
    EXPECT_EQ(run.err.rfind(QString::fromUtf8("第3行：").toStdString(), 0), 0u) << run.err;
    // TaoistPet held three rows in the fixture, so three plus the one added gives 4.
    EXPECT_EQ(test::TestDb(path).single("select count(*) from TaoistPet"), "4");
}

TEST_F(TorvikDb, ImportsAParadoxTableAndRefusesADamagedOne)
{
    const QString path = dir.copyFixture("game-plain.db");
    // Imports the Paradox fixture, which adds four rows.
    const ProcessResult run =
        torvikDb({"import", path, "StdItems", test::fixturePath("paradox/StdItems.DB"), "--paradox"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "4 rows added\n");
    const std::string before = test::readFileBytes(path);
    const QString damaged = dir.path("country.db");
    // Cut to its first 3000 bytes, the Paradox file cannot be read. The import is refused with the
    // can't-read message, and the target stays byte for byte unchanged.
    test::writeFileBytes(damaged, test::readFileBytes(test::fixturePath("paradox/country.db")).substr(0, 3000));
    const ProcessResult refused = torvikDb({"import", path, "StdItems", damaged, "--paradox"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(QString::fromUtf8("无法读取Q7数据库文件").toStdString()), std::string::npos);
    EXPECT_EQ(test::readFileBytes(path), before);
}
