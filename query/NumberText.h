#pragma once

// Numbers as a user types them into a filter or an expression: an optional
// sign, digits, an optional decimal point with digits ("-12", "3.5", ".5").
// No exponent, no thousands separator: what else is typed is no number.

#include "query/SqlValue.h"

#include <optional>
#include <string_view>

namespace torvik::query {

// The whole text, without the blanks around it, as a number: an integer when it has no decimal point and
// fits 64 bits, otherwise a real. None for anything else, and for a number
// a double cannot hold (see readNumber).
std::optional<SqlValue> parseNumber(std::string_view text);

// How an unsigned number token (numberLength's) converts: a double holds
// neither a number past its range nor one whose non-zero digits would all
// vanish (0.000…1 with some 330 zeros).
enum class NumberFault { None, TooLarge, TooSmall };
struct NumberReading {
    SqlValue value;
    NumberFault fault = NumberFault::None;
};
// token: an optional "-" and what numberLength measures, nothing else.
NumberReading readNumber(std::string_view token);

// The length of the unsigned number that begins text (digits, then a point
// and digits); 0 when none begins it.
size_t numberLength(std::string_view text);

} // namespace torvik::query
