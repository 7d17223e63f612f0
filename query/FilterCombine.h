#pragma once

// One WHERE condition from the page's own filter (its category or name
// search) and the conditions of the column filters, all of which must hold.

#include "query/SqlValue.h"

#include <string>
#include <vector>

namespace torvik::query {

// Each part is bracketed, so that an OR inside one stays inside it; empty
// parts are left out. The binds follow the parts in order. Empty sql when no
// part is left.
SqlCondition combinedCondition(const SqlCondition &pageFilter, const std::vector<SqlCondition> &columnConditions);

} // namespace torvik::query
