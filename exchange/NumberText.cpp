/*
 * Reads and prints numbers in the C locale's form through std::from_chars and std::to_chars, which
 * take no locale. integerLiteral checks the sign and digits itself before parsing, and realLiteral
 * strips one leading plus, which from_chars does not accept. keepsWithSixteenDigits prints with 16
 * significant digits and reads the text back, and wholeNumber turns a double into an int64_t only
 * when nothing is lost.
 */
#include "exchange/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace torvik::exchange {

std::optional<int64_t> integerLiteral(std::string_view text)
{
    // The character check comes first because from_chars takes a minus: "+-5" would become "-5"
    // after the plus is dropped, but here the minus fails as a non-digit.
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    int64_t value = 0;
    // from_chars takes a minus but no plus.
    const std::string_view parsed = text.front() == '+' ? text.substr(1) : text;
    const auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
    // A value past 64 bits, such as "9223372036854775808", gives result_out_of_range and so
    // nullopt; the end check rejects anything left over.
    if (error != std::errc() || end != parsed.data() + parsed.size())
        return std::nullopt;
    return value;
}

std::optional<double> realLiteral(std::string_view text)
{
    std::string_view body = text;
    if (!body.empty() && body.front() == '+')
        body.remove_prefix(1);
    if (body.empty() || body.front() == '+')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    // The end check rejects trailing text, so "1.5x" gives nullopt rather than 1.5.
    if (error != std::errc() || end != body.data() + body.size())
        return std::nullopt;
    return value;
}

std::string shortestReal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool keepsWithSixteenDigits(double value)
{
    if (!std::isfinite(value))
        return false;
    char buffer[64];
    // to_chars with a precision ignores the locale, as the writer must.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
    double back = 0;
    // For 0.1 the 16-digit text is "0.1", which reads back equal; a double that needs a 17th digit
    // reads back as a neighbour and fails the comparison.
    std::from_chars(buffer, result.ptr, back);
    return back == value;
}

std::optional<int64_t> wholeNumber(double value)
{
    // 2^63 is the first double past the range.
    if (!std::isfinite(value) || value != std::trunc(value) || value < -9223372036854775808.0
        || value >= 9223372036854775808.0)
        return std::nullopt;
    return int64_t(value);
}

} // namespace torvik::exchange
