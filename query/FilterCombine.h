#pragma once

// One WHERE text from the page's own filter (its category or name search,
// SQL without placeholders) and the conditions of the column filters, all of
// which must hold.

#include "query/SqlValue.h"

#include <string>
#include <vector>

namespace torvik::query {

// Each part is bracketed, so that an OR inside one stays inside it; empty
// parts are left out. The binds follow the parts in order. Empty sql when no
// part is left.
SqlCondition combinedCondition(const std::string &pageFilter, const std::vector<SqlCondition> &columnConditions);

} // namespace torvik::query
