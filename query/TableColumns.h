#pragma once

// The columns of a table with the field types their declared types map to,
// in table order: what a bulk change may name.

#include "query/SqlValue.h"

#include <string>
#include <vector>

namespace torvik::dataset {
class TSqliteDB;
}

namespace torvik::query {

std::vector<ColumnInfo> tableColumns(dataset::TSqliteDB &db, const std::string &table);

// The column of that name, ignoring ASCII letter case as the engine does;
// null when the table has none.
const ColumnInfo *findColumn(const std::vector<ColumnInfo> &columns, const std::string &name);

} // namespace torvik::query
