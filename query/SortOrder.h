#pragma once

// The order of a sorted view: by one column, numbers as numbers and text by
// the Chinese collation, NULL first ascending and last descending, rows that
// tie in their file order (rowid); unsorted is the file order itself.

#include "query/SqlValue.h"

#include <string>

namespace torvik::query {

enum class SortDirection { None, Ascending, Descending };

// The ORDER BY clause, e.g. ORDER BY Name COLLATE ZHCN DESC, rowid. The
// column is ignored for SortDirection::None.
std::string orderByClause(const ColumnInfo &column, SortDirection direction);

// A title click's next direction: ascending, descending, then unsorted.
SortDirection nextSortDirection(SortDirection direction);

} // namespace torvik::query
