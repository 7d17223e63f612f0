// The pieces of the exchanged text: hexadecimal, the values of a line, line
// splitting, the file-name rule and the bytes of each layout.

#include "exchange/ExportLayout.h"
#include "exchange/HexText.h"
#include "exchange/LineValues.h"
#include "exchange/TableExport.h"
#include "exchange/TextFileLines.h"
#include "exchange/TextFileStream.h"
#include "text/Gbk.h"
#include "tests/support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

using namespace torvik;
using namespace torvik::exchange;

namespace {

// Calls next() exactly fields times. Values beyond that are never read, and missing ones come back
// empty.
std::vector<std::string> allValues(std::string_view line, char separator, int fields)
{
    LineValues values(line, separator);
    std::vector<std::string> out;
    for (int i = 0; i < fields; ++i)
        out.emplace_back(values.next());
    return out;
}

// Drives ExportWriter as an export does: begin, then beginRow, value and endRow for each row, then
// finish. Every piece of output is appended to one string. Columns beyond blob are not blob
// columns.
std::string layout(const ExportOptions &options, const std::vector<std::string> &names,
                   const std::vector<std::vector<std::string>> &rows, const std::vector<bool> &blob = {})
{
    std::string whole;
    ExportWriter writer(options, "T", names, [&whole](std::string_view bytes) { whole.append(bytes); });
    writer.begin();
    for (const auto &row : rows) {
        writer.beginRow();
        for (size_t i = 0; i < row.size(); ++i)
            writer.value(row[i], i < blob.size() && blob[i]);
        writer.endRow();
    }
    writer.finish();
    return whole;
}

} // namespace

TEST(HexText, EncodesUppercaseAndDecodesEitherCase)
{
    // Encoding writes uppercase digits, and an empty input gives an empty string.
    EXPECT_EQ(toHex(std::string("\x00\xAB\xFF", 3)), "00ABFF");
    EXPECT_EQ(toHex(""), "");
    struct Case {
        const char *text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"00abFF", std::string("\x00\xAB\xFF", 3)},
        {"A", std::string()},            // fewer than two characters: no bytes
        {"", std::string()},
        {"414", std::string("A")},       // the odd last character is ignored
        {"4G", std::nullopt},            // not a hexadecimal digit: refused, never garbage
        {"41 42", std::nullopt},
    };
    // fromHex gives the bytes, or nullopt when a character is not a hexadecimal digit.
    for (const Case &c : cases)
        EXPECT_EQ(fromHex(c.text), c.bytes) << c.text;
}

TEST(LineValues, FollowTheNextValueRule)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(allValues("a;;c", ';', 3), (V{"a", "", "c"}));
    EXPECT_EQ(allValues("a;b;", ';', 3), (V{"a", "b", ""}));
    EXPECT_EQ(allValues("a", ';', 3), (V{"a", "", ""}));          // fields past the values: empty
    EXPECT_EQ(allValues("a;b;c;d", ';', 2), (V{"a", "b"}));       // extra values ignored
    EXPECT_EQ(allValues(" a ;\"b\"", ';', 2), (V{" a ", "\"b\""})); // not trimmed, quotes mean nothing
    EXPECT_EQ(allValues("1\t2", '\t', 2), (V{"1", "2"}));
}

TEST(LineValues, SplitsAtEveryKindOfLineEnd)
{
    using V = std::vector<std::string_view>;
    // "\r\n", "\n" and "\r" each end a line. A line end at the very end adds no empty line, so
    // "a\r\n\r\n" gives "a" and "".
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\n\r\n"), (V{"a", ""}));
    EXPECT_EQ(splitLines("\r\n"), (V{""}));
    EXPECT_EQ(splitLines(""), V{});
    EXPECT_EQ(splitLines("a\r"), (V{"a"}));
    EXPECT_EQ(splitLines("\n\r\nb"), (V{"", "", "b"}));
}

TEST(ExportFileName, FollowsTheTypeRules)
{
    struct Case {
        const char *chosen;
        ExportType type;
        const char *written;
    };
    // The type's extension is added unless the chosen name already ends with it, in any case. For
    // Html both ".htm" and ".html" count. A match elsewhere in the path does not count.
    const Case cases[] = {
        {"items", ExportType::Text, "items.txt"},
        {"items.csv", ExportType::Text, "items.csv.txt"},
        {"ITEMS.Txt", ExportType::Text, "ITEMS.Txt"},
        {"a.txt.bak", ExportType::Text, "a.txt.bak"},
        {"/d/x.txt/items", ExportType::Text, "/d/x.txt/items"},
        {"items", ExportType::Xml, "items.xml"},
        {"items.XML", ExportType::Xml, "items.XML"},
        {"items.txt", ExportType::Xml, "items.txt.xml"},
        {"items", ExportType::Html, "items.html"},
        {"items.Htm", ExportType::Html, "items.Htm"},
        {"items.html", ExportType::Html, "items.html"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exportFileName(c.chosen, c.type), QString::fromUtf8(c.written)) << c.chosen;
}

TEST(TextLayout, IsByteForByteTheExportLayout)
{
    const std::vector<std::string> names{"Name", "Price"};
    const std::vector<std::vector<std::string>> rows{{"sword", "100"}, {"shield", ""}};
    // With titles the first line is the separator followed by the names. Every line ends with
    // "\r\n", and one more "\r\n" closes the file.
    EXPECT_EQ(layout({ExportType::Text, ';', true}, names, rows), ";Name;Price\r\nsword;100\r\nshield;\r\n\r\n");
    EXPECT_EQ(layout({ExportType::Text, ';', false}, names, rows), "sword;100\r\nshield;\r\n\r\n");
    EXPECT_EQ(layout({ExportType::Text, ';', true}, names, {}), ";Name;Price\r\n\r\n");
    EXPECT_EQ(layout({ExportType::Text, ';', false}, names, {}), "\r\n");
    EXPECT_EQ(layout({ExportType::Text, '\t', false}, names, {{"a;b", ""}}), "a;b\t\r\n\r\n");
    // A blob value is written as uppercase hex. The empty value stays empty.
    EXPECT_EQ(layout({ExportType::Text, ',', false}, {"B", "N"}, {{std::string("\x00\xAB\xFF", 3), ""}, {"", "x"}},
                     {true, false}),
              "00ABFF,\r\n,x\r\n\r\n");
}

TEST(TextLayout, RefusesValuesTheImportWouldNotReadBack)
{
    struct Case {
        char separator;
        std::vector<std::string> row; // the second row; the first is plain
        std::vector<bool> blob;
        std::string said;             // part of the message, after the row and field
    };
    // Field names are GBK bytes, so the message is converted from GBK to UTF-8 before c.said is
    // searched for.
    const std::string field = "\xD7\xD6\xB6\xCE"; // GBK "字段" as a field name
    const Case cases[] = {
        {';', {"x", "Iron;7"}, {}, "第2行的字段“B”的值含有分隔符“;”"},
        {'\t', {"a\tb", "x"}, {}, "第2行的字段“字段”的值含有分隔符TAB"},
        {',', {"x", "a\nb"}, {}, "第2行的字段“B”的值含有换行符"},
        {',', {"a\r", "x"}, {}, "第2行的字段“字段”的值含有换行符"},
        {',', {";x", "y"}, {}, "第2行的第一个字段“字段”的值以“;”开头"},
        {'A', {"x", std::string("\x0A", 1)}, {false, true}, "第2行的字段“B”的值含有分隔符“A”"}, // as hex: 0A
    };
    for (const Case &c : cases) {
        // Returns the refusal message, or nullopt when the layout is written without a refusal.
        const auto message = [&]() -> std::optional<std::string> {
            try {
                layout({ExportType::Text, c.separator, true}, {field, "B"}, {{"1", "2"}, c.row}, c.blob);
            } catch (const ExportRefused &e) {
                return text::gbkToUtf8(e.message());
            }
            return std::nullopt;
        }();
        ASSERT_TRUE(message) << c.said;
        EXPECT_NE(message->find(c.said), std::string::npos) << *message;
    }
    // What the import reads back is written: a ";" after the first value,
    // a blob whose digits do not hold the separator.
    EXPECT_EQ(layout({ExportType::Text, ',', false}, {"A", "B"}, {{"x", ";y"}}), "x,;y\r\n\r\n");
    // With separator 'Z' the blob's hex "0A" holds no separator and is written. With 'A' above,
    // the same blob is refused.
    EXPECT_EQ(layout({ExportType::Text, 'Z', false}, {"A", "B"}, {{"x", "\x0A"}}, {false, true}), "xZ0A\r\n\r\n");
}

TEST(TextFileStream, ReadsTheLinesSplitLinesFinds)
{
    test::ScratchDir dir;
    // The reading size is 1 MiB. chunk - 1 'a' bytes put the "\r\n" pair across the boundary, and
    // the 'c' run puts a lone "\r" near the next one.
    const size_t chunk = size_t(1) << 20; // the stream's reading size: breaks across it
    const std::string across = std::string(chunk - 1, 'a') + "\r\nb" + std::string(chunk, 'c') + "\rd\n";
    const std::string texts[] = {
        "a\r\nb\nc\rd", "a\r\n\r\n", "\r\n", "", "a\r", "\n\r\nb", ";title\r\nx;y\r\n", across,
    };
    for (const std::string &bytes : texts) {
        const QString file = dir.path("lines.txt");
        test::writeFileBytes(file, bytes);
        TextFileStream stream(file);
        TextFileLines whole(bytes);
        // The stream must agree with TextFileLines over the whole bytes, both on the line count
        // and on each line. One buffer is shared by the two reads.
        ASSERT_EQ(stream.count(), whole.count()) << bytes.size();
        std::string buffer;
        for (int i = 0; i < whole.count(); ++i)
            EXPECT_EQ(stream.line(i, buffer), whole.line(i, buffer)) << bytes.size() << " line " << i;
    }
}

TEST(MarkupLayouts, EscapeNamesAndValuesAndParse)
{
    const std::vector<std::string> names{"Name", "a<b"};
    // GBK "屠龙", markup characters, a blob, and bytes that are not GBK.
    const std::vector<std::vector<std::string>> rows{{"\xCD\xC0\xC1\xFA&<>\"", std::string("\x00\x01", 2)},
                                                     {"\x81", "ok"}};
    const std::string xml = layout({ExportType::Xml}, names, rows, {false, true});
    EXPECT_NE(xml.find("<?xml version=\"1.0\" encoding=\"GBK\"?>"), std::string::npos);
    // '&', '<', '>' and '"' are escaped in values and in field names.
    EXPECT_NE(xml.find("<field name=\"Name\">\xCD\xC0\xC1\xFA&amp;&lt;&gt;&quot;</field>"), std::string::npos);
    EXPECT_NE(xml.find("<field name=\"a&lt;b\" encoding=\"hex\">0001</field>"), std::string::npos);
    // A value that is not GBK is written as hex with encoding="hex", like a blob.
    EXPECT_NE(xml.find("<field name=\"Name\" encoding=\"hex\">81</field>"), std::string::npos);

    const std::string html = layout({ExportType::Html}, names, rows, {false, true});
    EXPECT_NE(html.find("<meta charset=\"GBK\">"), std::string::npos);
    EXPECT_NE(html.find("<thead>\r\n<tr><th>Name</th><th>a&lt;b</th></tr>"), std::string::npos);
    EXPECT_NE(html.find("<tr><td>\xCD\xC0\xC1\xFA&amp;&lt;&gt;&quot;</td><td class=\"hex\">0001</td></tr>"),
              std::string::npos);
    EXPECT_NE(html.find("</tbody>\r\n</table>\r\n</body>\r\n</html>"), std::string::npos);

    // A standard parser takes the XML, and reads the Chinese name back.
    test::ScratchDir dir;
    const QString file = dir.path("t.xml");
    test::writeFileBytes(file, xml);
    QProcess lint;
    // xmllint reads the first field back. Its output must be that field as UTF-8, with the escapes
    // undone.
    lint.start("xmllint", {"--xpath", "string(/table/record[1]/field[1])", file});
    ASSERT_TRUE(lint.waitForFinished(30000)) << "xmllint (libxml2-utils) is needed";
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(lint.readAllStandardOutput()).trimmed(), QString::fromUtf8("屠龙&<>\""));
}
