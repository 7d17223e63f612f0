/*
 * Writes a stored value as SQL literal text, with the form chosen by storage class: integers in
 * decimal, reals with 17 significant digits, text quoted or as a cast hex blob, blobs in hex, and
 * anything else as NULL.
 */
#include "compare/SqlLiteral.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

namespace torvik::compare {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string hexOf(const std::string &bytes)
{
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // The high nibble comes first, then the low, so a byte 0xA5 gives "A5".
        hex.push_back(kHexDigits[(unsigned char)byte >> 4]);
        hex.push_back(kHexDigits[(unsigned char)byte & 15]);
    }
    return hex;
}

bool needsHex(const std::string &text)
{
    for (const char byte : text)
        if ((unsigned char)byte < 0x20 || byte == 0x7F)
            return true;
    return false;
}

std::string realLiteral(double value)
{
    // Infinity has no digits to print, so an exponent beyond the double range stands for it.
    if (std::isinf(value))
        return value > 0 ? "9e999" : "-9e999";
    char digits[40];
    // 17 significant digits are enough to give back the same double: 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(digits, sizeof digits, "%.17g", value);
    std::string literal(digits);
    // A whole real such as 3.0 prints as "3", which would read back as an integer; the ".0" keeps
    // it a real.
    if (literal.find_first_of(".e") == std::string::npos)
        literal += ".0";
    return literal;
}

std::string quoted(const std::string &text)
{
    std::string literal = "'";
    for (const char byte : text) {
        literal.push_back(byte);
        // A quote inside the text is doubled, so 'it''s' reads back as it's.
        if (byte == '\'')
            literal.push_back('\'');
    }
    return literal + "'";
}

} // namespace

std::string sqlLiteral(const StoredValue &value)
{
    switch (value.storageClass) {
    case SQLITE_INTEGER:
        return std::to_string(value.integer);
    case SQLITE_FLOAT:
        return realLiteral(value.real);
    case SQLITE_TEXT:
        return needsHex(value.bytes) ? "CAST(X'" + hexOf(value.bytes) + "' AS TEXT)" : quoted(value.bytes);
    case SQLITE_BLOB:
        return "X'" + hexOf(value.bytes) + "'";
    default:
        return "NULL";
    }
}

} // namespace torvik::compare
