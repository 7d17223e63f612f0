#include "query/FilterCombine.h"

#include "dataset/AsciiText.h"

namespace torvik::query {

SqlCondition combinedCondition(const std::string &pageFilter, const std::vector<SqlCondition> &columnConditions)
{
    SqlCondition combined;
    const auto add = [&combined](const std::string &sql) {
        if (!combined.sql.empty())
            combined.sql += " AND ";
        combined.sql += "(" + sql + ")";
    };
    if (const std::string page = dataset::trimmedSqlText(pageFilter); !page.empty())
        add(page);
    for (const SqlCondition &condition : columnConditions) {
        if (condition.sql.empty())
            continue;
        add(condition.sql);
        combined.binds.insert(combined.binds.end(), condition.binds.begin(), condition.binds.end());
    }
    return combined;
}

} // namespace torvik::query
