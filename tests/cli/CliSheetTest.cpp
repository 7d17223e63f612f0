// torvik-db's spreadsheet export and import, run as a process: the files it
// writes read by Python's own readers, the files Python writes imported.

#include "tests/cli/TorvikDbProcess.h"
#include "tests/codec/CodecTestDb.h"
#include "tests/support/FileImage.h"
#include "tests/support/TestSupport.h"
#include "text/Gbk.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace torvik;
using test::ProcessResult;
using test::torvikDb;

namespace {

// Runs the sheet helper script under python3 with the given arguments and returns its standard
// output. A run longer than 60 seconds, or a nonzero exit, is recorded as a failure that shows the
// script's stderr. The output read so far is still returned, so callers parse whatever came back.
QByteArray python(const QStringList &args)
{
    QProcess run;
    run.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(TORVIK_SHEET_SCRIPT)} + args);
    EXPECT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    return run.readAllStandardOutput();
}

// gtest builds the fixture anew for each test, so each test gets a fresh ScratchDir for its
// fixture copies and written sheets.
class TorvikDbSheets : public ::testing::Test {
protected:
    test::ScratchDir dir;
};

} // namespace

TEST_F(TorvikDbSheets, ExportsAWorkbookAndCsvThatPythonReads)
{
    const QString path = dir.copyFixture("game-plain.db");
    const QString xlsx = dir.path("monster.xlsx");
    // A successful xlsx export prints nothing. The workbook is then read back by Python rather
    // than by torvik-db, so it has to stand on its own for another reader.
    const ProcessResult run = torvikDb({"export", path, "Monster", xlsx, "--format", "xlsx"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // The reader returns JSON with the sheet title and its rows. Each row is an array of cells,
    // and each cell is a pair: the first element names the value's type and the second holds the
    // value, as the indexing below relies on.
    const QJsonObject sheet = QJsonDocument::fromJson(python({"read-xlsx", xlsx})).object();
    EXPECT_EQ(sheet["title"].toString(), "Monster");
    const QJsonArray rows = sheet["rows"].toArray();
    ASSERT_EQ(rows.size(), 7); // the header and six monsters
    EXPECT_EQ(rows[0].toArray()[0].toArray()[1].toString(), "Name");
    // Column 34 of the header is checked by name too, which pins Monster's column order well past
    // the first column.
    EXPECT_EQ(rows[0].toArray()[33].toArray()[1].toString(), "yyzg_lv");
    // The first monster's name, decoded from its GBK bytes; its race a number.
    const std::string name = test::TestDb(path).single("select hex(Name) from Monster where rowid = 1");
    // The database keeps the name as GBK bytes. Re-encoding the cell's Unicode text to GBK must
    // give back exactly those bytes, which the hex round trip through SQL supplies.
    EXPECT_EQ(text::toGbk(rows[1].toArray()[0].toArray()[1].toString()),
              QByteArray::fromHex(QByteArray::fromStdString(name)).toStdString());
    EXPECT_EQ(rows[1].toArray()[1].toArray()[0].toString(), "int");

    const QString csv = dir.path("monster.csv");
    const ProcessResult csvRun =
        torvikDb({"export", path, "Monster", csv, "--format", "csv", "--separator", "tab", "--encoding", "gbk"});
    ASSERT_EQ(csvRun.exitCode, 0) << csvRun.err;
    const QJsonArray records = QJsonDocument::fromJson(python({"read-csv", csv, "gbk", "\t"})).array();
    // Seven records again: the header line plus the six monsters.
    ASSERT_EQ(records.size(), 7);
    EXPECT_EQ(records[1].toArray()[0].toString(), rows[1].toArray()[0].toArray()[1].toString());
}

TEST_F(TorvikDbSheets, ImportsByExtensionOrFormatAndNamesIgnoredColumns)
{
    const QString path = dir.path("t.db");
    // The target has four columns. The expected note shows that the sheet also carries a Colour
    // column, which is reported as ignored rather than refused.
    test::execOnFile(path, "create table T (Idx INTEGER, Name CHAR(14), Price INTEGER, Note TEXT)");
    const QString ods = dir.path("items.ods");
    python({"make-ods", ods});
    // No --format is given, so the .ods extension alone chooses the reader.
    const ProcessResult run = torvikDb({"import", path, "T", ods});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The row count goes to standard output, followed by a note line naming the dropped column.
    EXPECT_EQ(QString::fromStdString(run.out), QString::fromUtf8("2 rows added\nnote: 表中没有这些列，已忽略：Colour\n"));

    // A CSV file by another name, in GBK, read as --format and --encoding say.
    const QString gbk = dir.path("items.txt");
    python({"make-csv", gbk, "gbk"});
    const ProcessResult csv = torvikDb({"import", path, "T", gbk, "--format", "csv", "--encoding", "gbk"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    // Price must land with integer storage class, not as text, so CSV cells are typed by the
    // target column.
    EXPECT_EQ(test::TestDb(path).single("select count(*) from T where Price = 100 and typeof(Price) = 'integer'"), "2");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. Matching it shows the
    // value was parsed as an integer and never passed through floating point.
    EXPECT_EQ(test::TestDb(path).single("select count(*) from T where Idx = 9007199254740993"), "2");

    // The same bytes read as UTF-8 are refused, naming where, and change nothing.
    const std::string before = test::readFileBytes(path);
    // The same GBK file with no --encoding is read as UTF-8, the default, and must fail.
    const ProcessResult refused = torvikDb({"import", path, "T", gbk, "--format", "csv"});
    EXPECT_EQ(refused.exitCode, 1);
    // The error must be the invalid-UTF-8 message, not mis-decoded rows. Standard output stays
    // empty because no row was added.
    EXPECT_NE(refused.err.find(QString::fromUtf8("不是有效的UTF-8文本").toStdString()), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(test::readFileBytes(path), before);
}

TEST_F(TorvikDbSheets, ARefusedSheetNamesItsRowAndColumnAndChangesNothing)
{
    const QString path = dir.copyFixture("game-plain.db");
    const QString csv = dir.path("pets.csv");
    test::writeFileBytes(csv, "\xEF\xBB\xBFname,level\r\n狗,1\r\n猫,high\r\n");
    const std::string before = test::readFileBytes(path);
    const ProcessResult run = torvikDb({"import", path, "TaoistPet", csv});
    EXPECT_EQ(run.exitCode, 1);
    // The message names the line, the field as the table spells it, its spreadsheet column letter
    // B, and the offending text.
    EXPECT_NE(run.err.find(QString::fromUtf8("第3行，字段“Level”（B列）：“high”不是数字").toStdString()),
              std::string::npos)
        << run.err;
    // Even the valid first row is not kept, so a sheet import is all or nothing.
    EXPECT_EQ(test::readFileBytes(path), before);
}

TEST_F(TorvikDbSheets, HelpAndManualPageDescribeTheFormats)
{
    // Both commands' help must mention the sheet formats and the encoding option.
    for (const char *command : {"export", "import"}) {
        const ProcessResult help = torvikDb({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        for (const char *word : {"xlsx", "csv", "--encoding", ".ods"}) {
            // Only .ods contains a dot, and export's help need not list it, because ods is an
            // import format only.
            if (std::string(command) == "export" && std::string(word).find('.') != std::string::npos)
                continue;
            EXPECT_NE(help.out.find(word), std::string::npos) << command << " " << word;
        }
    }
    const std::string manual = test::readFileBytes(QStringLiteral(TORVIK_MANUAL_PAGE));
    // The manual page is roff source, where hyphens in options are written as backslash-hyphen, so
    // the search words carry that escaping.
    for (const char *word : {"xlsx", "\\-\\-encoding", "\\-\\-sheet", "ods"})
        EXPECT_NE(manual.find(word), std::string::npos) << word;
}
