/*
 * Turns a table's rows into a text, XML or HTML export, in the stored GBK bytes. begin writes the
 * title line or the opening markup. Each row is then beginRow, one value per field in fieldNames_
 * order, and endRow, and finish closes the document. Everything goes into out_, which is handed to
 * the sink in pieces of about 1 MiB at row ends and once more at finish. Text values a reader
 * could not split back are refused with a message naming the row and field; markup values that are
 * not plain GBK are written as hex.
 */
#include "exchange/ExportLayout.h"

#include "exchange/HexText.h"
#include "text/Gbk.h"

#include <QString>

#include <cassert>

namespace torvik::exchange {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The bytes go to the sink in pieces of about this size: few enough writes
// to cost nothing, small enough that an export of any size holds only one.
constexpr size_t kPieceSize = size_t(1) << 20;

// XML 1.0 cannot hold these control characters even as references.
bool hasForbiddenControl(std::string_view text)
{
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
            return true;
    }
    return false;
}

bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// A text a parser reading GBK takes as it is.
bool isMarkupSafe(std::string_view text)
{
    // Pure ASCII needs no decoding; any other text must pass fromGbkExact.
    return !hasForbiddenControl(text) && (isAscii(text) || text::fromGbkExact(text).has_value());
}

} // namespace

ExportWriter::ExportWriter(const ExportOptions &options, std::string tableName, std::vector<std::string> fieldNames,
                           ExportSink sink)
    : options_(options), tableName_(std::move(tableName)), fieldNames_(std::move(fieldNames)), sink_(std::move(sink))
{
    assert(sink_);
    // Room for a piece and a quarter. A flush happens only once a row ends at or past kPieceSize,
    // so the buffer must also hold that row's overshoot.
    out_.reserve(kPieceSize + kPieceSize / 4);
}

void ExportWriter::escaped(std::string_view text)
{
    // The double quote is escaped too, because the same routine writes attribute values inside
    // double quotes.
    for (const char c : text) {
        switch (c) {
        case '&': out_ += "&amp;"; break;
        case '<': out_ += "&lt;"; break;
        case '>': out_ += "&gt;"; break;
        case '"': out_ += "&quot;"; break;
        default: out_ += c;
        }
    }
}

int ExportWriter::begin()
{
    switch (options_.type) {
    case ExportType::Text:
        if (!options_.titles)
            return 0;
        // The title line is marked by a leading ';', which is why checkTextValue refuses a first
        // value that starts with ';'.
        out_ += ';';
        for (size_t i = 0; i < fieldNames_.size(); ++i) {
            if (i > 0)
                out_ += options_.separator;
            out_ += fieldNames_[i];
        }
        out_ += kLineEnd;
        // The return is the field count when a header of names is written, and 0 otherwise.
        return int(fieldNames_.size());
    case ExportType::Xml:
        markup("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<table name=\"");
        escaped(tableName_);
        markup("\">\r\n");
        return 0;
    case ExportType::Html:
        markup("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"GBK\">\r\n<title>");
        escaped(tableName_);
        markup("</title>\r\n</head>\r\n<body>\r\n<table border=\"1\">\r\n<caption>");
        escaped(tableName_);
        markup("</caption>\r\n<thead>\r\n<tr>");
        for (const std::string &name : fieldNames_) {
            markup("<th>");
            escaped(name);
            markup("</th>");
        }
        markup("</tr>\r\n</thead>\r\n<tbody>\r\n");
        return int(fieldNames_.size());
    }
    return 0;
}

void ExportWriter::beginRow()
{
    column_ = 0;
    ++row_;
    if (options_.type == ExportType::Xml)
        markup("   <record>\r\n");
    else if (options_.type == ExportType::Html)
        markup("<tr>");
}

void ExportWriter::cellValue(std::string_view text, bool blob)
{
    // The caller leaves the opening tag open. This adds either the hex marker attribute or just
    // '>', and then the content.
    if (blob || !isMarkupSafe(text)) {
        markup(options_.type == ExportType::Xml ? " encoding=\"hex\">" : " class=\"hex\">");
        appendHex(out_, text);
    } else {
        out_ += '>';
        escaped(text);
    }
}

void ExportWriter::value(std::string_view text, bool blob)
{
    assert(column_ < fieldNames_.size());
    switch (options_.type) {
    case ExportType::Text: {
        if (column_ > 0)
            out_ += options_.separator;
        const size_t start = out_.size();
        // In text files a blob is written as hex too, and the checks below then run on the hex
        // form.
        if (blob)
            appendHex(out_, text);
        else
            out_.append(text);
        checkTextValue(start);
        break;
    }
    case ExportType::Xml:
        markup("      <field name=\"");
        escaped(fieldNames_[column_]);
        out_ += '"';
        cellValue(text, blob);
        markup("</field>\r\n");
        break;
    case ExportType::Html:
        markup("<td");
        cellValue(text, blob);
        markup("</td>");
        break;
    }
    ++column_;
}

void ExportWriter::endRow()
{
    if (options_.type == ExportType::Xml)
        markup("   </record>\r\n");
    else if (options_.type == ExportType::Html)
        markup("</tr>\r\n");
    else
        out_ += kLineEnd;
    // Flushing only at a row's end keeps each row whole within one piece.
    if (out_.size() >= kPieceSize) {
        sink_(out_);
        out_.clear();
    }
}

void ExportWriter::finish()
{
    if (options_.type == ExportType::Xml)
        markup("</table>\r\n");
    else if (options_.type == ExportType::Html)
        markup("</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n");
    // A final line end follows the closing markup, so the sink is called with at least that.
    out_ += kLineEnd;
    sink_(out_);
    out_.clear();
}

void ExportWriter::checkTextValue(size_t start) const
{
    // One plain pass: this runs for every value of every row.
    const char separator = options_.separator;
    // Every byte appended for this value is checked. With separator ',' the value "a,b" is refused
    // as Separator; when a value holds both a separator and a line break, whichever comes first
    // decides the reason.
    for (size_t at = start; at < out_.size(); ++at) {
        const char c = out_[at];
        if (c == separator)
            refuse(Unreadable::Separator);
        if (c == '\r' || c == '\n')
            refuse(Unreadable::LineBreak);
    }
    // Only the first column is checked for the title mark.
    if (column_ == 0 && start < out_.size() && out_[start] == ';')
        refuse(Unreadable::TitleMark);
}

void ExportWriter::refuse(Unreadable reason) const
{
    // column_ is still this value's column, because value increments it only after the checks.
    // row_ counts from 1, because beginRow increments it first.
    const QString field = text::fromGbk(fieldNames_[column_]);
    QString message;
    if (reason == Unreadable::Separator) {
        const QString shown = options_.separator == '\t' ? QStringLiteral("TAB")
                                                          : QStringLiteral("“%1”").arg(QChar(options_.separator));
        message = QStringLiteral("无法导出：第%1行的字段“%2”的值含有分隔符%3，导入时这一行会错位。"
                                 "请选择一个表中的值都不含有的其它分隔符。")
                      .arg(row_)
                      .arg(field, shown);
    } else if (reason == Unreadable::LineBreak) {
        message = QStringLiteral("无法导出：第%1行的字段“%2”的值含有换行符，文本文件的一行放不下它，"
                                 "导入时这一行会被拆开。请改用XML格式导出。")
                      .arg(row_)
                      .arg(field);
    } else {
        message = QStringLiteral("无法导出：第%1行的第一个字段“%2”的值以“;”开头，导入时这一行会被当作标题行跳过。"
                                 "请改用XML格式导出。")
                      .arg(row_)
                      .arg(field);
    }
    // The message is built as a QString and carried in the exception as GBK bytes.
    throw ExportRefused(text::toGbk(message));
}


} // namespace torvik::exchange
