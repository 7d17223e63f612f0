/*
 * Encodes and decodes the compact value form. Integers are zigzag-mapped and then written as
 * varints; reals are copied as raw host-order bytes; texts and blobs carry a varint length.
 * ValueCursor reverses each append step for step and expects the tags in the order written.
 */
#include "exchange/SheetValues.h"

#include <cassert>
#include <cstring>

namespace torvik::exchange {

namespace {

void appendVarint(std::string &out, uint64_t value)
{
    // Seven bits per byte, lowest first, with the high bit marking that more follow: 300 becomes
    // 0xAC 0x02.
    while (value >= 0x80) {
        out += char((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += char(value);
}

} // namespace

void appendNull(std::string &out)
{
    out += char(ValueTag::Null);
}

void appendInteger(std::string &out, int64_t value)
{
    out += char(ValueTag::Integer);
    // Zigzag keeps small negative numbers short: 0, -1, 1, -2 map to 0, 1, 2, 3.
    appendVarint(out, (uint64_t(value) << 1) ^ uint64_t(value >> 63));
}

void appendReal(std::string &out, double value)
{
    out += char(ValueTag::Real);
    char bytes[sizeof value];
    // memcpy copies the bits exactly, and the cursor reads them back the same way.
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

void appendBytes(std::string &out, ValueTag tag, std::string_view bytes)
{
    assert(tag == ValueTag::Text || tag == ValueTag::Blob);
    out += char(tag);
    appendVarint(out, bytes.size());
    out.append(bytes);
}

uint64_t ValueCursor::varint()
{
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        assert(at_ < values_.size());
        const auto byte = static_cast<unsigned char>(values_[at_++]);
        value |= uint64_t(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
    }
}

StoredValue ValueCursor::next()
{
    assert(at_ < values_.size());
    StoredValue value;
    value.tag = static_cast<ValueTag>(values_[at_++]);
    switch (value.tag) {
    case ValueTag::Null:
        break;
    case ValueTag::Integer: {
        const uint64_t zigzag = varint();
        // The inverse of zigzag: 3 gives 1 XOR -1, which is -2.
        value.integer = int64_t(zigzag >> 1) ^ -int64_t(zigzag & 1);
        break;
    }
    case ValueTag::Real:
        assert(at_ + sizeof value.real <= values_.size());
        std::memcpy(&value.real, values_.data() + at_, sizeof value.real);
        at_ += sizeof value.real;
        break;
    case ValueTag::Text:
    case ValueTag::Blob: {
        const size_t size = size_t(varint());
        assert(at_ + size <= values_.size());
        // The view points into the cursor's buffer, so it is valid only while that buffer lives.
        value.bytes = values_.substr(at_, size);
        at_ += size;
        break;
    }
    }
    return value;
}

} // namespace torvik::exchange
