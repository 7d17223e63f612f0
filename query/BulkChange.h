#pragma once

// A bulk change sets one column of many rows to a value or an expression of
// each row's own columns (query/BulkExpression.h). It runs as one UPDATE
// statement over the rows, which computes every row's value through a
// function of ours (query/BulkRowFunction.h); the connection's write history
// still sees each row. A row that refuses its new value — the value's own
// checks or a constraint of the table — undoes the whole change and is named
// with what it refused.

#include "query/BulkExpression.h"
#include "query/SqlValue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace torvik::dataset {
class TSqliteDB;
}

namespace torvik::query {

// Rowids first to last, every one of them meant (the rows a selection holds).
struct RowidRun {
    int64_t first = 0;
    int64_t last = 0;
    bool operator==(const RowidRun &) const = default;
};
using RowidRuns = std::vector<RowidRun>;
// The runs that hold exactly these rowids (any order, duplicates allowed).
RowidRuns rowidRuns(std::vector<int64_t> rowids);

// The rows: runs of rowids, or all rows a condition finds (a page's combined
// filter; empty sql for the whole table).
using BulkRows = std::variant<RowidRuns, SqlCondition>;

struct BulkChange {
    std::string table;
    ColumnInfo column;
    BulkValue value; // from bulkValueExpression for that column
};

// How many rows of the file the change will set.
int64_t bulkChangeRowCount(dataset::TSqliteDB &db, const std::string &table, const BulkRows &rows);

// Compiles the statement the change runs, without running it: EQueryInput
// saying what the engine will not take.
void checkBulkChange(dataset::TSqliteDB &db, const BulkChange &change);

// The first rows (in rowid order) as the change would leave them. A row the
// change refuses ends the list, with its reason.
struct BulkPreviewRow {
    int64_t rowid = 0;
    QString before;
    QString after;   // empty with a refusal
    QString refusal; // why the row refuses; empty when it takes the value
};
std::vector<BulkPreviewRow> previewBulkChange(dataset::TSqliteDB &db, const BulkChange &change,
                                              const BulkRows &rows, int limit);

struct BulkResult {
    int64_t rowsSet = 0;  // rows the statement wrote
    int64_t rowsKept = 0; // of them, rows that kept their value: an operand was NULL
};

// Sets the column of every row, inside one savepoint (so also inside a
// transaction already open). A row that refuses raises EBulkChangeRefused
// naming its rowid and the reason, after everything the change wrote was
// rolled back; any other failure raises the engine's error, also after the
// rollback. progress, when given, is told after every rowsPerStep rows (from
// inside the statement: it must not use the connection).
BulkResult applyBulkChange(dataset::TSqliteDB &db, const BulkChange &change, const BulkRows &rows,
                           int64_t rowsPerStep = 0, std::function<void()> progress = {});

} // namespace torvik::query
