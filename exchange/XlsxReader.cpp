/*
 * Opens an .xlsx package, finds the workbook through the root relationships, picks the named sheet
 * or the first one, loads the shared strings whole and then streams the sheet's rows. The
 * constructor does every lookup and leaves sheet_ open at the start of the sheet part. next() then
 * advances that part row by row, and readCell() turns each <c> into a SheetCell using shared_ and
 * the escapes of XlsxEscapes. Failures go through ZipArchive or ZipXmlPart, so they name the file
 * and, for a part, its line.
 */
#include "exchange/XlsxReader.h"

#include "exchange/XlsxEscapes.h"

#include <QHash>

namespace torvik::exchange {

namespace {

const QString kWhat = QStringLiteral("无法导入工作簿");

struct Relationship {
    QString type;
    QString target; // a member name within the package
};

// The folder of a part ("xl/" of "xl/workbook.xml").
QString folderOf(const QString &member)
{
    const qsizetype slash = member.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : member.left(slash + 1);
}

// A target as a member name: absolute ones from the package's root,
// relative ones from the folder of their part, "." and ".." resolved.
QString resolveTarget(const QString &fromPart, const QString &target)
{
    // From "xl/workbook.xml", "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and
    // "/xl/styles.xml" becomes "xl/styles.xml". Empty segments from doubled slashes are dropped.
    const QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folderOf(fromPart) + target;
    QStringList parts;
    for (const QString &part : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            parts.removeLast();
        else if (part != QLatin1String("."))
            parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

// The relationships of a part, by id; none when it has no relationships part.
QHash<QString, Relationship> relationshipsOf(const ZipArchive &archive, const QString &part)
{
    // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels". For the empty part, the package
    // root, it is "_rels/.rels".
    const QString member = folderOf(part) + QLatin1String("_rels/") + part.mid(folderOf(part).size())
                           + QLatin1String(".rels");
    QHash<QString, Relationship> relationships;
    if (!archive.has(member))
        return relationships;
    ZipXmlPart rels(archive, member);
    while (rels.nextStart()) {
        if (rels.xml().name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes attributes = rels.xml().attributes();
        // External targets point outside the package rather than to members, so they are neither
        // resolved nor kept.
        if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        relationships.insert(attributes.value(QLatin1String("Id")).toString(),
                             {attributes.value(QLatin1String("Type")).toString(),
                              resolveTarget(part, attributes.value(QLatin1String("Target")).toString())});
    }
    return relationships;
}

std::optional<Relationship> relationshipOfType(const QHash<QString, Relationship> &relationships, QLatin1String type)
{
    // Only the end of the type URI is matched, so the namespace before it does not matter. When
    // several relationships match, the hash's iteration order decides which one is returned.
    for (const Relationship &relationship : relationships)
        if (relationship.type.endsWith(type))
            return relationship;
    return std::nullopt;
}

// The text of an <si> or <is>: its <t> elements, those of phonetic hints
// (<rPh>) left out.
QString stringItem(ZipXmlPart &part)
{
    QString text;
    // Depth starts at 1 for the <si> or <is> already read, and the loop ends at that element's
    // end.
    int depth = 1;
    int phonetic = 0; // depth inside <rPh>
    QXmlStreamReader &xml = part.xml();
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // phonetic holds the depth of the outermost <rPh>, so everything inside it, its <t>
            // included, is passed over until that element ends.
            if (xml.name() == QLatin1String("rPh") && phonetic == 0)
                phonetic = depth;
            else if (xml.name() == QLatin1String("t") && phonetic == 0) {
                text += part.elementText();
                // elementText() consumed the <t> through its end element, so the depth added for
                // it is taken back here.
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == phonetic)
                phonetic = 0;
            --depth;
            break;
        default:
            break;
        }
        // The check runs after every token, so rich text made of many <t> runs is capped as a
        // whole and not only run by run.
        if (text.size() > kSheetMaxCellChars)
            part.fail(QStringLiteral("一个单元格超过%1个字符").arg(kSheetMaxCellChars));
    }
    part.checkError();
    return unescapeXlsxText(text);
}

// "BC12" gives column 54 (from 0); -1 when the reference has no letters.
int columnOfReference(QStringView reference)
{
    // The letters are read as a base-26 number with A=1: "BC" is 2×26+3 = 55, and less one that
    // gives 54. Lowercase letters or a leading digit count as no letters.
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        column = column * 26 + (c.unicode() - 'A' + 1);
        // Four letters or more return kSheetMaxColumns, which readCell refuses; this also keeps
        // the sum from growing without bound.
        if (++letters > 3)
            return kSheetMaxColumns;
    }
    return letters == 0 ? -1 : column - 1;
}

std::optional<int64_t> rowOfReference(QStringView reference)
{
    bool ok = false;
    // Rows are numbered from 1, so a text that does not parse, 0 or a negative number all count as
    // no row number.
    const qlonglong row = reference.toLongLong(&ok);
    if (!ok || row < 1)
        return std::nullopt;
    return row;
}

} // namespace

XlsxReader::XlsxReader(const QString &path, const std::optional<QString> &sheet) : archive_(path, kWhat)
{
    // The root relationships are in "_rels/.rels". Without an officeDocument entry there, the
    // usual workbook path is assumed.
    const std::optional<Relationship> document = relationshipOfType(relationshipsOf(archive_, QString()),
                                                                    QLatin1String("/officeDocument"));
    const QString workbook = document ? document->target : QStringLiteral("xl/workbook.xml");
    const QHash<QString, Relationship> relationships = relationshipsOf(archive_, workbook);

    QString sheetMember;
    QStringList names;
    {
        ZipXmlPart part(archive_, workbook);
        while (part.nextStart()) {
            if (part.xml().name() != QLatin1String("sheet"))
                continue;
            const QXmlStreamAttributes attributes = part.xml().attributes();
            const QString name = attributes.value(QLatin1String("name")).toString();
            names << name;
            // Every name is collected for the error message, but only the first match is taken:
            // the first sheet when none is named, otherwise the first whose name equals it
            // ignoring case.
            if (!sheetMember.isEmpty() || (sheet && name.compare(*sheet, Qt::CaseInsensitive) != 0))
                continue;
            QString id;
            // The relationship id is the namespaced attribute called id, whatever prefix the file
            // gives that namespace.
            for (const QXmlStreamAttribute &attribute : attributes)
                if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                    id = attribute.value().toString();
            const auto found = relationships.constFind(id);
            if (found == relationships.constEnd())
                archive_.fail(QStringLiteral("找不到工作表“%1”的内容").arg(name));
            sheetMember = found->target;
            sheetName_ = name;
        }
    }
    if (sheetMember.isEmpty())
        archive_.fail(sheet ? QStringLiteral("没有名为“%1”的工作表（有：%2）").arg(*sheet, names.join(QStringLiteral("、")))
                            : QStringLiteral("工作簿中没有工作表"));
    // The shared strings are read before the sheet is streamed, because each "s" cell looks up its
    // index in shared_.
    if (const std::optional<Relationship> strings = relationshipOfType(relationships, QLatin1String("/sharedStrings")))
        readSharedStrings(strings->target);
    // The sheet part is held open, so each call to next() resumes where the previous one stopped.
    sheet_ = std::make_unique<ZipXmlPart>(archive_, sheetMember);
}

void XlsxReader::readSharedStrings(const QString &member)
{
    ZipXmlPart part(archive_, member);
    // The table is held whole: one far larger than any sheet needs is a
    // damaged or hostile file, not a reason to run out of memory.
    constexpr qsizetype kMaxSharedChars = qsizetype(1) << 28;
    qsizetype chars = 0;
    while (part.nextStart()) {
        if (part.xml().name() != QLatin1String("si"))
            continue;
        shared_.push_back(stringItem(part));
        chars += shared_.back().size();
        if (chars > kMaxSharedChars)
            part.fail(QStringLiteral("共享文本超过%1个字符").arg(kMaxSharedChars));
    }
}

bool XlsxReader::next(SheetRow &row)
{
    QXmlStreamReader &xml = sheet_->xml();
    while (sheet_->nextStart()) {
        if (xml.name() != QLatin1String("row"))
            continue;
        const std::optional<int64_t> number = rowOfReference(xml.attributes().value(QLatin1String("r")));
        // A row without a usable r attribute follows the last row seen, so rows marked 1, (none),
        // 5 are numbered 1, 2, 5.
        row.number = number ? *number : lastRow_ + 1;
        lastRow_ = row.number;
        row.cells.clear();
        int column = 0;
        // Reading goes on to the row's end element. Only <c> elements are handled here, and
        // readCell consumes each one through its own end.
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("row"))
                break;
            if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("c"))
                readCell(row, column);
        }
        sheet_->checkError();
        // A row that row.empty() reports as empty is skipped, and the loop goes on to the next
        // <row>.
        if (!row.empty())
            return true;
    }
    return false;
}

void XlsxReader::readCell(SheetRow &row, int &column)
{
    QXmlStreamReader &xml = sheet_->xml();
    const QXmlStreamAttributes attributes = xml.attributes();
    // A cell without r takes the column after the previous cell in this row; the first such cell
    // takes column 0.
    const int referenced = columnOfReference(attributes.value(QLatin1String("r")));
    if (referenced >= 0)
        column = referenced;
    if (column >= kSheetMaxColumns)
        sheet_->fail(QStringLiteral("第%1行超过%2列").arg(row.number).arg(kSheetMaxColumns));
    const QString type = attributes.value(QLatin1String("t")).toString();
    SheetCell cell;
    QString value;
    bool hasValue = false;
    int depth = 1;
    // Depth starts at 1 for the <c>. elementText and stringItem each consume their element through
    // its end, so only the <c>'s own end element brings depth to 0.
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("v")) {
                value = sheet_->elementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                value = stringItem(*sheet_);
                hasValue = true;
            } else {
                sheet_->elementText(); // a formula, an extension: not the value
            }
        }
    }
    sheet_->checkError();
    // A missing or empty value leaves cell default-constructed, and it still takes its column
    // below.
    if (hasValue && !value.isEmpty()) {
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qulonglong index = value.toULongLong(&ok);
            // Any value that does not parse as an unsigned integer, or an index past the end of
            // shared_, throws.
            if (!ok || index >= shared_.size())
                sheet_->fail(QStringLiteral("第%1行的单元格指向不存在的共享文本%2").arg(row.number).arg(value));
            cell.kind = SheetCell::Kind::Text;
            cell.text = shared_[index];
        } else if (type.isEmpty() || type == QLatin1String("n") || type == QLatin1String("b")) {
            cell.kind = SheetCell::Kind::Number;
            cell.text = value;
        } else {
            cell.kind = SheetCell::Kind::Text;
            // Formula strings ("str") are unescaped here, while inline strings were already
            // unescaped by stringItem. Other types keep their text as written.
            cell.text = type == QLatin1String("str") ? unescapeXlsxText(value) : value;
        }
        if (cell.text.isEmpty())
            cell.kind = SheetCell::Kind::Empty;
    }
    // Skipped columns are filled with default cells, so cells[k] is the cell of column k.
    if (row.cells.size() <= size_t(column))
        row.cells.resize(size_t(column) + 1);
    row.cells[size_t(column)] = std::move(cell);
    ++column;
}

} // namespace torvik::exchange
