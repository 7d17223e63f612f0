#pragma once

// The value a bulk change gives one column, as the user types it: for a
// number column an expression of numbers, the row's own columns, + - * /,
// parentheses, unary minus and round(x) or round(x, n); for a text column the
// text itself. It becomes SQL with the column names quoted and every number
// and text bound, read by a parser of our own: no typed text reaches the SQL.
// Division is real division (7/2 is 3.5). An integer column stores the value
// rounded to an integer.

#include "query/SqlValue.h"

#include <string>
#include <vector>

namespace torvik::query {

// columns: the table's columns, which the expression may name (in any letter
// case). typed: GBK bytes; surrounding spaces are ignored, and an empty text
// sets NULL. Raises EQueryInput naming what it cannot read: an unknown
// column or function, a missing operand or parenthesis, text left over.
SqlCondition bulkValueExpression(const std::vector<ColumnInfo> &columns, const ColumnInfo &target,
                                 const std::string &typed);

} // namespace torvik::query
