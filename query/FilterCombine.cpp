/*
 * Joins the page filter and the column conditions into one AND of bracketed parts. A part whose
 * trimmed sql is empty is skipped, and the binds are appended in the order of the parts.
 */
#include "query/FilterCombine.h"

#include "dataset/AsciiText.h"

namespace torvik::query {

SqlCondition combinedCondition(const SqlCondition &pageFilter, const std::vector<SqlCondition> &columnConditions)
{
    SqlCondition combined;
    const auto add = [&combined](const SqlCondition &condition) {
        const std::string sql = dataset::trimmedSqlText(condition.sql);
        if (sql.empty())
            return;
        // Page "a=? OR b=?" and column "c>?" give "(a=? OR b=?) AND (c>?)" with binds a, b, c.
        if (!combined.sql.empty())
            combined.sql += " AND ";
        combined.sql += "(" + sql + ")";
        combined.binds.insert(combined.binds.end(), condition.binds.begin(), condition.binds.end());
    };
    add(pageFilter);
    for (const SqlCondition &condition : columnConditions)
        add(condition);
    return combined;
}

} // namespace torvik::query
