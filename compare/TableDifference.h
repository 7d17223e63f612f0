#pragma once

// The comparison of one table of two files: both sides scanned at once, A on
// the caller's thread and B on a thread of its own, their rows paired by the
// plan's key.

#include "compare/ComparePlan.h"
#include "compare/RowPairing.h"
#include "compare/StoredValue.h"

#include <functional>
#include <optional>
#include <vector>

namespace torvik::compare {

class ComparedFile;
class RowFetch;
struct ScanProgress;

struct TableDifference {
    ComparePlan plan;
    Pairing pairing;

    bool same() const { return pairing.changedCount == 0 && pairing.onlyInACount == 0 && pairing.onlyInBCount == 0; }
};

struct CompareWork {
    // Rows whose columns only B has hold values count as changed (a script
    // must set them).
    bool withExtraColumns = false;
    // The rowids of the rows that differ, not only their counts.
    bool keepRows = true;
    // Runs on the caller's thread between the chunks it reads of A (the
    // editor keeps its window painted and hears a request to stop).
    std::function<void()> betweenChunksOfA;
};

// Throws CompareError, CompareStopped.
TableDifference compareTable(const ComparedFile &a, const ComparedFile &b, const ComparePlan &plan,
                             const CompareWork &work, ScanProgress &progress);

// A changed row read again: A's and B's values of the compared columns, B's
// of the columns only B has after them, and which of them differ (for B's
// own columns: those not NULL).
struct RowChange {
    int64_t rowidA = 0;
    int64_t rowidB = 0;
    StoredRow a;
    StoredRow b;
    std::vector<size_t> changedColumns;
};

// Fetches read A's compared columns and B's compared and own columns. None
// when a row is gone or no longer differs.
std::optional<RowChange> readChange(const ComparePlan &plan, RowFetch &a, RowFetch &b, const RowPair &pair);

// The five game tables, in the order of the editor's tabs.
const std::vector<std::string> &gameTables();

} // namespace torvik::compare
