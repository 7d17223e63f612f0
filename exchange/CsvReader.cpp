/*
 * Reads a CSV file as a sheet, one record per call to next. readMore pulls 64 KiB pieces through a
 * stateful decoder into chunk_, whose next unread character is position_. next walks that text
 * through a quote state machine, gathers the current field in field_, and passes it to endField at
 * each separator or line break. record_ counts records from 1, so that refuse, which always
 * throws, can name the record at fault.
 */
#include "exchange/CsvReader.h"

#include "exchange/FileError.h"

#include <QFileInfo>

#include <algorithm>

namespace torvik::exchange {

namespace {

constexpr qint64 kPieceBytes = 1 << 16;

QStringDecoder decoderFor(CsvEncoding encoding)
{
    if (encoding == CsvEncoding::Gbk)
        return QStringDecoder("GBK");
    // Not stateless: a character may be split between two pieces of the file.
    return QStringDecoder(QStringDecoder::Utf8);
}

} // namespace

std::optional<CsvEncoding> csvEncodingNamed(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("utf-8") || lower == QLatin1String("utf8"))
        return CsvEncoding::Utf8;
    if (lower == QLatin1String("gbk"))
        return CsvEncoding::Gbk;
    return std::nullopt;
}

CsvReader::CsvReader(const QString &path, const CsvOptions &options)
    : path_(path), options_(options), file_(path), decoder_(decoderFor(options.encoding))
{
    refuseFolder(QStringLiteral("无法读取CSV文件"), path);
    if (!file_.open(QIODevice::ReadOnly))
        throwFileError(QStringLiteral("无法读取CSV文件"), path, file_.errorString());
}

QString CsvReader::sheetName() const
{
    return QFileInfo(path_).completeBaseName();
}

void CsvReader::refuse(const QString &reason) const
{
    throwFileError(QStringLiteral("无法导入CSV文件"), path_, QStringLiteral("第%1行：%2").arg(record_).arg(reason));
}

// Thousandths by file position: 65536 of 200000 bytes read gives 327, and an empty file counts as
// fully read.
int CsvReader::permilleRead() const
{
    const qint64 size = file_.size();
    return size > 0 ? int(std::min<qint64>(1000, file_.pos() * 1000 / size)) : 1000;
}

bool CsvReader::readMore()
{
    if (atEnd_)
        return false;
    QByteArray bytes = file_.read(kPieceBytes);
    // An empty read is either the end of the file or a failure; only the device's error state
    // tells which.
    if (bytes.isEmpty()) {
        if (file_.error() != QFileDevice::NoError)
            throwFileError(QStringLiteral("无法读取CSV文件"), path_, file_.errorString());
        atEnd_ = true;
        return false;
    }
    if (!started_) {
        started_ = true;
        // Only the start of the first piece is looked at, and the decoder is swapped before any of
        // its bytes is decoded.
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            bytes.remove(0, 3);
            decoder_ = decoderFor(CsvEncoding::Utf8);
        }
    }
    // Any unread tail comes first. readMore runs only once position_ has reached the end, so in
    // these calls that tail is empty.
    chunk_ = chunk_.mid(position_) + decoder_.decode(bytes);
    position_ = 0;
    // A character split between pieces waits in the decoder without an error, so only bytes that
    // cannot decode end the read.
    if (decoder_.hasError())
        refuse(options_.encoding == CsvEncoding::Gbk ? QStringLiteral("文件内容不是有效的GBK文本")
                                                     : QStringLiteral("文件内容不是有效的UTF-8文本（若是GBK编码，请选择GBK）"));
    return true;
}

void CsvReader::endField(SheetRow &row)
{
    // Checked before the push: a record may hold kSheetMaxColumns cells, and one more field is
    // refused.
    if (row.cells.size() >= size_t(kSheetMaxColumns))
        refuse(QStringLiteral("超过%1列").arg(kSheetMaxColumns));
    SheetCell cell;
    if (!field_.isEmpty()) {
        cell.kind = SheetCell::Kind::Text;
        cell.text = field_;
    }
    row.cells.push_back(std::move(cell));
    field_.clear();
}

bool CsvReader::next(SheetRow &row)
{
    const QChar separator = QLatin1Char(options_.separator);
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    for (;;) {
        row.cells.clear();
        ++record_;
        row.number = record_;
        State state = State::FieldStart;
        bool any = false; // any character of this record read
        for (;;) {
            // At the end of the file an open quote is refused, and nothing read means no more
            // records. A last record without a line break still ends its field, so "a,b" with no
            // final LF gives the cells a and b.
            if (position_ >= chunk_.size() && !readMore()) {
                if (state == State::Quoted)
                    refuse(QStringLiteral("引号没有结束"));
                if (!any)
                    return false;
                endField(row);
                break;
            }
            const QChar c = chunk_.at(position_++);
            any = true;
            // A quote inside quotes ends them only when no second quote follows it: "x""y" reads
            // as x"y.
            if (state == State::Quoted) {
                if (c == QLatin1Char('"'))
                    state = State::QuoteInQuoted;
                else
                    field_ += c;
            } else if (state == State::QuoteInQuoted && c == QLatin1Char('"')) {
                field_ += c;
                state = State::Quoted;
            } else if (c == separator) {
                endField(row);
                state = State::FieldStart;
                continue;
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // CR LF counts as one break. When the CR is the last character of a piece, the
                // next piece is read to look for the LF.
                if (c == QLatin1Char('\r') && (position_ < chunk_.size() || readMore())
                    && chunk_.at(position_) == QLatin1Char('\n'))
                    ++position_;
                endField(row);
                break;
            } else if (state == State::FieldStart && c == QLatin1Char('"')) {
                state = State::Quoted;
            } else {
                // Text after a closing quote, or a quote inside an unquoted
                // field, is kept as it stands, as the common readers do.
                field_ += c;
                state = State::Unquoted;
            }
            if (field_.size() > kSheetMaxCellChars)
                refuse(QStringLiteral("一个字段超过%1个字符").arg(kSheetMaxCellChars));
        }
        // A row that reports itself empty is skipped and the next record is read; record_ still
        // advances.
        if (!row.empty())
            return true;
    }
}

} // namespace torvik::exchange
