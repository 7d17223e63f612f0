/*
 * Builds a CSV file in memory row by row. Each value becomes a field appended to out_, quoted when
 * it holds the separator, a quote or a line break. endRow hands out_ to the ExportFile once it
 * reaches 64 KiB, and finish writes the rest and commits, so the target is replaced only after the
 * last byte is written.
 */
#include "exchange/CsvWriter.h"

#include "exchange/NumberText.h"

#include <charconv>

namespace torvik::exchange {

namespace {

constexpr size_t kPieceBytes = 1 << 16;

} // namespace

CsvWriter::CsvWriter(const QString &path, const CsvOptions &options) : options_(options), file_(path)
{
    if (options_.encoding == CsvEncoding::Utf8)
        out_ = "\xEF\xBB\xBF";
}

void CsvWriter::field(std::string_view bytes)
{
    if (!firstInRow_)
        out_ += options_.separator;
    firstInRow_ = false;
    // In GBK a trail byte may equal a separator such as "|" or "@": such a
    // field is quoted without need, which every reader takes.
    if (bytes.find_first_of(std::string_view{"\"\r\n"}) == std::string_view::npos
        && bytes.find(options_.separator) == std::string_view::npos) {
        out_.append(bytes);
        return;
    }
    out_ += '"';
    for (const char c : bytes) {
        out_ += c;
        if (c == '"')
            out_ += '"';
    }
    out_ += '"';
}

CellForm CsvWriter::integer(int64_t value)
{
    // 24 bytes hold any int64_t, whose longest form, the minimum, has 20 characters.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    field(std::string_view(buffer, size_t(result.ptr - buffer)));
    return CellForm::Number;
}

CellForm CsvWriter::real(double value)
{
    field(shortestReal(value));
    return CellForm::Number;
}

void CsvWriter::text(std::string_view gbk)
{
    // GBK files take the stored bytes unchanged; UTF-8 files go through the shared decoder.
    if (options_.encoding == CsvEncoding::Gbk) {
        field(gbk);
        return;
    }
    field(utf8_.utf8(gbk));
}

void CsvWriter::empty()
{
    field({});
}

void CsvWriter::endRow()
{
    out_ += "\r\n";
    firstInRow_ = true;
    flushWhenFull();
}

void CsvWriter::flushWhenFull()
{
    if (out_.size() < kPieceBytes)
        return;
    file_.write(out_);
    out_.clear();
}

void CsvWriter::finish()
{
    file_.write(out_);
    out_.clear();
    file_.commit();
}

} // namespace torvik::exchange
