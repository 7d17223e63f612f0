/*
 * Imports a worksheet into a table in two passes. readCheckedSheet matches the header row to the
 * table's columns, then converts every cell with one CellConverter into a CheckedSheet's compact
 * value buffer. It refuses at the first bad cell with an EDatabaseError naming the sheet, row and
 * column. writeCheckedSheet then reads those values back in the order they were appended and binds
 * them to one prepared insert, inside an exclusive transaction and one write-history step. Both
 * passes report progress in kSheetProgressParts parts and check for a stop every 1024 rows;
 * importSheet runs them in that order under one ProgressShown.
 */
#include "exchange/SheetImport.h"

#include "dataset/Errors.h"
#include "dataset/SqliteDB.h"
#include "dataset/Transaction.h"
#include "dataset/WriteHistory.h"
#include "exchange/CsvReader.h"
#include "exchange/HexText.h"
#include "exchange/NumberText.h"
#include "exchange/OdsReader.h"
#include "exchange/SheetValues.h"
#include "exchange/XlsxReader.h"
#include "text/Gbk.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <map>

namespace torvik::exchange {

namespace {


// "A", "Z", "AA" for columns 0, 25, 26.
QString columnLetters(size_t column)
{
    // Bijective base 26: for column 27, n = 28 gives 'B' and then n = 1 gives 'A', so the result
    // is "AB".
    QString letters;
    for (size_t n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
    return letters;
}

// Moves the progress on to a part of the whole, never back.
class PartsProgress {
public:
    // Only a reference is held, so the ExchangeProgress must outlive this object.
    explicit PartsProgress(ExchangeProgress &progress) : progress_(progress) {}
    void to(int part)
    {
        // Steps one at a time up to the part asked for; a part at or below what is already done
        // steps nothing.
        for (; done_ < part; ++done_)
            progress_.step();
    }

private:
    ExchangeProgress &progress_;
    // Parts already stepped.
    int done_ = 0;
};

// "U+1F600" for each character of the text.
QString codePoints(const QString &text)
{
    // Code points 0xE9 and 0x1F600 give "U+00E9" and "U+1F600": the width of 4 is a minimum, not a
    // limit.
    QStringList points;
    for (const char32_t c : text.toUcs4())
        points << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return points.join(QLatin1Char(' '));
}

// The message with each character GBK cannot hold (from a cell's text, a
// sheet's name) spelled as its code point, so the message itself can be told.
QString gbkSpelling(const QString &message)
{
    // A message GBK can hold is returned as it is, with no per-character pass.
    if (text::isGbkEncodable(message))
        return message;
    QString spelled;
    for (const char32_t c : message.toUcs4()) {
        // Each code point is checked on its own, so only the characters GBK lacks become
        // "<U+...>".
        const QString character = QString::fromUcs4(&c, 1);
        spelled += text::isGbkEncodable(character) ? character : QLatin1Char('<') + codePoints(character) + QLatin1Char('>');
    }
    return spelled;
}

// Thrown by CellConverter with the bare reason; readCheckedSheet catches it and adds the sheet,
// row and column through refuseAt.
class Refusal {
public:
    explicit Refusal(QString reason) : reason(std::move(reason)) {}
    QString reason;
};

// One cell as its column's type takes it, appended in the compact form;
// throws Refusal saying why not.
class CellConverter {
public:
    // Appends exactly one value for each call, or throws Refusal and appends nothing.
    void convert(const SheetCell &cell, const SheetColumn &column, std::string &out)
    {
        if (cell.kind == SheetCell::Kind::Empty) {
            appendNull(out);
            return;
        }
        // The Latin-1 bytes serve as the number or hex literal only when the text is plain.
        const QByteArray latin = cell.text.toLatin1();
        const std::string_view literal(latin.constData(), size_t(latin.size()));
        // Plain means every character is ASCII, so the Latin-1 bytes match the text one to one.
        const bool plain = cell.text.size() == latin.size() && isAscii(cell.text);
        switch (column.affinity) {
        case Affinity::Integer:
        case Affinity::Numeric:
            // Integer and Numeric columns keep whole numbers as integers.
            if (!plain || !number(literal, out, true))
                throw Refusal(notANumber(cell, column));
            return;
        case Affinity::Real:
            // A Real column stores even an integer literal as a double, so "3" becomes 3.0.
            if (!plain || !number(literal, out, false))
                throw Refusal(notANumber(cell, column));
            return;
        case Affinity::Text:
            // A number cell in a text column is stored as normalised text rather than as the
            // file's spelling.
            if (cell.kind == SheetCell::Kind::Number && plain)
                appendBytes(out, ValueTag::Text, numberAsText(literal));
            else
                appendBytes(out, ValueTag::Text, gbk(cell.text));
            return;
        case Affinity::Blob:
            // A binary column takes only an even count of hex digits, so no half byte is ever
            // dropped.
            if (column.binary) {
                const std::optional<std::string> bytes = plain && latin.size() % 2 == 0 ? fromHex(literal) : std::nullopt;
                if (!bytes)
                    throw Refusal(QStringLiteral("“%1”不是偶数位的十六进制文本，该字段（%2）存放二进制数据")
                                      .arg(shortened(cell.text), QString::fromLatin1(column.declaredType)));
                appendBytes(out, ValueTag::Blob, *bytes);
                return;
            }
            // A column without a type keeps what it is given: numbers as numbers.
            if (cell.kind != SheetCell::Kind::Number || !plain || !number(literal, out, true))
                appendBytes(out, ValueTag::Text, gbk(cell.text));
            return;
        }
    }

private:
    static bool isAscii(const QString &text)
    {
        for (const QChar c : text)
            if (c.unicode() >= 0x80)
                return false;
        return true;
    }

    static QString shortened(const QString &text)
    {
        // Longer texts are cut to their first 40 characters plus an ellipsis.
        return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
    }

    static QString notANumber(const SheetCell &cell, const SheetColumn &column)
    {
        return QStringLiteral("“%1”不是数字，该字段（%2）只接受数字")
            .arg(shortened(cell.text), QString::fromLatin1(column.declaredType));
    }

    // A number literal: wholes as integers where the column keeps integers.
    static bool number(std::string_view literal, std::string &out, bool integers)
    {
        // The integer parse comes first so digits past 2^53 keep their exact value instead of
        // passing through a double.
        if (const std::optional<int64_t> integer = integerLiteral(literal)) {
            if (integers)
                appendInteger(out, *integer);
            else
                appendReal(out, double(*integer));
            return true;
        }
        const std::optional<double> real = realLiteral(literal);
        if (!real)
            return false;
        // In an integer column a whole real such as 100.0 is stored as the integer 100; 1.5 stays
        // a real.
        const std::optional<int64_t> whole = integers ? wholeNumber(*real) : std::nullopt;
        if (whole)
            appendInteger(out, *whole);
        else
            appendReal(out, *real);
        return true;
    }

    static std::string numberAsText(std::string_view literal)
    {
        // An integer literal is kept exactly as the file wrote it.
        if (integerLiteral(literal))
            return std::string(literal);
        const std::optional<double> real = realLiteral(literal);
        // Unparsable text is kept as it stands.
        if (!real)
            return std::string(literal);
        // A whole value the double holds exactly becomes integer text, for example "1E+3" becomes
        // "1000"; any other value gets the shortest real spelling.
        if (const std::optional<int64_t> whole = wholeNumber(*real); whole && doubleHoldsExactly(*whole))
            return std::to_string(*whole);
        return shortestReal(*real);
    }

    std::string gbk(const QString &text)
    {
        // Refused because the stored text would end at the NUL.
        if (text.contains(QChar(0)))
            throw Refusal(QStringLiteral("文本含有NUL字符，保存时会在那里被截断"));
        // The encoder and its output buffer are members and are reused for every cell.
        if (!encoder_.encode(text, gbk_)) {
            QString offending;
            // Only runs on failure, to collect the characters GBK lacks for the message.
            text::isGbkEncodable(text, &offending);
            throw Refusal(QStringLiteral("字符%1无法用GBK表示").arg(codePoints(offending)));
        }
        return gbk_;
    }

    text::GbkBatchEncoder encoder_;
    std::string gbk_;
};

// Spells out unencodable characters first, because the sheet name and the cell text may hold them.
[[noreturn]] void refuseAt(const SheetReader &reader, int64_t row, const QString &column, const QString &reason)
{
    throw dataset::EDatabaseError(text::toGbk(gbkSpelling(
        QStringLiteral("无法导入：工作表“%1”第%2行，%3：%4").arg(reader.sheetName()).arg(row).arg(column, reason))));
}

// The result of matching the header row against the table's columns.
struct HeaderMatch {
    // Kept in sheet-column order, which is the order values are appended for each row.
    std::vector<std::pair<size_t, size_t>> cellToColumn; // sheet column, table column
    // Header names that match no table column.
    QStringList ignored;
};

HeaderMatch matchHeader(const SheetReader &reader, const SheetRow &header, const std::vector<SheetColumn> &columns)
{
    HeaderMatch match;
    // Used to detect two sheet columns that name the same table column.
    std::map<size_t, size_t> sheetColumnOf; // table column -> sheet column
    for (size_t i = 0; i < header.cells.size(); ++i) {
        const QString name = header.cells[i].text.trimmed();
        // Blank and empty header cells are skipped, so those columns are never read.
        if (header.cells[i].kind == SheetCell::Kind::Empty || name.isEmpty())
            continue;
        size_t found = columns.size();
        // The comparison ignores case; if several table columns match, the last one wins.
        for (size_t c = 0; c < columns.size(); ++c)
            if (name.compare(text::fromGbk(columns[c].name), Qt::CaseInsensitive) == 0)
                found = c;
        if (found == columns.size()) {
            match.ignored << name;
            continue;
        }
        // A second sheet column naming a field already matched is refused, naming both letters.
        if (const auto twice = sheetColumnOf.find(found); twice != sheetColumnOf.end())
            refuseAt(reader, header.number, QStringLiteral("%1列").arg(columnLetters(i)),
                     QStringLiteral("%1列和%2列都是字段“%3”").arg(columnLetters(twice->second), columnLetters(i), name));
        sheetColumnOf[found] = i;
        match.cellToColumn.emplace_back(i, found);
    }
    // A header that matches nothing is refused instead of importing rows of NULLs.
    if (match.cellToColumn.empty())
        refuseAt(reader, header.number, QStringLiteral("标题行"),
                 QStringLiteral("没有一列的标题与表的字段同名（第一行应是字段名）"));
    return match;
}

// Thrown out of the transaction lambda when the user stops the write, so that step.commit is
// skipped.
struct Stopped {};

} // namespace

std::optional<SheetFormat> sheetFormatOfFile(const QString &path)
{
    // Only the text after the last dot counts, with case ignored, so "a.XLSX" gives Xlsx.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return SheetFormat::Xlsx;
    if (suffix == QLatin1String("ods"))
        return SheetFormat::Ods;
    if (suffix == QLatin1String("csv"))
        return SheetFormat::Csv;
    return std::nullopt;
}

std::unique_ptr<SheetReader> openSheet(const QString &path, SheetFormat format, const CsvOptions &csv,
                                       const std::optional<QString> &sheet)
{
    switch (format) {
    case SheetFormat::Xlsx:
        return std::make_unique<XlsxReader>(path, sheet);
    case SheetFormat::Ods:
        return std::make_unique<OdsReader>(path, sheet);
    case SheetFormat::Csv:
        // Csv breaks out of the switch so its reader is made after it.
        break;
    }
    return std::make_unique<CsvReader>(path, csv);
}

std::optional<CheckedSheet> readCheckedSheet(SheetReader &reader, const std::vector<SheetColumn> &columns,
                                             ExchangeProgress &progress)
{
    CheckedSheet sheet;
    SheetRow row;
    // The first row the reader gives is the header; an empty sheet is refused as row 1.
    if (!reader.next(row))
        refuseAt(reader, 1, QStringLiteral("标题行"), QStringLiteral("工作表是空的，没有标题行"));
    const HeaderMatch match = matchHeader(reader, row, columns);
    // targets[k] is the table column of the k-th value in each row.
    for (const auto &[cell, column] : match.cellToColumn)
        sheet.targets.push_back(column);
    if (!match.ignored.isEmpty())
        sheet.notes << QStringLiteral("表中没有这些列，已忽略：%1").arg(match.ignored.join(QStringLiteral("、")));

    progress.setTotal(kSheetProgressParts);
    PartsProgress parts(progress);
    CellConverter converter;
    // Stands in for cells past the end of a short row and converts to NULL.
    const SheetCell none;
    while (reader.next(row)) {
        for (const auto &[cell, column] : match.cellToColumn) {
            try {
                // Every row appends exactly targets.size() values, which the writer relies on.
                converter.convert(cell < row.cells.size() ? row.cells[cell] : none, columns[column], sheet.values);
            } catch (const Refusal &refusal) {
                refuseAt(reader, row.number,
                         QStringLiteral("字段“%1”（%2列）").arg(text::fromGbk(columns[column].name), columnLetters(cell)),
                         refusal.reason);
            }
        }
        // Progress and the stop check run only every 1024 rows, to keep them cheap.
        if (++sheet.rows % 1024 == 0) {
            // Thousandths map directly onto parts: 375‰ read gives part 375.
            parts.to(reader.permilleRead() * kSheetProgressParts / 1000);
            if (progress.stopRequested())
                return std::nullopt;
        }
    }
    parts.to(kSheetProgressParts);
    return sheet;
}

SheetImportResult writeCheckedSheet(dataset::TSqliteDB &db, const std::string &tableName,
                                    const std::vector<SheetColumn> &columns, const CheckedSheet &sheet,
                                    ExchangeProgress &progress)
{
    SheetImportResult result;
    result.notes = sheet.notes;
    // With two targets this builds insert into <table> (<a>,<b>) values (?,?), with one
    // placeholder per target in target order.
    std::string sql = "insert into " + quotedName(tableName) + " (";
    std::string parameters;
    for (size_t k = 0; k < sheet.targets.size(); ++k) {
        if (k > 0) {
            sql += ',';
            parameters += ',';
        }
        sql += quotedName(columns[sheet.targets[k]].name);
        parameters += '?';
    }
    sql += ") values (" + parameters + ")";

    progress.setTotal(kSheetProgressParts);
    PartsProgress parts(progress);
    // The step is committed only after the transaction finishes without an exception.
    dataset::TWriteStep step(db.WriteHistory(), text::toGbk(QStringLiteral("导入")));
    try {
        dataset::InTransaction(db, dataset::TBegin::Exclusive, [&] {
            const engine::StatementHandle statement = db.CompileStatement(sql);
            sqlite3_stmt *insert = statement.get();
            // The values are read back in the order readCheckedSheet appended them: rows × targets
            // values.
            ValueCursor cursor(sheet.values);
            // This buffer is overwritten by each text, so texts are bound with SQLITE_TRANSIENT.
            std::string converted;
            for (int64_t r = 0; r < sheet.rows; ++r) {
                for (size_t k = 0; k < sheet.targets.size(); ++k) {
                    const StoredValue value = cursor.next();
                    const int parameter = int(k) + 1;
                    switch (value.tag) {
                    case ValueTag::Null:
                        sqlite3_bind_null(insert, parameter);
                        break;
                    case ValueTag::Integer:
                        sqlite3_bind_int64(insert, parameter, value.integer);
                        break;
                    case ValueTag::Real:
                        sqlite3_bind_double(insert, parameter, value.real);
                        break;
                    case ValueTag::Text:
                        // A connection in UTF-8 mode holds its texts as UTF-8.
                        converted = db.Utf8Mode() ? text::gbkToUtf8(value.bytes) : std::string(value.bytes);
                        sqlite3_bind_text(insert, parameter, converted.data(), int(converted.size()), SQLITE_TRANSIENT);
                        break;
                    case ValueTag::Blob:
                        // SQLITE_STATIC is possible here because the bytes point into
                        // sheet.values, which outlives every step.
                        sqlite3_bind_blob(insert, parameter, value.bytes.data(), int(value.bytes.size()),
                                          SQLITE_STATIC);
                        break;
                    }
                }
                if (sqlite3_step(insert) != SQLITE_DONE)
                    throw dataset::EDatabaseError(text::toGbk(QStringLiteral("无法导入第%1条数据：").arg(r + 1))
                                                  + db.EngineMessage());
                // The reset lets the same statement run again for the next row; every parameter is
                // bound again each row.
                sqlite3_reset(insert);
                if ((r + 1) % 1024 == 0) {
                    // For example, 2048 of 8192 rows gives part 250; rows is at least r + 1 here,
                    // so the division never sees zero.
                    parts.to(int((r + 1) * kSheetProgressParts / sheet.rows));
                    if (progress.stopRequested())
                        throw Stopped{};
                }
            }
        });
    } catch (const Stopped &) {
        // rowsAdded stays 0 and the write step is not committed.
        result.stopped = true;
        return result;
    }
    step.commit();
    parts.to(kSheetProgressParts);
    result.rowsAdded = sheet.rows;
    return result;
}

SheetImportResult importSheet(dataset::TSqliteDB &db, const std::string &tableName, SheetReader &reader,
                              ExchangeProgress &progress)
{
    const std::vector<SheetColumn> columns = sheetColumns(db, tableName);
    // Keeps the progress shown through both phases.
    ProgressShown shown(progress);
    const std::optional<CheckedSheet> sheet = readCheckedSheet(reader, columns, progress);
    if (!sheet) {
        SheetImportResult stopped;
        stopped.stopped = true;
        return stopped;
    }
    return writeCheckedSheet(db, tableName, columns, *sheet, progress);
}

} // namespace torvik::exchange
