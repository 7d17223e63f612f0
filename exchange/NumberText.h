#pragma once

// Numbers as spreadsheet cells hold them: as text, in the C locale's form
// whatever the user's locale (never a decimal comma), read back exactly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvik::exchange {

// An optional sign and decimal digits, nothing else, within 64 bits.
std::optional<int64_t> integerLiteral(std::string_view text);

// A decimal number (sign, digits, point, exponent) or inf/nan as the C
// library spells them, nothing around it; the nearest double.
std::optional<double> realLiteral(std::string_view text);

// The shortest text that reads back as exactly this double.
std::string shortestReal(double value);

// Whether the number survives a printing with 16 significant digits (the
// spreadsheet writer's form); a real that needs the 17th does not.
bool keepsWithSixteenDigits(double value);

// The value as an integer when it is a whole number within 64 bits.
std::optional<int64_t> wholeNumber(double value);

// Integers a double holds exactly: magnitude at most 2^53.
inline bool doubleHoldsExactly(int64_t value)
{
    constexpr int64_t limit = int64_t(1) << 53;
    return value >= -limit && value <= limit;
}

} // namespace torvik::exchange
