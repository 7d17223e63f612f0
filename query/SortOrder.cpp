#include "query/SortOrder.h"

#include "dataset/AsciiText.h"
#include "dataset/ChineseCollation.h"

namespace torvik::query {

std::string orderByClause(const ColumnInfo &column, SortDirection direction)
{
    if (direction == SortDirection::None)
        return "ORDER BY rowid";
    std::string key = dataset::quotedSqlName(column.name);
    // Bytes compare as bytes; numbers need no collation (the engine orders
    // every number before every text, so a text stored in a number column
    // sorts after the numbers).
    if (kindOf(column.type) == ColumnKind::Text)
        key += std::string(" COLLATE ") + dataset::kChineseCollation;
    // The engine puts NULL first ascending and last descending by itself.
    return "ORDER BY " + key + (direction == SortDirection::Descending ? " DESC" : " ASC") + ", rowid";
}

SortDirection nextSortDirection(SortDirection direction)
{
    switch (direction) {
    case SortDirection::None:
        return SortDirection::Ascending;
    case SortDirection::Ascending:
        return SortDirection::Descending;
    case SortDirection::Descending:
        break;
    }
    return SortDirection::None;
}

} // namespace torvik::query
