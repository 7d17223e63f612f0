#pragma once

// The conditions of the database window's searches. The searched text is
// always a bound value, so that no quote, semicolon or column name in it can
// change what the condition means.

#include "query/SqlValue.h"

#include <string>

namespace torvik::dbwindow {

// The column a page's name search compares, spelt as each form writes it.
struct NameSearchColumns {
    const char *exact;
    const char *partial;
};

inline constexpr NameSearchColumns kItemNameColumns{"Name", "Name"};
inline constexpr NameSearchColumns kMonsterNameColumns{"Name", "Name"};
inline constexpr NameSearchColumns kSkillNameColumns{"magname", "Magname"};

// Exact: the whole value, letter case significant (column=?).
// Partial: T anywhere in the value, letter case significant, a match
// beginning on a character of the stored text (CharPos(column,?)>0).
// text: the searched text as GBK bytes, as typed.
query::SqlCondition nameSearchFilter(const NameSearchColumns &columns, const std::string &text, bool exact);

// The items of one category: StdMode=<code>, the code one of the list's own.
query::SqlCondition categoryFilter(const std::string &code);

} // namespace torvik::dbwindow
