#pragma once

// The checked values of a sheet in a compact byte form, so a million rows
// of forty columns fit in a few dozen megabytes: per value a tag byte, then
// for an integer its zigzag varint, for a real its 8 bytes, for a text or
// blob a varint length and the bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace torvik::exchange {

enum class ValueTag : unsigned char { Null, Integer, Real, Text, Blob };

void appendNull(std::string &out);
void appendInteger(std::string &out, int64_t value);
void appendReal(std::string &out, double value);
void appendBytes(std::string &out, ValueTag tag, std::string_view bytes);

struct StoredValue {
    ValueTag tag = ValueTag::Null;
    int64_t integer = 0;
    double real = 0;
    std::string_view bytes;
};

// Reads the values back in the order they were appended.
class ValueCursor {
public:
    explicit ValueCursor(std::string_view values) : values_(values) {}
    StoredValue next();

private:
    uint64_t varint();
    std::string_view values_;
    size_t at_ = 0;
};

} // namespace torvik::exchange
