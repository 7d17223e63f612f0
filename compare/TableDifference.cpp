/*
 * Compares one table of two files. Both sides are scanned into row entries at once, B on a thread
 * of its own, and then paired by key; pairs joined through equal key digests are checked against
 * the stored keys. readChange reads a reported pair again to find the fields that differ, and
 * gameTables lists five table names.
 */
#include "compare/TableDifference.h"

#include "compare/ComparedFile.h"
#include "compare/RowFetch.h"
#include "compare/TableScan.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace torvik::compare {

namespace {

ScanColumns scanColumns(const ComparePlan &plan, bool sideA, bool withExtraColumns)
{
    ScanColumns columns;
    columns.table = plan.table;
    columns.compared = sideA ? plan.commonInA : plan.commonInB;
    columns.keyColumns = plan.keyColumns;
    // Only B gets extra columns, and only when the work asks for them.
    if (!sideA && withExtraColumns)
        for (const ColumnShape &column : plan.onlyInB)
            columns.extra.push_back(column.name);
    return columns;
}

std::vector<std::string> keyNames(const ComparePlan &plan, bool sideA)
{
    std::vector<std::string> names;
    for (const int index : plan.keyColumns)
        names.push_back((sideA ? plan.commonInA : plan.commonInB)[size_t(index)]);
    return names;
}

// Pairs made by equal key digests whose stored keys differ after all are
// unpaired again: each row is then only on its side.
void checkDigestKeys(const ComparedFile &a, const ComparedFile &b, const ComparePlan &plan, Pairing &pairing,
                     bool keepRows)
{
    // With no digest-keyed pair there is nothing to fetch.
    if (std::none_of(pairing.changed.begin(), pairing.changed.end(), [](const RowPair &p) { return p.keyToCheck; }))
        return;
    RowFetch keysA(a, plan.table, keyNames(plan, true));
    RowFetch keysB(b, plan.table, keyNames(plan, false));
    std::vector<RowPair> kept;
    bool unpaired = false;
    for (const RowPair &pair : pairing.changed) {
        // The whole optionals are compared, so a key gone on one side also unpairs; when both rows
        // are gone both fetches are empty and the pair stays.
        if (pair.keyToCheck && keysA.fetch(pair.rowidA) != keysB.fetch(pair.rowidB)) {
            --pairing.changedCount;
            ++pairing.onlyInACount;
            ++pairing.onlyInBCount;
            // Counts move from changed to only-on-each-side, and the rowids are listed only when
            // rows are kept.
            if (keepRows) {
                pairing.onlyInA.push_back(pair.rowidA);
                pairing.onlyInB.push_back(pair.rowidB);
                unpaired = true;
            }
            continue;
        }
        // Without keepRows the changed list ends empty, since its pairs were held only for this
        // check.
        if (keepRows)
            kept.push_back(pair);
    }
    pairing.changed = std::move(kept);
    // Appended rowids break the ascending order, so the lists are sorted again.
    if (unpaired) {
        std::sort(pairing.onlyInA.begin(), pairing.onlyInA.end());
        std::sort(pairing.onlyInB.begin(), pairing.onlyInB.end());
    }
}

} // namespace

TableDifference compareTable(const ComparedFile &a, const ComparedFile &b, const ComparePlan &plan,
                             const CompareWork &work, ScanProgress &progress)
{
    std::vector<RowEntry> rowsA;
    std::vector<RowEntry> rowsB;
    std::exception_ptr failureB;
    {
        // The jthread joins at the end of the block on every path, so rowsB and failureB are set
        // before they are read after it.
        std::jthread readerB([&] {
            try {
                rowsB = scanTable(b, scanColumns(plan, false, work.withExtraColumns), progress);
            } catch (...) {
                failureB = std::current_exception();
                // The other side need not read on.
                progress.stop = true;
            }
        });
        try {
            rowsA = scanTable(a, scanColumns(plan, true, work.withExtraColumns), progress, work.betweenChunksOfA);
        } catch (...) {
            // The stop flag is set before the join, so B ends at its next chunk instead of reading
            // the whole table.
            progress.stop = true;
            readerB.join();
            // B's failure stopped A: B's is the one to tell.
            if (failureB)
                std::rethrow_exception(failureB);
            throw;
        }
    }
    // B failed while A finished.
    if (failureB)
        std::rethrow_exception(failureB);
    // pairRows empties both entry lists.
    TableDifference difference{plan, pairRows(rowsA, rowsB, work.keepRows)};
    checkDigestKeys(a, b, plan, difference.pairing, work.keepRows);
    return difference;
}

std::optional<RowChange> readChange(const ComparePlan &plan, RowFetch &a, RowFetch &b, const RowPair &pair)
{
    RowChange change{pair.rowidA, pair.rowidB, {}, {}, {}};
    std::optional<StoredRow> rowA = a.fetch(pair.rowidA);
    std::optional<StoredRow> rowB = b.fetch(pair.rowidB);
    if (!rowA || !rowB)
        return std::nullopt;
    change.a = std::move(*rowA);
    change.b = std::move(*rowB);
    // Positions below common are compared columns and differ by class or bytes; the positions past
    // them are B's own columns, which differ when not NULL. With 3 common and 5 values in B,
    // columns 0 to 2 are compared and 3 and 4 count when not NULL.
    const size_t common = plan.commonInA.size();
    for (size_t c = 0; c < change.b.size(); ++c) {
        const bool differs = c < common ? !(change.a[c] == change.b[c]) : !change.b[c].isNull();
        if (differs)
            change.changedColumns.push_back(c);
    }
    // Read again, the rows may have become equal.
    if (change.changedColumns.empty())
        return std::nullopt;
    return change;
}

const std::vector<std::string> &gameTables()
{
    static const std::vector<std::string> tables{"StdItems", "Monster", "Magic", "Evil", "TaoistPet"};
    return tables;
}

} // namespace torvik::compare
