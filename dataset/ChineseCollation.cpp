#include "dataset/ChineseCollation.h"

#include <QCollator>
#include <QLocale>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace torvik::dataset {

namespace {

// One per connection: the collator and decoder are made once, and the decode
// buffers are kept, because a sort of many rows compares millions of times.
class ChineseCollationState {
public:
    explicit ChineseCollationState(bool utf8Mode)
        : collator_(QLocale(QLocale::Chinese, QLocale::China)),
          decoder_(utf8Mode ? "UTF-8" : "GBK", QStringConverter::Flag::Stateless)
    {
        collator_.setCaseSensitivity(Qt::CaseSensitive);
    }

    int compare(const char *a, int aLength, const char *b, int bLength)
    {
        if (aLength == bLength && std::memcmp(a, b, size_t(aLength)) == 0)
            return 0;
        // A sort compares one text with many in turn: a side decoded for
        // the last comparison is taken as it is.
        if (right_.holds(a, aLength) || left_.holds(b, bLength))
            std::swap(left_, right_);
        const int r = collator_.compare(left_.decoded(a, aLength, decoder_), right_.decoded(b, bLength, decoder_));
        if (r != 0)
            return r < 0 ? -1 : 1;
        // Texts the collator holds equal (damaged bytes decoding alike) still
        // need one order, or the engine's sort is not a sort.
        const int common = std::memcmp(a, b, size_t(std::min(aLength, bLength)));
        return common != 0 ? (common < 0 ? -1 : 1) : (aLength < bLength ? -1 : aLength > bLength ? 1 : 0);
    }

private:
    // The bytes of one side and their decoded text.
    class Side {
    public:
        bool holds(const char *bytes, int length) const
        {
            return bytes_.size() == qsizetype(length) && std::memcmp(bytes_.constData(), bytes, size_t(length)) == 0;
        }

        QStringView decoded(const char *bytes, int length, QStringDecoder &decoder)
        {
            if (holds(bytes, length))
                return QStringView(text_.data(), text_.size());
            bytes_.resize(length);
            std::memcpy(bytes_.data(), bytes, size_t(length));
            text_.resize(length);
            if (std::all_of(bytes, bytes + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
                std::transform(bytes, bytes + length, text_.data(), [](char c) { return QChar(c); });
                return QStringView(text_.data(), text_.size());
            }
            // The decoder swallows a lead byte left without its trail at the
            // end; a line feed after it (never a trail byte) makes it decode
            // as U+FFFD, and is dropped again.
            if (endsInLeadByte(bytes, length))
                bytes_.append('\n');
            text_.resize(decoder.requiredSpace(bytes_.size()));
            const QChar *end = decoder.appendToBuffer(text_.data(), bytes_);
            text_.resize(end - text_.data() - (bytes_.size() > length ? 1 : 0));
            bytes_.resize(length);
            return QStringView(text_.data(), text_.size());
        }

    private:
        static bool endsInLeadByte(const char *bytes, int length)
        {
            int i = 0;
            while (i < length)
                i += static_cast<unsigned char>(bytes[i]) >= 0x81 ? 2 : 1;
            return i > length;
        }

        QByteArray bytes_;
        QVarLengthArray<QChar, 64> text_;
    };

    QCollator collator_;
    QStringDecoder decoder_;
    Side left_;
    Side right_;
};

int compareChinese(void *state, int aLength, const void *a, int bLength, const void *b)
{
    return static_cast<ChineseCollationState *>(state)->compare(static_cast<const char *>(a), aLength,
                                                               static_cast<const char *>(b), bLength);
}

void dropState(void *state)
{
    std::unique_ptr<ChineseCollationState> owned(static_cast<ChineseCollationState *>(state));
}

} // namespace

void registerChineseCollation(sqlite3 *connection, bool utf8Mode)
{
    auto state = std::make_unique<ChineseCollationState>(utf8Mode);
    // The engine calls dropState when the connection closes, and also when
    // the registration itself fails.
    sqlite3_create_collation_v2(connection, kChineseCollation, SQLITE_UTF8, state.release(), compareChinese, dropState);
}

} // namespace torvik::dataset
