#pragma once

// What a user types into a column's filter field, as a condition on that
// column. Surrounding spaces are ignored, and so is letter case in NULL:
//
//   N                 equal to the number N (may be negative or decimal)
//   >N >=N <N <=N <>N compared with N
//   A~B               from A to B, both included
//   =text             equal to the text
//   NULL, !NULL       is, is not NULL
//   anything else     contains the text, matched as the name search matches:
//                     a match begins on a character of the stored text
//
// A comparison with a number takes only the rows whose value is a number,
// never a text or a blob that a number column holds. A number too long for a
// double is still a number, compared as the engine compares such a real.
//
// Number forms need a number column, "=text" and containing need a column
// that can compare with the text; anything else raises EQueryInput with a
// message saying what the column takes. Every typed value is bound: nothing
// typed reaches the SQL text.

#include "query/SqlValue.h"

#include <string>

namespace torvik::query {

// typed: the field's text as GBK bytes. An empty (or blank) text is no
// condition (empty sql). The condition calls the connection's SQL function
// "CharPos" for containing.
SqlCondition columnFilterCondition(const ColumnInfo &column, const std::string &typed);

} // namespace torvik::query
