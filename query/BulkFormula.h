#pragma once

// A bulk change's number expression as the parser compiled it: a short
// program in postfix order over constants and the row's columns, evaluated
// row by row with exact 64-bit integer arithmetic (an integer result that
// leaves 64 bits goes on as a real, as the engine's own arithmetic does) and
// without a silent NULL: a division by zero or a result that is not a finite
// number is a refusal that names what happened.

#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace torvik::query {

// An integer or a real; no NULL (a row with a NULL operand keeps its value
// and is never evaluated).
using BulkNumber = std::variant<int64_t, double>;

// Why a row's value was refused, in words for the user.
struct BulkRefusal {
    QString reason;
};

enum class BulkOp : uint8_t {
    Constant, // push constants[arg]
    Column,   // push the row's operand arg
    Add,
    Subtract,
    Multiply,
    Divide,   // real division, exact when the integers divide
    Negate,
    Round,    // round(x): half away from zero, a real stays a real
    RoundTo,  // round(x, n): n < 0 rounds to tens, hundreds…
};

struct BulkInstruction {
    BulkOp op;
    uint32_t arg = 0;
};

struct BulkFormula {
    std::vector<BulkInstruction> program;
    std::vector<BulkNumber> constants;
    // The columns the expression names, each once, in the order the
    // evaluation's operands come.
    std::vector<std::string> columns;
    // The most values the program holds at once.
    size_t stackDepth = 0;

    // operands: the row's values of `columns`, in order; stack: room for the
    // evaluation, reused from row to row.
    std::variant<BulkNumber, BulkRefusal> evaluate(std::span<const BulkNumber> operands,
                                                   std::vector<BulkNumber> &stack) const;
};

// What the target column can hold of a result: an integer column takes an
// integer, or a real rounded half away from zero whose magnitude is at most
// 2^53 (past it a real no longer holds every integer); a real column takes
// a real, or an integer a double holds exactly.
std::variant<BulkNumber, BulkRefusal> storedInColumn(const BulkNumber &result, bool integerColumn);

// A number as the user reads it in a message.
QString numberText(const BulkNumber &number);

} // namespace torvik::query
