// What torvik-db refuses, and that a refusal leaves every file as it was:
// exports the text layout cannot carry or the disk cannot take, imports
// that would lose data, and names that are no file or table of the file.

#include "tests/cli/TorvikDbProcess.h"
#include "tests/codec/CodecTestDb.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

using namespace torvik;
using test::ProcessResult;
using test::TestDb;
using test::torvikDb;

namespace {

// Copies the literal's bytes into a std::string, so message parts compare byte for byte with the
// captured stderr.
std::string utf8(const char *text)
{
    return std::string(text);
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Whether this machine lets a run have a mount of its own (unshare as root).
bool privateMountsWork()
{
    // Static, so the probe runs once per test process; exit code 0 from the shell means unshare
    // was allowed.
    static const bool works = test::shellWithTorvikDb("unshare --mount true").exitCode == 0;
    return works;
}

// The folder's file names, sorted: a refused export leaves no temporary file.
QStringList filesIn(const QString &folder)
{
    // QDir::Hidden is included so that a dot-named temporary file would also show up.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class TorvikDbRefuses : public ::testing::Test {
protected:
    test::ScratchDir dir;
    // An item table copy whose row 3 is given the name; answers its path.
    QString itemsNamed(const std::string &sqlName, const QString &as)
    {
        // Each call copies the fixture again, so every case starts from the unmodified item table.
        const QString path = dir.copyFixture("game-plain.db", as);
        TestDb db(path);
        // sqlName is spliced into the statement as an SQL expression, so cases can build tabs and
        // line breaks with char(); row 3 is why each case expects the line-3 marker in the
        // message.
        EXPECT_EQ(db.exec("update StdItems set Name = " + sqlName + " where rowid = 3"), SQLITE_OK);
        return path;
    }
};

} // namespace

TEST_F(TorvikDbRefuses, AnExportTheTextLayoutCannotCarryAndLeavesTheOldFile)
{
    struct Case {
        const char *what;
        std::string sqlName;
        QStringList options;
        std::vector<std::string> said; // parts of the message
    };
    const Case cases[] = {
        {"separator", "'Iron;7'", {}, {utf8("第3行"), "Name", utf8("分隔符“;”"), utf8("其它分隔符")}},
        {"tab separator", "'a' || char(9) || 'b'", {"--separator", "tab"}, {utf8("第3行"), "Name", "TAB"}},
        {"line feed", "'a' || char(10) || 'b'", {}, {utf8("第3行"), "Name", utf8("换行符")}},
        {"carriage return", "'a' || char(13)", {"--separator", ","}, {utf8("第3行"), "Name", utf8("换行符")}},
    };
    // The output has a folder of its own, so filesIn can prove that a refusal left nothing beside
    // items.txt.
    const QString folder = dir.path("out");
    QDir().mkpath(folder);
    const QString out = folder + "/items.txt";
    for (const Case &c : cases) {
        const QString path = itemsNamed(c.sqlName, "items.db");
        // The old content is rewritten before every case; after a refusal the file must still
        // match it byte for byte.
        test::writeFileBytes(out, "old export\r\n");
        // Options come after the positional arguments; with none given, the first case shows that
        // ';' is the separator that gets refused.
        const ProcessResult run = torvikDb(QStringList{"export", path, "StdItems", out} + c.options);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        for (const std::string &part : c.said)
            EXPECT_TRUE(contains(run.err, part)) << c.what << ": " << part << " in " << run.err;
        EXPECT_EQ(test::readFileBytes(out), "old export\r\n") << c.what;
        EXPECT_EQ(filesIn(folder), QStringList{"items.txt"}) << c.what;
    }

    // Another separator carries the value, and it imports back whole.
    const QString path = itemsNamed("'Iron;7'", "items.db");
    // The same 'Iron;7' value is accepted once ',' is the separator.
    ASSERT_EQ(torvikDb({"export", path, "StdItems", out, "--separator", ","}).exitCode, 0);
    const QString copy = dir.copyFixture("game-plain.db", "copy.db");
    // Emptying the copy means the import alone must bring the value back for the rowid 3 check.
    TestDb(copy).exec("delete from StdItems");
    const ProcessResult back = torvikDb({"import", copy, "StdItems", out, "--separator", ","});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(TestDb(copy).single("select Name from StdItems where rowid = 3"), "Iron;7");
}

TEST_F(TorvikDbRefuses, AnExportTheDiskCannotTakeAndLeavesTheOldFile)
{
    const QString path = dir.copyFixture("game-plain.db");
    {
        TestDb db(path);
        // Each insert-select doubles the table, so four passes multiply it by sixteen.
        for (int i = 0; i < 4; ++i) // 400 items: more than the small disks below hold
            ASSERT_EQ(db.exec("insert into StdItems select * from StdItems"), SQLITE_OK);
    }
    // Snapshot of the database: no export attempt below may change it.
    const std::string before = test::readFileBytes(path);
    const QString folder = dir.path("out");
    QDir().mkpath(folder);
    const QString old = dir.path("old.txt");
    test::writeFileBytes(old, "old export\r\n");
    const QString out = folder + "/items.txt";

    // A file-size limit: the write fails with a word instead of a signal.
    QFile::copy(old, out);
    // ulimit -f caps the size of any file the shell's child writes; exit code 1 and a message show
    // the program reported the failure rather than being killed.
    ProcessResult run = test::shellWithTorvikDb(
        QString("ulimit -f 8 && \"$TORVIK_DB\" export '%1' StdItems '%2'").arg(path, out));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.err, utf8("文件超过了系统允许的大小上限"))) << run.err;
    EXPECT_EQ(test::readFileBytes(out), "old export\r\n");
    EXPECT_EQ(filesIn(folder), QStringList{"items.txt"});

    // A folder where no temporary file can be made, though the old file
    // could be written: it is not written in place.
    ASSERT_EQ(test::shellWithTorvikDb("chattr +i '" + folder + "'").exitCode, 0) << "chattr (e2fsprogs) is needed";
    // The destructor clears the flag even when a later ASSERT or GTEST_SKIP ends the test early,
    // so the folder can be deleted afterwards.
    struct Mutable {
        QString folder;
        ~Mutable() { test::shellWithTorvikDb("chattr -i '" + folder + "'"); }
    } restored{folder};
    run = torvikDb({"export", path, "StdItems", out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.err, utf8("临时文件"))) << run.err;
    EXPECT_EQ(test::readFileBytes(out), "old export\r\n");
    EXPECT_EQ(filesIn(folder), QStringList{"items.txt"});
    EXPECT_EQ(test::readFileBytes(path), before);

    // A full disk: a small disk of the run's own, holding the old file.
    if (!privateMountsWork())
        GTEST_SKIP() << "no private mounts here for the full-disk case";
    const QString disk = dir.path("disk");
    QDir().mkpath(disk);
    // Inside a private mount namespace, a 32 KB tmpfs is mounted over the folder and given the old
    // file before the export runs; the export's exit status is kept, and the disk's entries are
    // listed to stderr only if the old file is still identical.
    run = test::shellWithTorvikDb(QString("unshare --mount sh -c '"
                                          "mount -t tmpfs -o size=32k tmpfs \"%1\" && cp \"%2\" \"%1/items.txt\" && "
                                          "\"$TORVIK_DB\" export \"%3\" StdItems \"%1/items.txt\"; rc=$?; "
                                          "cmp -s \"%2\" \"%1/items.txt\" && ls -A \"%1\" >&2; exit $rc'")
                                      .arg(disk, old, path));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.err, utf8("磁盘已满"))) << run.err;
    // The export's message comes before the listing, so an unchanged file shows up as items.txt on
    // a line of its own.
    EXPECT_TRUE(contains(run.err, "\nitems.txt\n")) << "the old file changed, or more files were left: " << run.err;
}

TEST_F(TorvikDbRefuses, AnImportThatWouldLoseDataKeepingTheRowsBefore)
{
    struct Case {
        const char *what;
        std::string badLine;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"odd hex", "b;ABC", {"Data", utf8("奇数")}},
        {"one hex digit", "b;A", {"Data", utf8("奇数")}},
        {"not GBK", "bad\x81;00", {"Name", "GBK"}},
        {"NUL", std::string("x\0y;00", 6), {"Name", "NUL"}},
    };
    for (const Case &c : cases) {
        const QString path = dir.path("t.db");
        // Removing the database gives every case a freshly created, empty T.
        QFile::remove(path);
        TestDb(path).exec("create table T (Name TEXT, Data BLOB)");
        const QString in = dir.path("in.txt");
        test::writeFileBytes(in, ";Name;Data\r\na;00\r\n" + c.badLine + "\r\nc;01\r\n");
        const ProcessResult run = torvikDb({"import", path, "T", in});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_EQ(run.out, "1 row added\n") << c.what;
        // rfind with position 0 tests that stderr starts with the line-3 marker.
        EXPECT_EQ(run.err.rfind(utf8("第3行："), 0), 0u) << c.what << ": " << run.err;
        for (const std::string &part : c.said)
            EXPECT_TRUE(contains(run.err, part)) << c.what << ": " << part << " in " << run.err;
        EXPECT_EQ(TestDb(path).rows("select Name, hex(Data) from T"), (test::Rows{{"a", "00"}})) << c.what;
    }
}

TEST_F(TorvikDbRefuses, ParadoxTablesThatWouldArriveEmptyBeforeAnythingIsWritten)
{
    const QString path = dir.copyFixture("game-plain.db");
    // Target table for the Paradox imports; the third case shows that fields are matched to
    // columns by name.
    TestDb(path).exec("create table Fish (Category TEXT, Notes MEMO, Graphic BLOB)");
    const std::string before = test::readFileBytes(path);
    const QString noMemoFile = dir.path("alone/biolife.db");
    QDir().mkpath(dir.path("alone"));
    // Copied without its .mb file, so the memo lookup fails at the first record.
    QFile::copy(test::fixturePath("paradox/biolife.db"), noMemoFile);
    const QString damagedMemoFile = dir.path("cut/biolife.db");
    QDir().mkpath(dir.path("cut"));
    QFile::copy(test::fixturePath("paradox/biolife.db"), damagedMemoFile);
    // The .mb is cut to its first 300000 bytes, so some record's memo points past the end.
    test::writeFileBytes(dir.path("cut/biolife.mb"),
                         test::readFileBytes(test::fixturePath("paradox/biolife.mb")).substr(0, 300000));
    struct Case {
        const char *what;
        QString file;
        QString table;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"memo file missing", noMemoFile, "Fish", {utf8("第1条记录"), utf8("备注文件")}},
        {"memo file cut short", damagedMemoFile, "Fish", {utf8("条记录"), utf8("已损坏")}},
        {"no field in common", test::fixturePath("paradox/country.db"), "Fish", {utf8("同名")}},
    };
    for (const Case &c : cases) {
        const ProcessResult run = torvikDb({"import", path, c.table, c.file, "--paradox"});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        for (const std::string &part : c.said)
            EXPECT_TRUE(contains(run.err, part)) << c.what << ": " << part << " in " << run.err;
        // Each refusal must come before any write, leaving the database byte-identical.
        EXPECT_EQ(test::readFileBytes(path), before) << c.what;
    }
}

TEST_F(TorvikDbRefuses, NamesThatAreNoFileOrTableOfTheFile)
{
    const QString path = dir.copyFixture("game-plain.db");
    const std::string before = test::readFileBytes(path);
    const QString folder = dir.path("folder");
    QDir().mkpath(folder);
    const QString in = dir.path("in.txt");
    test::writeFileBytes(in, "1;x\r\n");
    // A table name carrying SQL: the expected message quotes the whole string as a missing table,
    // and the unchanged database bytes show no statement in it ran.
    const QString injected = "StdItems;drop table Monster;--";
    struct Case {
        QStringList args;
        std::string said;
    };
    // The first three commands are given a folder as the database, the import and export rows a
    // folder as the text or Paradox file.
    const Case cases[] = {
        {{"check", folder}, " 是一个文件夹"},
        {{"sql", folder, "select 1"}, " 是一个文件夹"},
        {{"decrypt", folder, "--password", "1"}, " 是一个文件夹"},
        {{"export", path, "StdItems", folder}, "这是一个文件夹"},
        {{"import", path, "StdItems", folder}, "这是一个文件夹"},
        {{"import", path, "StdItems", folder, "--paradox"}, "这是一个文件夹"},
        {{"export", path, injected, dir.path("out.txt")}, "表 " + injected.toStdString() + " 不存在"},
        {{"import", path, injected, in}, "表 " + injected.toStdString() + " 不存在"},
        {{"import", path, "Nowhere", in}, "表 Nowhere 不存在"},
    };
    for (const Case &c : cases) {
        const ProcessResult run = torvikDb(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(contains(run.err, c.said)) << c.args.join(' ').toStdString() << ": " << run.err;
        EXPECT_EQ(test::readFileBytes(path), before) << c.args.join(' ').toStdString();
    }
    // The refused export to the injected table name must not create its output file.
    EXPECT_FALSE(QFile::exists(dir.path("out.txt")));
}

TEST_F(TorvikDbRefuses, ToDecryptAPlainFileAndSaysItIsNotEncrypted)
{
    const QString path = dir.copyFixture("game-plain.db");
    const std::string before = test::readFileBytes(path);
    // Decrypting an unencrypted file is not an error: exit code 0, a notice on stdout and an
    // unchanged file.
    const ProcessResult run = torvikDb({"decrypt", path, "--password", "123456"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(contains(run.out, utf8("没有加密"))) << run.out;
    EXPECT_EQ(test::readFileBytes(path), before);
}

TEST_F(TorvikDbRefuses, NothingWhenTheParadoxTableLiesOnAReadOnlyDisk)
{
    if (!privateMountsWork())
        GTEST_SKIP() << "no private mounts here for a read-only disk";
    const QString path = dir.copyFixture("game-plain.db");
    const QString disk = dir.path("cd");
    QDir().mkpath(disk);
    QFile::copy(test::fixturePath("paradox/StdItems.DB"), disk + "/StdItems.DB");
    // A read-only bind mount of the folder over itself, in a private namespace, makes the Paradox
    // table unwritable for this run only.
    const ProcessResult run = test::shellWithTorvikDb(
        QString("unshare --mount sh -c 'mount --bind -o ro \"%1\" \"%1\" && "
                "\"$TORVIK_DB\" import \"%2\" StdItems \"%1/StdItems.DB\" --paradox'")
            .arg(disk, path));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The import must succeed with exactly four rows even though nothing beside the Paradox file
    // can be written.
    EXPECT_EQ(run.out, "4 rows added\n");
}
