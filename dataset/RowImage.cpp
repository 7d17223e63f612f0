/*
 * Encodes engine values into row images and back: each value is a tag byte for its storage class,
 * followed by a zigzag varint, eight raw bytes, or a length varint and the bytes themselves.
 * appendImageValue and readImageValue are exact inverses, and TRowImageReader walks an image one
 * value at a time for bindRowImage, imageColumnCount and sameRow. Decoded texts and blobs are
 * views into the image, so the image must outlive them and any statement bound from it.
 */
#include "dataset/RowImage.h"

#include <sqlite3.h>

#include <cassert>
#include <cstring>

namespace torvik::dataset {

namespace {

uint64_t zigzag(int64_t value)
{
    // Maps signed to unsigned so that small magnitudes stay small: 0 to 0, -1 to 1, 1 to 2, -2 to
    // 3; value >> 63 is all ones for a negative value.
    return (uint64_t(value) << 1) ^ uint64_t(value >> 63);
}

int64_t unzigzag(uint64_t value)
{
    // Inverse of zigzag: 3 gives 1 ^ -1 = -2, and 2 gives 1.
    return int64_t(value >> 1) ^ -int64_t(value & 1);
}

} // namespace

void appendVarint(std::string &out, uint64_t value)
{
    // Seven bits per byte, lowest first, with the high bit set while more bytes follow: 300 writes
    // 0xAC 0x02, and a full 64-bit value takes ten bytes.
    while (value >= 0x80) {
        out += char(0x80 | (value & 0x7F));
        value >>= 7;
    }
    out += char(value);
}

void appendSignedVarint(std::string &out, int64_t value)
{
    appendVarint(out, zigzag(value));
}

int64_t readSignedVarint(std::string_view in, size_t &position)
{
    return unzigzag(readVarint(in, position));
}

uint64_t readVarint(std::string_view in, size_t &position)
{
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        // The assert stops on a varint cut off by the end of the input, or one running past 64
        // bits.
        assert(position < in.size() && shift < 64);
        const auto byte = uint8_t(in[position++]);
        value |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
}

TImageValue imageValueOf(sqlite3_value *value)
{
    TImageValue result;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        result.storage = TStorageClass::Integer;
        result.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        result.storage = TStorageClass::Real;
        result.real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT: {
        result.storage = TStorageClass::Text;
        // The text is fetched before its byte count so that the count describes the same converted
        // text; a null pointer reads as an empty view.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
        result.bytes = std::string_view(text ? text : "", size_t(sqlite3_value_bytes(value)));
        break;
    }
    case SQLITE_BLOB: {
        result.storage = TStorageClass::Blob;
        const auto *blob = static_cast<const char *>(sqlite3_value_blob(value));
        result.bytes = std::string_view(blob ? blob : "", size_t(sqlite3_value_bytes(value)));
        break;
    }
    // NULL keeps the default storage, Null.
    default:
        break;
    }
    return result;
}

void appendImageValue(std::string &image, const TImageValue &value)
{
    // The tag is the enum's value, 0 for Null through 4 for Blob, which readImageValue asserts on.
    image += char(value.storage);
    switch (value.storage) {
    case TStorageClass::Null:
        break;
    case TStorageClass::Integer:
        appendVarint(image, zigzag(value.integer));
        break;
    case TStorageClass::Real: {
        // The double's eight bytes in host order, so the bits come back unchanged, NaN payloads
        // and the sign of zero included.
        char bytes[sizeof value.real];
        std::memcpy(bytes, &value.real, sizeof value.real);
        image.append(bytes, sizeof bytes);
        break;
    }
    case TStorageClass::Text:
    case TStorageClass::Blob:
        // The length comes first: the text "abc" writes tag 3, the byte 3, then a, b, c.
        appendVarint(image, value.bytes.size());
        image.append(value.bytes);
        break;
    }
}

void appendImageValue(std::string &image, sqlite3_value *value)
{
    appendImageValue(image, imageValueOf(value));
}

TImageValue readImageValue(std::string_view in, size_t &position)
{
    assert(position < in.size());
    TImageValue value;
    const auto tag = uint8_t(in[position++]);
    assert(tag <= uint8_t(TStorageClass::Blob));
    value.storage = TStorageClass(tag);
    switch (value.storage) {
    case TStorageClass::Null:
        break;
    case TStorageClass::Integer:
        value.integer = unzigzag(readVarint(in, position));
        break;
    case TStorageClass::Real:
        assert(position + sizeof value.real <= in.size());
        std::memcpy(&value.real, in.data() + position, sizeof value.real);
        position += sizeof value.real;
        break;
    case TStorageClass::Text:
    case TStorageClass::Blob: {
        const size_t length = size_t(readVarint(in, position));
        assert(length <= in.size() - position);
        // A view into in, not a copy.
        value.bytes = in.substr(position, length);
        position += length;
        break;
    }
    }
    return value;
}

bool sameValue(const TImageValue &a, const TImageValue &b, bool realColumn)
{
    if (a.storage == b.storage) {
        switch (a.storage) {
        case TStorageClass::Null:
            return true;
        case TStorageClass::Integer:
            return a.integer == b.integer;
        case TStorageClass::Real:
            // Compared bitwise, so a NaN equals the same NaN and 0.0 differs from -0.0.
            return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
        case TStorageClass::Text:
        case TStorageClass::Blob:
            return a.bytes == b.bytes;
        }
    }
    if (!realColumn)
        return false;
    // Otherwise only an integer and a real can match, in either order.
    const TImageValue &integer = a.storage == TStorageClass::Integer ? a : b;
    const TImageValue &other = &integer == &a ? b : a;
    if (integer.storage != TStorageClass::Integer || other.storage != TStorageClass::Real)
        return false;
    // Exactly: past 2^53 an integer does not survive the trip through a
    // double, so the real is brought to an integer, not the other way.
    constexpr double kRange = 9223372036854775808.0; // 2^63
    // NaN and reals outside the int64 range fail here, before the cast, which is undefined for
    // them.
    if (!(other.real >= -kRange && other.real < kRange))
        return false;
    const auto whole = int64_t(other.real);
    // Integer 3 matches real 3.0; real 3.5 truncates to 3, but 3.0 differs from 3.5, so it does
    // not match.
    return whole == integer.integer && double(whole) == other.real;
}

std::string rowImageOfColumns(sqlite3_stmt *statement, int count)
{
    std::string image;
    for (int i = 0; i < count; ++i)
        appendImageValue(image, sqlite3_column_value(statement, i));
    return image;
}

TImageValue TRowImageReader::next()
{
    return readImageValue(image_, position_);
}

int imageColumnCount(std::string_view image)
{
    int count = 0;
    for (TRowImageReader reader(image); !reader.atEnd(); reader.next())
        ++count;
    return count;
}

void bindImageValue(sqlite3_stmt *statement, int parameter, const TImageValue &value)
{
    // Texts and blobs bind with SQLITE_STATIC, so the engine reads the viewed bytes in place until
    // they are rebound or the statement is finalized.
    switch (value.storage) {
    case TStorageClass::Null:
        sqlite3_bind_null(statement, parameter);
        break;
    case TStorageClass::Integer:
        sqlite3_bind_int64(statement, parameter, value.integer);
        break;
    case TStorageClass::Real:
        sqlite3_bind_double(statement, parameter, value.real);
        break;
    case TStorageClass::Text:
        // An empty text stays a text: the pointer must not be null either.
        sqlite3_bind_text64(statement, parameter, value.bytes.empty() ? "" : value.bytes.data(), value.bytes.size(),
                            SQLITE_STATIC, SQLITE_UTF8);
        break;
    case TStorageClass::Blob:
        // A zero-length blob stays a blob: the pointer must not be null.
        sqlite3_bind_blob64(statement, parameter, value.bytes.empty() ? "" : value.bytes.data(), value.bytes.size(),
                            SQLITE_STATIC);
        break;
    }
}

void bindRowImage(sqlite3_stmt *statement, int firstParameter, std::string_view image)
{
    int parameter = firstParameter;
    // Parameters are numbered in image order, and each value's bytes still point into image.
    for (TRowImageReader reader(image); !reader.atEnd(); ++parameter)
        bindImageValue(statement, parameter, reader.next());
}

bool sameRow(std::string_view a, std::string_view b, const std::vector<bool> &realColumns)
{
    TRowImageReader left(a);
    TRowImageReader right(b);
    for (size_t column = 0; !left.atEnd() && !right.atEnd(); ++column) {
        // Columns past the end of realColumns compare as non-REAL.
        const bool real = column < realColumns.size() && realColumns[column];
        if (!sameValue(left.next(), right.next(), real))
            return false;
    }
    // Images with different numbers of values differ, even when the columns they share match.
    return left.atEnd() && right.atEnd();
}

} // namespace torvik::dataset
