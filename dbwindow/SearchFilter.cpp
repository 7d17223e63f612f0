/*
 * Builds the SQL conditions of the name search and the category list; the searched text is the
 * condition's one bound value.
 */
#include "dbwindow/SearchFilter.h"

#include "dataset/CharacterPos.h"

namespace torvik::dbwindow {

query::SqlCondition nameSearchFilter(const NameSearchColumns &columns, const std::string &text, bool exact)
{
    if (exact)
        return {std::string(columns.exact) + "=?", {text}};
    return {std::string(dataset::kCharacterPosFunction) + "(" + columns.partial + ",?)>0", {text}};
}

query::SqlCondition categoryFilter(const std::string &code)
{
    return {"StdMode=" + code, {}};
}

} // namespace torvik::dbwindow
