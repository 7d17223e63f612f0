// Spreadsheet export and import over real files: what the exporter writes
// is read by independent readers (openpyxl, Python's csv), what other
// programs write (openpyxl, odfpy, Python's csv) is imported, and every
// table goes out and back unchanged.

#include "dataset/WriteHistory.h"
#include "exchange/CsvReader.h"
#include "exchange/ExportLayout.h"
#include "tests/exchange/SheetTestSupport.h"
#include "tests/support/FileImage.h"
#include "tests/support/TestSupport.h"
#include "text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

using namespace torvik;
using namespace torvik::exchange;
using test::failureOf;

namespace {

// Each of these tables is copied from the game-plain.db fixture, then exported and imported back
// in every format.
const std::vector<std::string> kGameTables{"StdItems", "Monster", "Magic", "Evil", "TaoistPet"};

// One export format: the sheet format, the CSV separator and encoding, and the file's suffix; the
// xlsx case leaves the CSV options at their defaults.
struct SheetCase {
    const char *name;
    SheetFormat format;
    CsvOptions csv;
    const char *suffix;
};

const SheetCase kSheetCases[] = {
    {"xlsx", SheetFormat::Xlsx, {}, ".xlsx"},
    {"csv_utf8_comma", SheetFormat::Csv, {',', CsvEncoding::Utf8}, ".csv"},
    {"csv_gbk_semicolon", SheetFormat::Csv, {';', CsvEncoding::Gbk}, ".csv"},
    // "|" and "@" are GBK trail bytes: fields holding them are quoted.
    {"csv_gbk_bar", SheetFormat::Csv, {'|', CsvEncoding::Gbk}, ".csv"},
};

// Values a spreadsheet must carry exactly: integers past 2^53, reals that
// need 17 digits, GBK texts with separators, quotes and line breaks, blobs.
constexpr const char *kExactValues =
    "create table V (I INTEGER, R REAL, T TEXT, B BLOB);"
    "insert into V values (9007199254740993, 0.30000000000000004, 'a,b;c|d\"e\"' || char(13,10) || 'f', x'00ABFF');"
    "insert into V values (-9223372036854775808, 1.5, '', NULL);"
    "insert into V values (42, 1e300, NULL, x'');"
    "insert into V values (NULL, -2.5e-310, ' lead _x0041_ trail ', x'7C40');";

// Each test gets its own ScratchDir, made along with the fixture.
class SheetExchange : public ::testing::TestWithParam<SheetCase> {
protected:
    // Builds V from kExactValues and adds a fifth row, 7, whose text holds GBK bytes.
    QString databaseWithExactValues()
    {
        const QString path = dir.path("v.db");
        test::execOnFile(path, kExactValues);
        // A GBK text, as the game's files hold their names.
        const std::string gbk = text::toGbk(QStringLiteral("屠龙刀,“传说”|@\n第二行"));
        std::string hex;
        for (const unsigned char c : gbk)
            hex += "0123456789ABCDEF"[c >> 4], hex += "0123456789ABCDEF"[c & 15];
        // Inserted as a hex blob cast to text, so the stored text holds the GBK bytes as they are
        // rather than a UTF-8 literal's bytes.
        test::execOnFile(path, "insert into V values (7, 0.1, cast(x'" + hex + "' as text), NULL)");
        return path;
    }
    test::ScratchDir dir;
};

} // namespace

TEST_P(SheetExchange, EveryGameTableComesBackWithTheSameRows)
{
    const SheetCase &c = GetParam();
    for (const std::string &table : kGameTables) {
        SCOPED_TRACE(table);
        const QString db = dir.copyFixture("game-plain.db", QString::fromStdString(table) + ".db");
        const QString file = dir.path(QString::fromStdString(table) + c.suffix);
        const std::vector<std::string> before = test::sortedRows(db, table);
        // out.rows must equal the rows before; empty notes mean the exporter found nothing to
        // report in these tables.
        const SheetExportResult out = test::exportTo(db, table, c.format, file, c.csv);
        EXPECT_EQ(out.rows, int64_t(before.size()));
        EXPECT_TRUE(out.notes.isEmpty()) << out.notes.join('\n').toStdString();
        // Emptied first, so rowsAdded counts only the file's rows and no leftover row can make the
        // sorted rows match.
        test::execOnFile(db, "delete from " + table);
        const SheetImportResult in = test::importFrom(db, table, file, c.csv);
        EXPECT_EQ(in.rowsAdded, int64_t(before.size()));
        EXPECT_EQ(test::sortedRows(db, table), before);
    }
}

TEST_P(SheetExchange, ExactNumbersTextsAndBlobsComeBackUnderADecimalCommaLocale)
{
    const SheetCase &c = GetParam();
    const QString db = databaseWithExactValues();
    const std::vector<std::string> before = test::sortedRows(db, "V");
    const QString file = dir.path(QStringLiteral("v") + c.suffix);
    // The user's locale writes a decimal comma; no file may.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    const SheetExportResult out = test::exportTo(db, "V", c.format, file, c.csv);
    // Restored right after the export, so only the export runs under the comma locale; the import
    // reads under the previous one.
    std::setlocale(LC_ALL, previous.c_str());
    // Five rows: the four of kExactValues and the GBK row.
    EXPECT_EQ(out.rows, 5);
    test::execOnFile(db, "delete from V");
    test::importFrom(db, "V", file, c.csv);
    EXPECT_EQ(test::sortedRows(db, "V"), before);
}

INSTANTIATE_TEST_SUITE_P(Formats, SheetExchange, ::testing::ValuesIn(kSheetCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SheetFiles, OpenpyxlReadsNumberCellsTextCellsEmptyCellsAndTheHeader)
{
    test::ScratchDir dir;
    const QString db = dir.path("v.db");
    test::execOnFile(db, kExactValues);
    const QString file = dir.path("v.xlsx");
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    const SheetExportResult out = test::exportTo(db, "V", SheetFormat::Xlsx, file);
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(out.notes.size(), 1); // the numbers written as text
    EXPECT_TRUE(out.notes[0].contains(QStringLiteral("写成了文本单元格"))) << out.notes[0].toStdString();

    // The helper script's "read-xlsx" command gives the sheet's title and its rows, each cell as a
    // [type, value] pair.
    const QJsonObject sheet = test::sheetScriptJson({"read-xlsx", file}).object();
    EXPECT_EQ(sheet["title"].toString(), "V");
    const QJsonArray rows = sheet["rows"].toArray();
    ASSERT_EQ(rows.size(), 5);
    // A cell as "type:value"; a non-string value is printed as an integer, so an empty cell, whose
    // value is null, reads "none:0".
    const auto cell = [&](int row, int column) {
        const QJsonArray pair = rows[row].toArray()[column].toArray();
        return pair[0].toString() + ":" + (pair[1].isString() ? pair[1].toString() : QString::number(pair[1].toInteger()));
    };
    // Row 0 is the header: the column names as text cells.
    EXPECT_EQ(cell(0, 0), "str:I");
    EXPECT_EQ(cell(0, 3), "str:B");
    // Past 2^53: the exact digits as text; a double would have lost the 3.
    EXPECT_EQ(cell(1, 0), "str:9007199254740993");
    // 17 digits as text; the 16 the library prints would read back as 0.3.
    EXPECT_EQ(cell(1, 1), "str:0.30000000000000004");
    EXPECT_EQ(cell(1, 2), "str:a,b;c|d\"e\"\r\nf");
    EXPECT_EQ(cell(1, 3), "str:00ABFF");
    // 1.5, 42 and 1e300 stay number cells; only the values the comments above name go out as text.
    EXPECT_EQ(cell(2, 1), "float:1.5");
    // The empty text and the NULL blob of the second data row both come out as empty cells, and so
    // does the NULL integer of the fourth.
    EXPECT_EQ(cell(2, 2), "none:0");
    EXPECT_EQ(cell(2, 3), "none:0");
    EXPECT_EQ(cell(3, 0), "int:42");
    EXPECT_EQ(cell(3, 1), "float:1e+300");
    EXPECT_EQ(cell(4, 0), "none:0");
    // A literal escape stays literal for a spreadsheet program too.
    EXPECT_EQ(cell(4, 2), "str: lead _x0041_ trail ");
}

TEST(SheetFiles, PythonsCsvModuleReadsQuotedSeparatorsQuotesAndLineBreaks)
{
    test::ScratchDir dir;
    const QString db = dir.path("v.db");
    test::execOnFile(db, kExactValues);
    // Three separators across both encodings: comma and tab with UTF-8, semicolon with GBK.
    for (const CsvOptions options : {CsvOptions{',', CsvEncoding::Utf8}, CsvOptions{';', CsvEncoding::Gbk},
                                     CsvOptions{'\t', CsvEncoding::Utf8}}) {
        const QString file = dir.path("v.csv");
        test::exportTo(db, "V", SheetFormat::Csv, file, options);
        const std::string bytes = test::readFileBytes(file);
        // The UTF-8 files start with a byte order mark and the GBK file does not.
        EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0, options.encoding == CsvEncoding::Utf8);
        const QJsonArray records =
            test::sheetScriptJson({"read-csv", file, options.encoding == CsvEncoding::Utf8 ? "utf-8" : "gbk",
                                   QString(QLatin1Char(options.separator))})
                .array();
        // A header and four rows; the third data row is not checked field by field.
        ASSERT_EQ(records.size(), 5);
        EXPECT_EQ(records[0].toArray().toVariantList(), (QVariantList{"I", "R", "T", "B"}));
        EXPECT_EQ(records[1].toArray().toVariantList(),
                  (QVariantList{"9007199254740993", "0.30000000000000004", "a,b;c|d\"e\"\r\nf", "00ABFF"}));
        // NULL and an empty text both become empty fields, and the blob column goes out as hex
        // digits.
        EXPECT_EQ(records[2].toArray().toVariantList(), (QVariantList{"-9223372036854775808", "1.5", "", ""}));
        EXPECT_EQ(records[4].toArray().toVariantList(), (QVariantList{"", "-2.5e-310", " lead _x0041_ trail ", "7C40"}));
    }
}

namespace {

struct ForeignCase {
    const char *name;
    QStringList make; // the script's command, the file's name appended
    const char *file;
    CsvOptions csv;
};

// Both CSV cases come from the same make-csv command; the encoding is appended as its last
// argument.
const ForeignCase kForeignCases[] = {
    {"openpyxl", {"make-xlsx"}, "items.xlsx", {}},
    {"odfpy", {"make-ods"}, "items.ods", {}},
    {"csv_utf8_bom", {"make-csv"}, "items.csv", {',', CsvEncoding::Utf8}},
    {"csv_gbk", {"make-csv"}, "items.csv", {',', CsvEncoding::Gbk}},
};

class ForeignSheet : public ::testing::TestWithParam<ForeignCase> {};

} // namespace

TEST_P(ForeignSheet, ImportsByHeaderNameInOneUndoableStep)
{
    const ForeignCase &c = GetParam();
    test::ScratchDir dir;
    const QString db = dir.path("t.db");
    // Price and Kept have defaults; both expected rows hold Kept's default 3, so the made files
    // give no Kept values, while Price comes from the file.
    test::execOnFile(db, "create table T (Idx INTEGER, Name CHAR(14), Price INTEGER DEFAULT 5, Note TEXT, Kept INTEGER DEFAULT 3)");
    const QString file = dir.path(c.file);
    QStringList make = c.make;
    make << file;
    if (make[0] == "make-csv")
        make << (c.csv.encoding == CsvEncoding::Utf8 ? "utf-8" : "gbk");
    test::sheetScript(make);

    test::EditorConnection connection(db);
    // The format found by sheetFormatOfFile is dereferenced, so the test expects every made file's
    // format to be recognized.
    const std::unique_ptr<SheetReader> reader = openSheet(file, *sheetFormatOfFile(file), c.csv);
    NoProgress quiet;
    const SheetImportResult result = importSheet(connection.db, "T", *reader, quiet);
    EXPECT_EQ(result.rowsAdded, 2);
    // One note, naming Colour, a header the table has no field for.
    ASSERT_EQ(result.notes.size(), 1);
    EXPECT_TRUE(result.notes[0].contains("Colour")) << result.notes[0].toStdString();

    // quote() gives a text's stored bytes between quotes: GBK here.
    const auto gbk = [](const QString &text) { return "text '" + text::toGbk(text) + "'"; };
    std::vector<std::vector<std::string>> rows;
    // tableImage pairs each rowid with its values; the rowids are dropped and the rows kept in the
    // order it gives them.
    for (const auto &[rowid, values] : test::tableImage(db, "T"))
        rows.push_back(values);
    // The second row's Idx is past 2^53 and arrives exact, and its Note arrives as NULL.
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"integer 1", gbk(QStringLiteral("屠龙刀")), "integer 100", gbk(QStringLiteral("第一行\n第二行")),
                         "integer 3"},
                        {"integer 9007199254740993", gbk(QStringLiteral("木剑,\"旧\"")), "integer 7", "null NULL",
                         "integer 3"}}));

    dataset::TWriteHistory &history = *connection.db.WriteHistory();
    // The whole import is one step in the write history, and one undo empties the table again.
    EXPECT_EQ(history.undoCount(), 1u);
    history.undo();
    EXPECT_TRUE(test::tableImage(db, "T").empty());
}

INSTANTIATE_TEST_SUITE_P(Programs, ForeignSheet, ::testing::ValuesIn(kForeignCases),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

// An .xlsx package made by hand: the parts' texts by member name.
QString handMadeWorkbook(const test::ScratchDir &dir, const QString &name, const QJsonObject &members)
{
    // The parts' texts are written as a JSON spec, and the helper script's "zip" command packs
    // them into the file named name.
    const QString spec = dir.path(name + ".json");
    test::writeFileBytes(spec, QJsonDocument(members).toJson().toStdString());
    const QString file = dir.path(name);
    test::sheetScript({"zip", file, spec});
    return file;
}

const char *const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char *const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The first sheet's target comes from the caller, relative or absolute; the second sheet's target
// always goes through a ".." segment.
QJsonObject workbookParts(const QString &sheetTarget, const QString &sheet2, const QString &strings)
{
    const QString rels = QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                        "<Relationship Id=\"rId1\" Type=\"%1/worksheet\" Target=\"%2\"/>"
                                        "<Relationship Id=\"rId2\" Type=\"%1/worksheet\" Target=\"worksheets/../worksheets/two.xml\"/>"
                                        "<Relationship Id=\"rId3\" Type=\"%1/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                                        "</Relationships>")
                             .arg(kRel, sheetTarget);
    // Sheet one's header has B1 before A1, its A2 holds a formula with a cached 2, it has no row
    // 3, and row 4's cells carry no references: a boolean and a formula's text. The import below
    // turns this into the rows (1, 公式) and (2, 屠龙刀 ).
    return QJsonObject{
        {"_rels/.rels", QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                       "<Relationship Id=\"r\" Type=\"%1/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                       "</Relationships>")
                            .arg(kRel)},
        {"xl/workbook.xml", QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets>"
                                           "<sheet name=\"一\" sheetId=\"1\" r:id=\"rId1\"/>"
                                           "<sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>")
                                .arg(kMain, kRel)},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/worksheets/one.xml", QStringLiteral("<worksheet xmlns=\"%1\"><sheetData>"
                                                 "<row r=\"1\"><c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"A1\" t=\"inlineStr\"><is><t>idx</t></is></c></row>"
                                                 "<row r=\"2\"><c r=\"A2\"><f>1+1</f><v>2</v></c><c r=\"B2\" t=\"s\"><v>1</v></c></row>"
                                                 "<row r=\"4\"><c t=\"b\"><v>1</v></c><c t=\"str\"><v>公式</v></c></row>"
                                                 "</sheetData></worksheet>")
                                      .arg(kMain)},
        {"xl/worksheets/two.xml", sheet2},
        {"xl/sharedStrings.xml", strings},
    };
}

// In the second item the runs are joined, the phonetic run is left out and the preserved trailing
// space kept, so the import reads "屠龙刀 ".
const QString kStrings = QStringLiteral(
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<si><t>NAME</t></si>"
    "<si><r><t>屠龙</t></r><r><rPr/><t xml:space=\"preserve\">刀 </t></r><rPh><t>とりゅう</t></rPh></si>"
    "</sst>");

} // namespace

TEST(SheetFiles, WorkbookPartsAreFoundThroughRelativeAndAbsoluteTargets)
{
    test::ScratchDir dir;
    const QString two = QStringLiteral("<worksheet xmlns=\"%1\"><sheetData><row><c t=\"inlineStr\"><is><t>Idx</t></is></c></row>"
                                       "<row><c><v>5</v></c></row></sheetData></worksheet>")
                            .arg(kMain);
    // Once with a target relative to the workbook part and once with one from the package root.
    for (const QString &target : {QStringLiteral("worksheets/one.xml"), QStringLiteral("/xl/worksheets/one.xml")}) {
        SCOPED_TRACE(target.toStdString());
        const QString file = handMadeWorkbook(dir, "hand.xlsx", workbookParts(target, two, kStrings));
        const QString db = dir.path("t.db");
        // Removed on each pass, so the second target starts from an empty table.
        QFile::remove(db);
        test::execOnFile(db, "create table T (Idx INTEGER, Name TEXT)");
        test::importFrom(db, "T", file);
        // The lowercase header "idx" and shared string 0 match Idx and Name, and the missing row 3
        // adds nothing.
        EXPECT_EQ(test::sortedRows(db, "T"),
                  (std::vector<std::string>{"integer 1 | text '" + text::toGbk(QStringLiteral("公式")) + "' | ",
                                            "integer 2 | text '" + text::toGbk(QStringLiteral("屠龙刀 ")) + "' | "}));

        test::EditorConnection c(db);
        // Asked for "two", the reader opens the sheet named "Two" and reports its stored name.
        const std::unique_ptr<SheetReader> reader = openSheet(file, SheetFormat::Xlsx, {}, QStringLiteral("two"));
        EXPECT_EQ(reader->sheetName(), "Two");
        NoProgress quiet;
        EXPECT_EQ(importSheet(c.db, "T", *reader, quiet).rowsAdded, 1);
        // An unknown sheet's message lists the sheets the workbook has.
        EXPECT_TRUE(failureOf([&] { openSheet(file, SheetFormat::Xlsx, {}, QStringLiteral("三")); })
                        .contains(QStringLiteral("没有名为“三”的工作表（有：一、Two）")));
    }
}

namespace {

// A CSV the import must refuse, with two parts of the message it must give: where names the line
// and column, why gives the reason.
struct Refusal {
    const char *name;
    std::string_view csv; // UTF-8
    const char *where;
    const char *why;
};

const Refusal kRefusals[] = {
    {"text_in_a_number_column", "Name,Price\nA,1\nB,abc\n", "第3行，字段“Price”（B列）", "“abc”不是数字"},
    {"character_gbk_cannot_hold", "Price,Name\n1,A\n2,B\n3,C😀\n", "第4行，字段“Name”（B列）", "无法用GBK表示"},
    {"hex_for_a_blob_column", "Data\n00FF\n0G\n", "第3行，字段“Data”（A列）", "十六进制"},
    {"a_nul_character", std::string_view("Name\nA\x01\nB\0C\n", 12), "第3行，字段“Name”", "NUL"},
    {"no_column_of_the_table", "Colour,Size\nred,1\n", "标题行", "没有一列的标题与表的字段同名"},
    {"a_column_twice", "Name,name\nA,B\n", "第1行", "A列和B列都是字段“name”"},
    {"an_unended_quote", "Name\n\"A\n", "第2行", "引号没有结束"},
    {"an_empty_file", "", "标题行", "工作表是空的"},
};

class RefusedSheet : public ::testing::TestWithParam<Refusal> {};

} // namespace

TEST_P(RefusedSheet, NamesTheRowAndColumnAndLeavesTheFileByteForByte)
{
    const Refusal &c = GetParam();
    test::ScratchDir dir;
    const QString db = dir.path("t.db");
    // One row is already there, so a refused import must leave existing rows alone too.
    test::execOnFile(db, "create table T (Name CHAR(14), Price INTEGER, Data BLOB); insert into T values ('x', 1, x'01')");
    const QString file = dir.path("r.csv");
    test::writeFileBytes(file, std::string(c.csv));
    const std::string before = test::readFileBytes(db);
    const QString message = failureOf([&] { test::importFrom(db, "T", file); });
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.where))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.why))) << message.toStdString();
    // The database file is compared byte for byte, not row by row.
    EXPECT_EQ(test::readFileBytes(db), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSheet, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

std::string deepCell(int depth)
{
    // A sheet whose header is Idx and whose only data cell holds "1" inside depth nested r
    // elements.
    std::string xml = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                      "<row><c t=\"inlineStr\"><is><t>Idx</t></is></c></row><row><c t=\"inlineStr\"><is>";
    for (int i = 0; i < depth; ++i)
        xml += "<r>";
    xml += "<t>1</t>";
    for (int i = 0; i < depth; ++i)
        xml += "</r>";
    return xml + "</is></c></row></sheetData></worksheet>";
}

} // namespace

TEST(SheetFiles, HostileFilesEndInAMessageAndChangeNothing)
{
    test::ScratchDir dir;
    const QString db = dir.path("t.db");
    test::execOnFile(db, "create table T (Idx INTEGER, Name TEXT, Data BLOB)");
    const QString good = dir.path("good.xlsx");
    test::sheetScript({"make-xlsx", good});
    const std::string workbook = test::readFileBytes(good);
    const std::string before = test::readFileBytes(db);

    // The sizes just past kSheetMaxCellChars and kSheetMaxColumns probe the limits;
    // kSheetMaxColumns + 1 commas make kSheetMaxColumns + 2 columns.
    std::vector<std::pair<QString, std::string>> files{
        {"not-a-zip.xlsx", "PK\x03\x04 not really a zip"},
        {"empty.xlsx", ""},
        {"truncated.xlsx", workbook.substr(0, workbook.size() / 2)},
        {"no-central-directory.xlsx", workbook.substr(0, workbook.size() - 30)},
        {"text.ods", "<office:document-content/>"},
        {"huge-cell.csv", "Name\n" + std::string(size_t(kSheetMaxCellChars) + 10, 'x') + "\n"},
        {"huge-quoted-cell.csv", "Name\n\"" + std::string(size_t(kSheetMaxCellChars) + 10, 'x') + "\"\n"},
        {"too-many-columns.csv", "Name" + std::string(size_t(kSheetMaxColumns) + 1, ',') + "\n"},
    };
    // Damage inside the deflated parts: a byte changed every few hundred.
    std::string damaged = workbook;
    // Starts at byte 200 and stops 200 bytes before the end, so the workbook's first and last 200
    // bytes keep their values.
    for (size_t i = 200; i < damaged.size() - 200; i += 301)
        damaged[i] = char(damaged[i] ^ 0x5A);
    files.emplace_back("damaged.xlsx", damaged);
    // Every byte, in either encoding.
    std::string everyByte = "Name,Data\n";
    // All 256 byte values, NUL and the line feed among them, follow the header.
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    files.emplace_back("every-byte.csv", everyByte + "\n");

    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        test::writeFileBytes(dir.path(name), bytes);
        // Every file is tried under both encodings, and every attempt must end in a message and
        // leave the database file's bytes as they were.
        for (const CsvEncoding encoding : {CsvEncoding::Utf8, CsvEncoding::Gbk}) {
            const QString message = failureOf([&] { test::importFrom(db, "T", dir.path(name), {',', encoding}); });
            EXPECT_FALSE(message.isEmpty());
            EXPECT_EQ(test::readFileBytes(db), before);
        }
    }

    // Nesting deeper than any parser's stack would take, and a cell of
    // every XML character: read as a stream, they end in a row or a message.
    for (const int depth : {10, 200000}) {
        const QString file = handMadeWorkbook(
            dir, QStringLiteral("deep%1.xlsx").arg(depth),
            workbookParts("worksheets/one.xml", QString::fromStdString(deepCell(depth)), kStrings));
        test::EditorConnection c(db);
        // Sheet "Two" is the one holding the deep cell.
        const std::unique_ptr<SheetReader> reader = openSheet(file, SheetFormat::Xlsx, {}, QStringLiteral("Two"));
        NoProgress quiet;
        EXPECT_EQ(importSheet(c.db, "T", *reader, quiet).rowsAdded, 1);
        // Emptied after each depth, so rowsAdded is checked against an empty table.
        test::execOnFile(db, "delete from T");
    }
}

TEST(SheetFiles, AWorkbookLongerThanASheetIsRefusedBeforeAnythingIsWritten)
{
    test::ScratchDir dir;
    const QString db = dir.path("t.db");
    // A recursive CTE fills T with 1048576 rows, numbered from 1.
    test::execOnFile(db, "create table T (Idx INTEGER);"
                         "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1048576)"
                         "insert into T select i from n");
    const QString file = dir.path("t.xlsx");
    // With the header that makes 1048577 lines, one more than the 1048576 the message names, and
    // the xlsx export is refused.
    const QString message = failureOf([&] { test::exportTo(db, "T", SheetFormat::Xlsx, file); });
    EXPECT_TRUE(message.contains(QStringLiteral("1048576行"))) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    // Only the database is left in the directory: no target and no temporary file.
    EXPECT_EQ(QDir(dir.path("")).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary file left
    // CSV has no such limit.
    EXPECT_EQ(test::exportTo(db, "T", SheetFormat::Csv, file).rows, 1048576);
}

TEST(SheetFiles, AnExistingTargetStaysWhenTheExportFails)
{
    test::ScratchDir dir;
    const QString db = dir.path("t.db");
    // printf('%.*c', 40000, 'x') builds a 40000-character text, past the 32767 the message names.
    test::execOnFile(db, "create table T (Name TEXT); insert into T values ('a'), (printf('%.*c', 40000, 'x'))");
    const QString file = dir.path("t.xlsx");
    test::writeFileBytes(file, "old");
    const QString message = failureOf([&] { test::exportTo(db, "T", SheetFormat::Xlsx, file); });
    EXPECT_TRUE(message.contains(QStringLiteral("第3行字段“Name”"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("32767"))) << message.toStdString();
    // The target keeps its old bytes, and the directory holds just it and the database.
    EXPECT_EQ(test::readFileBytes(file), "old");
    EXPECT_EQ(QDir(dir.path("")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(SheetFiles, AValueItsColumnTypeDoesNotTakeIsNamedAndRefusedBack)
{
    test::ScratchDir dir;
    const QString db = dir.path("t.db");
    test::execOnFile(db, "create table T (Idx INTEGER, Name TEXT);"
                         "insert into T values (1, 'a'), ('kept as text', 'b'), (3, x'01')");
    for (const SheetCase &c : kSheetCases) {
        const QString file = dir.path(QStringLiteral("t") + c.suffix);
        const SheetExportResult out = test::exportTo(db, "T", c.format, file, c.csv);
        // One note per field holding a value of another type, Idx first.
        ASSERT_EQ(out.notes.size(), 2);
        EXPECT_TRUE(out.notes[0].contains(QStringLiteral("字段“Idx”（INTEGER）有1个值"))) << out.notes[0].toStdString();
        EXPECT_TRUE(out.notes[0].contains(QStringLiteral("第3行")));
        EXPECT_TRUE(out.notes[1].contains(QStringLiteral("字段“Name”（TEXT）有1个值"))) << out.notes[1].toStdString();
        // Imported back, the text in the INTEGER column is refused at the line and column it was
        // exported to.
        EXPECT_TRUE(failureOf([&] { test::importFrom(db, "T", file, c.csv); })
                        .contains(QStringLiteral("第3行，字段“Idx”（A列）：“kept as text”不是数字")));
    }
}

namespace {

// Counts step() calls down and asks to stop once it has seen the given number of them; the other
// callbacks do nothing.
class StopAfter : public ExchangeProgress {
public:
    explicit StopAfter(int steps) : left_(steps) {}
    void start() override {}
    void setTotal(int) override {}
    void step() override { --left_; }
    void finish() override {}
    // With steps = 1 this is true right after the first step.
    bool stopRequested() const override { return left_ <= 0; }

private:
    int left_;
};

} // namespace

TEST(SheetFiles, CharactersSplitBetweenThePiecesOfALargeCsvFileReadWhole)
{
    test::ScratchDir dir;
    const QString db = dir.path("t.db");
    test::execOnFile(db, "create table T (Name TEXT)");
    // 3-byte characters from byte 9 on: the file is read in pieces of 64 KiB,
    // and one character straddles the end of the first piece (and of later ones).
    const QString name = QString(40000, QChar(u'甲'));
    for (const CsvEncoding encoding : {CsvEncoding::Utf8, CsvEncoding::Gbk}) {
        const std::string field = encoding == CsvEncoding::Utf8 ? name.toStdString() : text::toGbk(name);
        const QString file = dir.path("big.csv");
        // The GBK header " Name\r\n" is 7 bytes, so its 2-byte characters start at odd offsets and
        // none ends at the even 65536, meaning one straddles it; in UTF-8 the mark and header are
        // 9 bytes, and 65536 - 9 = 65527 is no multiple of 3. The two added rows show " Name" is
        // still matched to Name.
        test::writeFileBytes(file, (encoding == CsvEncoding::Utf8 ? "\xEF\xBB\xBFName\r\n" : " Name\r\n") + field + "\r\n"
                                       + field + "\r\n");
        EXPECT_EQ(test::importFrom(db, "T", file, {',', encoding}).rowsAdded, 2);
    }
    // Four rows, two per encoding, all stored as the same GBK bytes.
    EXPECT_EQ(test::sortedRows(db, "T"), std::vector<std::string>(4, "text '" + text::toGbk(name) + "' | "));
}

TEST(SheetFiles, AStoppedImportAddsNothingWhetherReadingOrWriting)
{
    test::ScratchDir dir;
    const QString db = dir.path("t.db");
    test::execOnFile(db, "create table T (Idx INTEGER)");
    std::string csv = "Idx\n";
    for (int i = 0; i < 5000; ++i)
        csv += std::to_string(i) + "\n";
    const QString file = dir.path("t.csv");
    test::writeFileBytes(file, csv);
    const std::string before = test::readFileBytes(db);
    for (const int steps : {1, 1500}) { // while reading; while writing
        test::EditorConnection c(db);
        CsvReader reader(file, {});
        StopAfter progress(steps);
        // Stopped either way, the import adds no row, leaves no undo step, and the file's bytes
        // stay as before.
        const SheetImportResult result = importSheet(c.db, "T", reader, progress);
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.rowsAdded, 0);
        EXPECT_FALSE(c.db.WriteHistory()->canUndo());
    }
    EXPECT_EQ(test::readFileBytes(db), before);
}

TEST(SheetFiles, ABusyFileIsLeftAsItWasWithTheEnginesMessage)
{
    test::ScratchDir dir;
    const QString db = dir.path("t.db");
    test::execOnFile(db, "create table T (Idx INTEGER)");
    const QString file = dir.path("t.csv");
    test::writeFileBytes(file, "Idx\n1\n2\n");
    const std::string before = test::readFileBytes(db);
    sqlite3 *other = nullptr;
    // A second connection takes the write lock with begin immediate and holds it while the
    // editor's connection tries to write.
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        test::EditorConnection c(db);
        // setTimeOut(100) bounds the wait for the lock, so the import ends in a failure instead of
        // waiting on.
        c.db.setTimeOut(100);
        CsvReader reader(file, {});
        NoProgress quiet;
        const QString message = failureOf([&] { importSheet(c.db, "T", reader, quiet); });
        // The message carries SQLite's own text, which names the lock.
        EXPECT_TRUE(message.contains("locked")) << message.toStdString();
        EXPECT_FALSE(c.db.WriteHistory()->canUndo());
    }
    // The lock is released only after the editor's connection has gone out of scope; the file must
    // then be as it was.
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(test::readFileBytes(db), before);
}
