/*
 * Streams the content.xml of an OpenDocument archive and turns one table into rows. The
 * constructor leaves the XML reader just inside the chosen table. Each next() hands out copies of
 * pending_ while repeats remain, then calls readRow, which parses the next row holding something
 * through readCell and paragraphText. All of these share the one XML reader in content_. Each
 * consumes exactly the element it reads, so the position they leave is what the next call relies
 * on.
 */
#include "exchange/OdsReader.h"

#include "exchange/SheetExport.h"

namespace torvik::exchange {

namespace {

const QString kWhat = QStringLiteral("无法导入ODS文件");
const QLatin1String kTable("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QLatin1String kOffice("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QLatin1String kText("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// A missing, non-numeric, zero or negative repeat count counts as 1.
int64_t repeatOf(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    bool ok = false;
    const qlonglong repeat = attributes.value(kTable, name).toLongLong(&ok);
    return ok && repeat > 0 ? repeat : 1;
}

} // namespace

OdsReader::OdsReader(const QString &path, const std::optional<QString> &sheet) : archive_(path, kWhat)
{
    content_ = std::make_unique<ZipXmlPart>(archive_, QStringLiteral("content.xml"));
    QXmlStreamReader &xml = content_->xml();
    QStringList names;
    // Only start elements are visited. The first table:table is taken, or the first whose name
    // matches the asked name ignoring case; any other table is skipped whole and its name kept for
    // the failure message.
    while (content_->nextStart()) {
        if (xml.namespaceUri() != kTable || xml.name() != QLatin1String("table"))
            continue;
        const QString name = xml.attributes().value(kTable, QLatin1String("name")).toString();
        if (!sheet || name.compare(*sheet, Qt::CaseInsensitive) == 0) {
            sheetName_ = name;
            return;
        }
        names << name;
        content_->elementText(); // the whole table skipped
    }
    archive_.fail(sheet ? QStringLiteral("没有名为“%1”的工作表（有：%2）").arg(*sheet, names.join(QStringLiteral("、")))
                        : QStringLiteral("文件中没有表格"));
}

bool OdsReader::next(SheetRow &row)
{
    for (;;) {
        // Copies are numbered up to rowNumber_: a row repeated 3 times that brings rowNumber_ to
        // 10 is handed out as rows 8, 9 and 10.
        if (pendingRepeats_ > 0) {
            --pendingRepeats_;
            row.cells = pending_.cells;
            row.number = rowNumber_ - pendingRepeats_;
            return true;
        }
        if (!readRow())
            return false;
    }
}

bool OdsReader::readRow()
{
    QXmlStreamReader &xml = content_->xml();
    // Rows may sit in header-row and row-group elements; the table's end
    // element ends the sheet.
    while (!tableEnded_ && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Once the table's end is seen, tableEnded_ stops later calls from reading into what
        // follows the table.
        if (token == QXmlStreamReader::EndElement && xml.namespaceUri() == kTable && xml.name() == QLatin1String("table")) {
            tableEnded_ = true;
            break;
        }
        if (token != QXmlStreamReader::StartElement || xml.namespaceUri() != kTable)
            continue;
        // The grouping elements are entered, not skipped, so the rows inside them come through
        // this same loop.
        if (xml.name() != QLatin1String("table-row")) {
            if (xml.name() != QLatin1String("table-header-rows") && xml.name() != QLatin1String("table-rows")
                && xml.name() != QLatin1String("table-row-group"))
                content_->elementText(); // columns, shapes, named ranges: no rows
            continue;
        }
        const int64_t repeat = repeatOf(xml.attributes(), QLatin1String("number-rows-repeated"));
        pending_.cells.clear();
        pendingEmptyCells_ = 0;
        // Each start element inside the row is consumed up to its own end by readCell or
        // elementText, so the first end element met here is the row's own.
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType inner = xml.readNext();
            if (inner == QXmlStreamReader::EndElement)
                break; // the row's end
            if (inner != QXmlStreamReader::StartElement)
                continue;
            if (xml.namespaceUri() == kTable
                && (xml.name() == QLatin1String("table-cell") || xml.name() == QLatin1String("covered-table-cell")))
                readCell(int(std::min<int64_t>(repeatOf(xml.attributes(), QLatin1String("number-columns-repeated")),
                                               kSheetMaxColumns + 1)));
            else
                content_->elementText();
        }
        content_->checkError();
        // Empty rows still advance rowNumber_, so later rows keep their place in the sheet, but
        // they are never handed out; a million repeated empty rows cost one pass.
        rowNumber_ += repeat;
        if (pending_.empty())
            continue;
        // The row limit is checked only for rows that hold something, so trailing empty repeats
        // never trip it.
        if (rowNumber_ > kSheetMaxDataRows + 1)
            content_->fail(QStringLiteral("超过%1行").arg(kSheetMaxDataRows + 1));
        pendingRepeats_ = repeat;
        return true;
    }
    content_->checkError();
    return false;
}

// A recognised value-type takes its text from an office attribute, and the paragraphs are then
// read only to move past them. Empty cells are only counted and are stored when a later cell holds
// something, so trailing empty cells never grow the row: A, three empty cells, then B puts B at
// index 4.
void OdsReader::readCell(int repeat)
{
    QXmlStreamReader &xml = content_->xml();
    const QXmlStreamAttributes attributes = xml.attributes();
    const QStringView type = attributes.value(kOffice, QLatin1String("value-type"));
    SheetCell cell;
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
        cell.kind = SheetCell::Kind::Number;
        cell.text = attributes.value(kOffice, QLatin1String("value")).toString();
    } else if (type == QLatin1String("boolean")) {
        cell.kind = SheetCell::Kind::Number;
        cell.text = attributes.value(kOffice, QLatin1String("boolean-value")) == QLatin1String("true")
                        ? QStringLiteral("1")
                        : QStringLiteral("0");
    } else if (type == QLatin1String("date")) {
        cell.kind = SheetCell::Kind::Text;
        cell.text = attributes.value(kOffice, QLatin1String("date-value")).toString();
    } else if (type == QLatin1String("time")) {
        cell.kind = SheetCell::Kind::Text;
        cell.text = attributes.value(kOffice, QLatin1String("time-value")).toString();
    }
    // The paragraphs: the text of a string cell (the shown text of the others).
    QStringList paragraphs;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            break; // the cell's end
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.namespaceUri() == kText && (xml.name() == QLatin1String("p") || xml.name() == QLatin1String("h")))
            paragraphs << paragraphText();
        else
            content_->elementText(); // annotations, drawings
    }
    content_->checkError();
    // Paragraphs fill only cells whose value-type is absent or unrecognised, as string cells are.
    if (cell.kind == SheetCell::Kind::Empty && !paragraphs.isEmpty()) {
        cell.text = paragraphs.join(QLatin1Char('\n'));
        if (cell.text.size() > kSheetMaxCellChars)
            content_->fail(QStringLiteral("一个单元格超过%1个字符").arg(kSheetMaxCellChars));
        if (!cell.text.isEmpty())
            cell.kind = SheetCell::Kind::Text;
    }
    // A typed cell whose value attribute is missing or empty ends up empty as well.
    if (cell.text.isEmpty())
        cell.kind = SheetCell::Kind::Empty;
    if (cell.kind == SheetCell::Kind::Empty) {
        // The cap keeps the count from overflowing over many repeated cells while it still stays
        // past the limit.
        pendingEmptyCells_ = std::min(pendingEmptyCells_ + repeat, kSheetMaxColumns + 1);
        return;
    }
    // The column count is checked before anything is added, so a huge repeat fails before any
    // memory is taken for it.
    const size_t columns = pending_.cells.size() + size_t(pendingEmptyCells_) + size_t(repeat);
    if (columns > size_t(kSheetMaxColumns))
        content_->fail(QStringLiteral("第%1行超过%2列").arg(rowNumber_ + 1).arg(kSheetMaxColumns));
    // The deferred empty cells become default-constructed cells in front of this one.
    pending_.cells.resize(pending_.cells.size() + size_t(pendingEmptyCells_));
    pendingEmptyCells_ = 0;
    pending_.cells.insert(pending_.cells.end(), size_t(repeat), cell);
}

QString OdsReader::paragraphText()
{
    QXmlStreamReader &xml = content_->xml();
    QString text;
    // depth counts open elements from the paragraph's own, which is 1, so the loop ends at the
    // paragraph's end element. Spans are entered and only their characters kept.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.namespaceUri() == kText && xml.name() == QLatin1String("s")) {
                bool ok = false;
                const int count = xml.attributes().value(kText, QLatin1String("c")).toInt(&ok);
                // text:c="3" gives three spaces and a missing or invalid count gives one; the
                // count is capped at the cell limit.
                text += QString(ok && count > 0 ? std::min(count, kSheetMaxCellChars) : 1, QLatin1Char(' '));
            } else if (xml.namespaceUri() == kText && xml.name() == QLatin1String("tab")) {
                text += QLatin1Char('\t');
            } else if (xml.namespaceUri() == kText && xml.name() == QLatin1String("line-break")) {
                text += QLatin1Char('\n');
            } else if (xml.namespaceUri() == kOffice && xml.name() == QLatin1String("annotation")) {
                // elementText consumes the annotation's end element too, so depth is not raised
                // for it.
                content_->elementText();
                break;
            }
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        default:
            break;
        }
        // The length is checked after every token, so an overlong paragraph fails as it grows
        // rather than after it is read whole.
        if (text.size() > kSheetMaxCellChars)
            content_->fail(QStringLiteral("一个单元格超过%1个字符").arg(kSheetMaxCellChars));
    }
    content_->checkError();
    return text;
}

} // namespace torvik::exchange
