#pragma once

// The value a bulk change gives one column, as the user types it: for a
// number column an expression of numbers, the row's own columns, + - * /,
// parentheses, unary minus and round(x) or round(x, n); for a text column the
// text itself. A parser of our own reads it; the expression never becomes SQL
// text, it is compiled into a small program that the statement evaluates for
// each row (query/BulkFormula.h), so no typed text reaches the SQL and the
// statement's shape does not depend on it.
// Division is real division (7/2 is 3.5). An integer column stores the value
// rounded to an integer.

#include "query/BulkFormula.h"
#include "query/SqlValue.h"

#include <string>
#include <variant>
#include <vector>

namespace torvik::query {

// Longer texts and deeper nesting (brackets, signs and round() inside one
// another) are refused with a message before they are read.
inline constexpr size_t kBulkExpressionMaxBytes = 4000;
inline constexpr int kBulkExpressionMaxDepth = 100;

// NULL, one value for every row (a text, True or False), or a formula of
// each row's columns.
using BulkValue = std::variant<std::monostate, SqlValue, BulkFormula>;

// columns: the table's columns, which the expression may name (in any letter
// case). typed: GBK bytes; surrounding spaces are ignored, and an empty text
// sets NULL. Raises EQueryInput naming what it cannot read: an unknown
// column or function, a missing operand or parenthesis, text left over, a
// number a double cannot hold, a text too long or nested too deep.
BulkValue bulkValueExpression(const std::vector<ColumnInfo> &columns, const ColumnInfo &target,
                              const std::string &typed);

} // namespace torvik::query
