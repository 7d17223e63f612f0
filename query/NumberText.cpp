#include "query/NumberText.h"

#include "dataset/AsciiText.h"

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
    const std::string_view digits = text[0] == '+' ? body : text;
    if (body.find('.') == std::string_view::npos) {
        int64_t integer = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), integer);
        if (error == std::errc() && end == digits.data() + digits.size())
            return SqlValue(integer);
    }
    double real = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), real);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return SqlValue(real);
}

} // namespace torvik::query
