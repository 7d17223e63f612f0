#include "exchange/TextFileStream.h"

#include "exchange/FileError.h"
#include "exchange/TextFileLines.h"

#include <cassert>

namespace torvik::exchange {

namespace {

constexpr qint64 kChunk = qint64(1) << 20;
const QString kCannotRead = QStringLiteral("无法读取文件");

} // namespace

TextFileStream::TextFileStream(const QString &path) : path_(path), file_(path)
{
    refuseFolder(kCannotRead, path);
    if (!file_.open(QIODevice::ReadOnly))
        failed();
    // Counted as splitLines splits: CR LF, LF or a lone CR ends a line, and
    // text after the last break is one more line.
    std::string chunk(size_t(kChunk), '\0');
    bool afterCr = false;
    bool text = false;
    qint64 got = 0;
    while ((got = file_.read(chunk.data(), kChunk)) > 0) {
        for (const char c : std::string_view(chunk.data(), size_t(got))) {
            if (c == '\n') {
                if (!afterCr)
                    ++count_;
                afterCr = false;
                text = false;
            } else if (c == '\r') {
                ++count_;
                afterCr = true;
                text = false;
            } else {
                afterCr = false;
                text = true;
            }
        }
    }
    if (got < 0 || !file_.seek(0))
        failed();
    if (text)
        ++count_;
}

void TextFileStream::failed() const
{
    throwFileError(kCannotRead, path_, file_.errorString());
}

bool TextFileStream::readMore()
{
    if (atEnd_)
        return false;
    buffer_.erase(0, position_);
    position_ = 0;
    const size_t kept = buffer_.size();
    buffer_.resize(kept + size_t(kChunk));
    const qint64 got = file_.read(buffer_.data() + kept, kChunk);
    if (got < 0)
        failed();
    buffer_.resize(kept + size_t(got));
    atEnd_ = got == 0;
    return !atEnd_;
}

std::string_view TextFileStream::line(int index, std::string &)
{
    assert(index == next_);
    (void)index;
    ++next_;
    size_t searched = position_;
    for (;;) {
        size_t at = searched;
        while (at < buffer_.size() && buffer_[at] != '\n' && buffer_[at] != '\r')
            ++at;
        // A CR as the buffer's last byte may be the first half of a CR LF.
        const bool needMore = at == buffer_.size() || (buffer_[at] == '\r' && at + 1 == buffer_.size());
        if (needMore && !atEnd_) {
            // Reading moves the unread part to the buffer's start.
            const size_t offset = at - position_;
            readMore();
            searched = position_ + offset;
            continue;
        }
        const std::string_view line(buffer_.data() + position_, at - position_);
        position_ = at;
        if (at < buffer_.size()) {
            position_ = at + 1;
            if (buffer_[at] == '\r' && position_ < buffer_.size() && buffer_[position_] == '\n')
                ++position_;
        }
        return isTitleLine(line) ? std::string_view() : line;
    }
}

} // namespace torvik::exchange
