#include "dataset/RowImage.h"

#include <sqlite3.h>

#include <cassert>
#include <cstring>

namespace torvik::dataset {

namespace {

uint64_t zigzag(int64_t value)
{
    return (uint64_t(value) << 1) ^ uint64_t(value >> 63);
}

int64_t unzigzag(uint64_t value)
{
    return int64_t(value >> 1) ^ -int64_t(value & 1);
}

void appendBytes(std::string &image, TStorageClass storage, const void *data, int length)
{
    image += char(storage);
    appendVarint(image, uint64_t(length));
    if (length > 0)
        image.append(static_cast<const char *>(data), size_t(length));
}

} // namespace

void appendVarint(std::string &out, uint64_t value)
{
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
        assert(position < in.size() && shift < 64);
        const auto byte = uint8_t(in[position++]);
        value |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
}

void appendImageValue(std::string &image, sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        image += char(TStorageClass::Integer);
        appendVarint(image, zigzag(sqlite3_value_int64(value)));
        break;
    case SQLITE_FLOAT: {
        const double real = sqlite3_value_double(value);
        char bytes[sizeof real];
        std::memcpy(bytes, &real, sizeof real);
        image += char(TStorageClass::Real);
        image.append(bytes, sizeof bytes);
        break;
    }
    case SQLITE_TEXT: {
        const unsigned char *text = sqlite3_value_text(value);
        appendBytes(image, TStorageClass::Text, text, sqlite3_value_bytes(value));
        break;
    }
    case SQLITE_BLOB: {
        const void *blob = sqlite3_value_blob(value);
        appendBytes(image, TStorageClass::Blob, blob, sqlite3_value_bytes(value));
        break;
    }
    default:
        image += char(TStorageClass::Null);
        break;
    }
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
    assert(!atEnd());
    TImageValue value;
    value.storage = TStorageClass(image_[position_++]);
    switch (value.storage) {
    case TStorageClass::Null:
        break;
    case TStorageClass::Integer:
        value.integer = unzigzag(readVarint(image_, position_));
        break;
    case TStorageClass::Real:
        assert(position_ + sizeof value.real <= image_.size());
        std::memcpy(&value.real, image_.data() + position_, sizeof value.real);
        position_ += sizeof value.real;
        break;
    case TStorageClass::Text:
    case TStorageClass::Blob: {
        const size_t length = size_t(readVarint(image_, position_));
        assert(position_ + length <= image_.size());
        value.bytes = image_.substr(position_, length);
        position_ += length;
        break;
    }
    }
    return value;
}

int imageColumnCount(std::string_view image)
{
    int count = 0;
    for (TRowImageReader reader(image); !reader.atEnd(); reader.next())
        ++count;
    return count;
}

void bindRowImage(sqlite3_stmt *statement, int firstParameter, std::string_view image)
{
    int parameter = firstParameter;
    for (TRowImageReader reader(image); !reader.atEnd(); ++parameter) {
        const TImageValue value = reader.next();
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
            // The image outlives the statement's run: no copy needed.
            sqlite3_bind_text64(statement, parameter, value.bytes.data(), value.bytes.size(), SQLITE_STATIC,
                                SQLITE_UTF8);
            break;
        case TStorageClass::Blob:
            // A zero-length blob stays a blob: the pointer must not be null.
            sqlite3_bind_blob64(statement, parameter, value.bytes.empty() ? "" : value.bytes.data(),
                                value.bytes.size(), SQLITE_STATIC);
            break;
        }
    }
}

bool sameRow(std::string_view a, std::string_view b, const std::vector<bool> &realColumns)
{
    TRowImageReader left(a);
    TRowImageReader right(b);
    for (size_t column = 0; !left.atEnd() && !right.atEnd(); ++column) {
        const TImageValue x = left.next();
        const TImageValue y = right.next();
        if (x.storage == y.storage) {
            const bool equal = x.storage == TStorageClass::Null      ? true
                               : x.storage == TStorageClass::Integer ? x.integer == y.integer
                               : x.storage == TStorageClass::Real    ? std::memcmp(&x.real, &y.real, sizeof x.real) == 0
                                                                     : x.bytes == y.bytes;
            if (!equal)
                return false;
            continue;
        }
        const bool real = column < realColumns.size() && realColumns[column];
        const TImageValue *integer = x.storage == TStorageClass::Integer ? &x : &y;
        const TImageValue *other = integer == &x ? &y : &x;
        if (!real || integer->storage != TStorageClass::Integer || other->storage != TStorageClass::Real ||
            double(integer->integer) != other->real)
            return false;
    }
    return left.atEnd() && right.atEnd();
}

} // namespace torvik::dataset
