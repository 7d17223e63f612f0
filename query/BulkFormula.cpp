/*
 * Evaluates a compiled bulk formula over one row's operands and fits the result to the target
 * column. evaluate runs the postfix program on a stack the caller owns: constants and columns
 * push, every other operation pops its operands and pushes one outcome, and the first refusal ends
 * the row. Integer operations use overflow-checked builtins and fall back to real arithmetic when
 * the exact result does not fit. Real results pass through finite(), so infinities and NaN become
 * refusals. storedInColumn then applies the ±2^53 limits of exact representation.
 */
#include "query/BulkFormula.h"

#include <array>
#include <cassert>
#include <cmath>
#include <limits>

namespace torvik::query {

namespace {

constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53

double realOf(const BulkNumber &n)
{
    if (const int64_t *integer = std::get_if<int64_t>(&n))
        return double(*integer);
    return std::get<double>(n);
}

// The table holds 10^0 through 10^18; the guard stops multiplying once 10^19 would overflow int64.
const std::array<int64_t, 19> kPowersOfTen = [] {
    std::array<int64_t, 19> powers{};
    int64_t p = 1;
    for (int64_t &power : powers) {
        power = p;
        if (p <= std::numeric_limits<int64_t>::max() / 10)
            p *= 10;
    }
    return powers;
}();

using Outcome = std::variant<BulkNumber, BulkRefusal>;

Outcome finite(double value)
{
    if (!std::isfinite(value))
        return BulkRefusal{QStringLiteral("计算结果超出数字范围，或不是一个数")};
    return BulkNumber(value);
}

template <typename IntegerOp, typename RealOp>
Outcome arithmetic(const BulkNumber &a, const BulkNumber &b, IntegerOp integerOp, RealOp realOp)
{
    if (std::holds_alternative<int64_t>(a) && std::holds_alternative<int64_t>(b)) {
        int64_t result = 0;
        // The builtins return true on overflow, so an exact result stays an integer; otherwise the
        // real result is used. For example, the int64 maximum plus 1 becomes a real.
        if (!integerOp(std::get<int64_t>(a), std::get<int64_t>(b), &result))
            return BulkNumber(result);
    }
    return finite(realOp(realOf(a), realOf(b)));
}

Outcome divide(const BulkNumber &a, const BulkNumber &b)
{
    // The zero test compares by value, so integer 0, 0.0 and -0.0 are all refused.
    if (realOf(b) == 0)
        return BulkRefusal{QStringLiteral("除数为 0")};
    // Two integers that divide exactly stay an integer (6/3 is 2); otherwise real division applies
    // (7/2 is 3.5).
    if (std::holds_alternative<int64_t>(a) && std::holds_alternative<int64_t>(b)) {
        const int64_t x = std::get<int64_t>(a);
        const int64_t y = std::get<int64_t>(b);
        // The one quotient past 64 bits is min / -1.
        if (x % y == 0 && !(x == std::numeric_limits<int64_t>::min() && y == -1))
            return BulkNumber(x / y);
    }
    return finite(realOf(a) / realOf(b));
}

Outcome negate(const BulkNumber &a)
{
    // The int64 minimum has no int64 negation, so it is negated as a real.
    if (const int64_t *integer = std::get_if<int64_t>(&a); integer && *integer != std::numeric_limits<int64_t>::min())
        return BulkNumber(-*integer);
    return finite(-realOf(a));
}

// An integer to a multiple of 10^places, half away from zero.
Outcome roundInteger(int64_t x, int64_t places)
{
    if (places >= int64_t(kPowersOfTen.size()))
        return BulkNumber(int64_t(0));
    // Example: x = -1250 with places 2 gives unit 100, quotient -12 and rest -50; twice 50 reaches
    // 100, so the quotient becomes -13 and the result -1300.
    const int64_t unit = kPowersOfTen[size_t(places)];
    int64_t quotient = x / unit;
    const int64_t rest = x % unit;
    const uint64_t restSize = rest < 0 ? uint64_t(0) - uint64_t(rest) : uint64_t(rest);
    if (2 * restSize >= uint64_t(unit))
        quotient += x < 0 ? -1 : 1;
    int64_t result = 0;
    // If the rounded magnitude overflows int64, the product is computed as a real instead.
    if (__builtin_mul_overflow(quotient, unit, &result))
        return finite(double(quotient) * double(unit));
    return BulkNumber(result);
}

Outcome roundTo(const BulkNumber &x, const BulkNumber &n)
{
    // A fractional n counts by its integer part, as the engine's round does.
    const double placesReal = std::trunc(realOf(n));
    // Clamping to ±400 keeps the conversion to int64 defined and stays past the range where a
    // power of ten is a finite double.
    const int64_t places = placesReal > 400 ? 400 : placesReal < -400 ? -400 : int64_t(placesReal);
    if (const int64_t *integer = std::get_if<int64_t>(&x)) {
        // An integer already has no fractional digits, so non-negative places leave it unchanged.
        if (places >= 0)
            return x;
        return roundInteger(*integer, -places);
    }
    const double value = std::get<double>(x);
    if (places < 0) {
        const double unit = std::pow(10.0, double(-places));
        // A unit too large for a double rounds every finite value to 0.
        if (!std::isfinite(unit))
            return BulkNumber(0.0);
        return finite(std::round(value / unit) * unit);
    }
    const double scale = std::pow(10.0, double(places));
    const double scaled = value * scale;
    // Past 2^52 a double has no fraction left at that scale.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0)
        return x;
    // Example: round(1.25, 1) scales to 12.5, rounds half away from zero to 13 and divides back to
    // 1.3.
    return finite(std::round(scaled) / scale);
}

} // namespace

std::variant<BulkNumber, BulkRefusal> BulkFormula::evaluate(std::span<const BulkNumber> operands,
                                                         std::vector<BulkNumber> &stack) const
{
    assert(operands.size() == columns.size());
    stack.clear();
    // The stack is cleared and reused for each row; reserving stackDepth avoids growth during
    // evaluation.
    stack.reserve(stackDepth);
    auto pop = [&stack] {
        assert(!stack.empty());
        const BulkNumber top = stack.back();
        stack.pop_back();
        return top;
    };
    for (const BulkInstruction &step : program) {
        Outcome outcome;
        switch (step.op) {
        case BulkOp::Constant:
            stack.push_back(constants[step.arg]);
            continue;
        case BulkOp::Column:
            stack.push_back(operands[step.arg]);
            continue;
        case BulkOp::Negate:
            outcome = negate(pop());
            break;
        case BulkOp::Round: {
            const BulkNumber x = pop();
            // round(x) leaves an integer as it is and rounds a real to a whole real.
            outcome = std::holds_alternative<int64_t>(x) ? Outcome(x) : finite(std::round(std::get<double>(x)));
            break;
        }
        default: {
            // The right operand is on top of the stack, so b is popped before a.
            const BulkNumber b = pop();
            const BulkNumber a = pop();
            switch (step.op) {
            case BulkOp::Add:
                outcome = arithmetic(
                    a, b, [](int64_t x, int64_t y, int64_t *r) { return __builtin_add_overflow(x, y, r); },
                    [](double x, double y) { return x + y; });
                break;
            case BulkOp::Subtract:
                outcome = arithmetic(
                    a, b, [](int64_t x, int64_t y, int64_t *r) { return __builtin_sub_overflow(x, y, r); },
                    [](double x, double y) { return x - y; });
                break;
            case BulkOp::Multiply:
                outcome = arithmetic(
                    a, b, [](int64_t x, int64_t y, int64_t *r) { return __builtin_mul_overflow(x, y, r); },
                    [](double x, double y) { return x * y; });
                break;
            case BulkOp::Divide:
                outcome = divide(a, b);
                break;
            case BulkOp::RoundTo:
                outcome = roundTo(a, b);
                break;
            default:
                assert(false && "every operation is handled");
            }
        }
        }
        // The first refusal ends the row; values left on the stack are discarded at the next
        // clear.
        if (const BulkRefusal *refusal = std::get_if<BulkRefusal>(&outcome))
            return *refusal;
        stack.push_back(std::get<BulkNumber>(outcome));
    }
    assert(stack.size() == 1);
    return stack.back();
}

std::variant<BulkNumber, BulkRefusal> storedInColumn(const BulkNumber &result, bool integerColumn)
{
    if (integerColumn) {
        if (std::holds_alternative<int64_t>(result))
            return result;
        // std::round goes half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        const double rounded = std::round(std::get<double>(result));
        // Written as a negated comparison so that a NaN would be refused as well.
        if (!(std::fabs(rounded) <= kExactIntegerLimit))
            return BulkRefusal{QStringLiteral("结果 %1 超出整数列可精确保存的范围（±2^53）").arg(numberText(result))};
        return BulkNumber(int64_t(rounded));
    }
    if (const int64_t *integer = std::get_if<int64_t>(&result)) {
        // Magnitudes up to exactly 2^53 are accepted; one past it is refused.
        constexpr int64_t kLimit = int64_t(1) << 53;
        if (*integer > kLimit || *integer < -kLimit)
            return BulkRefusal{QStringLiteral("结果 %1 超出实数列可精确保存的范围（±2^53）").arg(*integer)};
    }
    return result;
}

QString numberText(const BulkNumber &number)
{
    if (const int64_t *integer = std::get_if<int64_t>(&number))
        return QString::number(*integer);
    // Seventeen significant digits are enough to show any double without losing digits.
    return QString::number(std::get<double>(number), 'g', 17);
}

} // namespace torvik::query
