#pragma once

// A bulk change sets one column of many rows to a value or an expression of
// each row's own columns (query/BulkExpression.h). It is counted first, for
// the user to confirm, and then applied as one change: a row that refuses
// its new value (a constraint) undoes the whole change and is named.

#include "query/SqlValue.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace torvik::dataset {
class TSqliteDB;
}

namespace torvik::query {

// The rows: chosen by rowid (the selected rows), or all rows a condition
// shows (the page's combined filter; empty sql for the whole table).
using BulkRows = std::variant<std::vector<int64_t>, SqlCondition>;

struct BulkChange {
    std::string table;
    std::string column;
    SqlCondition value; // from bulkValueExpression
};

// The rowids of the rows that still exist, in rowid order for a condition,
// in the given order (duplicates dropped) for chosen rows.
std::vector<int64_t> bulkChangeRows(dataset::TSqliteDB &db, const std::string &table, const BulkRows &rows);

// How many rows the change will set.
int64_t bulkChangeRowCount(dataset::TSqliteDB &db, const std::string &table, const BulkRows &rows);

// Sets the column of every row, inside one savepoint (so also inside a
// transaction already open). Answers the number of rows set. A row that
// refuses raises EBulkChangeRefused naming its rowid, after everything the
// change wrote was rolled back.
int64_t applyBulkChange(dataset::TSqliteDB &db, const BulkChange &change, const BulkRows &rows);

} // namespace torvik::query
