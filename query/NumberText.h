#pragma once

// Numbers as a user types them into a filter or an expression: an optional
// sign, digits, an optional decimal point with digits ("-12", "3.5", ".5").
// No exponent, no thousands separator: what else is typed is no number.

#include "query/SqlValue.h"

#include <optional>
#include <string_view>

namespace torvik::query {

// The whole text, without the blanks around it, as a number: an integer when it has no decimal point and
// fits 64 bits, otherwise a real. None for anything else.
std::optional<SqlValue> parseNumber(std::string_view text);

// The length of the unsigned number that begins text (digits, then a point
// and digits); 0 when none begins it.
size_t numberLength(std::string_view text);

} // namespace torvik::query
