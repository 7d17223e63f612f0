/*
 * Reads typed numbers. numberLength measures an unsigned digits-point-digits run; readNumber
 * converts a token so measured into an integer or a double and reports range faults; parseNumber
 * trims blanks, requires the whole text to be one signed number and drops faulted readings.
 */
#include "query/NumberText.h"

#include "dataset/AsciiText.h"

#include <cassert>
#include <charconv>

namespace torvik::query {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

size_t numberLength(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const size_t integerDigits = i;
    // "12.5x" measures 4 and "12.x" measures 3, but "." alone measures 0.
    if (i < text.size() && text[i] == '.') {
        size_t j = i + 1;
        while (j < text.size() && isDigit(text[j]))
            ++j;
        // "5." and ".5" are numbers, "." alone is not.
        if (integerDigits > 0 || j > i + 1)
            return j;
    }
    return integerDigits;
}

NumberReading readNumber(std::string_view token)
{
    // The check runs on the text after a minus sign, while the conversions read the whole token.
    const std::string_view body = !token.empty() && token[0] == '-' ? token.substr(1) : token;
    assert(!body.empty() && numberLength(body) == body.size());
    // A point-free token past int64, such as 9223372036854775808, fails this conversion and falls
    // through to double.
    if (body.find('.') == std::string_view::npos) {
        int64_t integer = 0;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), integer);
        if (error == std::errc() && end == token.data() + token.size())
            return {SqlValue(integer)};
    }
    double real = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), real);
    if (error == std::errc::result_out_of_range) {
        // Past the range when a digit before the point is not 0, else the
        // non-zero digits are too far behind it.
        const std::string_view whole = body.substr(0, body.find('.'));
        const bool large = whole.find_first_not_of('0') != std::string_view::npos;
        return {SqlValue(0.0), large ? NumberFault::TooLarge : NumberFault::TooSmall};
    }
    assert(error == std::errc() && end == token.data() + token.size());
    return {SqlValue(real)};
}

std::optional<SqlValue> parseNumber(std::string_view text)
{
    while (!text.empty() && dataset::isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && dataset::isAsciiSpace(text.back()))
        text.remove_suffix(1);
    const bool hasSign = !text.empty() && (text[0] == '-' || text[0] == '+');
    const std::string_view body = hasSign ? text.substr(1) : text;
    if (body.empty() || numberLength(body) != body.size())
        return std::nullopt;
    // std::from_chars rejects a leading '+', so a plus is dropped while a minus is kept.
    const NumberReading reading = readNumber(text[0] == '+' ? body : text);
    if (reading.fault != NumberFault::None)
        return std::nullopt;
    return reading.value;
}

} // namespace torvik::query
