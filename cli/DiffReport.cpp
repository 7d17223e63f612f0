/*
 * Prints one compared table for torvik-db diff. writeSummary gives the key line, the counts, the
 * columns one side has alone and the number of keys paired by rowid. writeTextForm prints that
 * summary, then opens a RowFetch on each file over the common columns. Through those fetches it
 * prints, by rowid, the rows only in A, the rows only in B and each changed pair. Keys and values
 * are shown through keyOf and shownValue, with texts passed through printableUtf8.
 */
#include "cli/DiffReport.h"

#include "cli/TextOutput.h"
#include "compare/ComparedFile.h"
#include "compare/RowFetch.h"
#include "compare/SqlLiteral.h"
#include "compare/TableDifference.h"

#include <sqlite3.h>

namespace torvik::cli {

namespace {

using compare::ColumnShape;
using compare::ComparePlan;
using compare::StoredRow;
using compare::TableDifference;

// Joins the columns as "name type", the type left out when empty. For example, Hp INTEGER and an
// untyped Note give "Hp INTEGER, Note".
std::string sideColumns(const std::vector<ColumnShape> &columns)
{
    std::string text;
    for (const ColumnShape &column : columns) {
        text += text.empty() ? "" : ", ";
        text += printableUtf8(column.name);
        if (!column.declaredType.empty()) {
            text += ' ';
            text += printableUtf8(column.declaredType);
        }
    }
    return text;
}

// "Idx=7", "Name='鸡', Level=1", "rowid=12".
std::string keyOf(const ComparePlan &plan, const StoredRow &row, int64_t rowid)
{
    if (plan.keyIsRowid())
        return "rowid=" + std::to_string(rowid);
    std::string text;
    for (size_t k = 0; k < plan.keyColumns.size(); ++k) {
        const size_t column = size_t(plan.keyColumns[k]);
        text += k ? ", " : "";
        text += printableUtf8(plan.commonInA[column]) + "=" + shownValue(row[column]);
    }
    return text;
}

// Prints one "only in" line per rowid. A rowid whose fetch yields no row prints nothing.
void writeLoneRows(std::ostream &out, const char *side, compare::RowFetch &rows, const ComparePlan &plan,
                   const std::vector<int64_t> &rowids)
{
    for (const int64_t rowid : rowids) {
        const std::optional<StoredRow> row = rows.fetch(rowid);
        if (row)
            out << "only in " << side << ": " << keyOf(plan, *row, rowid) << " (rowid " << rowid << ")\n";
    }
}

} // namespace

// A text is quoted with each ' doubled after printableUtf8, so O'Neil shows as 'O''Neil'. Every
// other storage class is shown as sqlLiteral writes it.
std::string shownValue(const compare::StoredValue &value)
{
    switch (value.storageClass) {
    case SQLITE_TEXT: {
        std::string shown = "'";
        for (const char c : printableUtf8(value.bytes)) {
            shown.push_back(c);
            if (c == '\'')
                shown.push_back('\'');
        }
        return shown + "'";
    }
    default:
        return compare::sqlLiteral(value);
    }
}

void writeSummary(std::ostream &out, const TableDifference &difference)
{
    const ComparePlan &plan = difference.plan;
    const compare::Pairing &pairing = difference.pairing;
    const std::string table = printableUtf8(plan.table);
    out << table << " key: " << printableUtf8(plan.keyText()) << "\n";
    // pairing.same is a count, printed last, e.g. "Monster: 2 changed, 0 only in A, 1 only in B,
    // 310 same".
    out << table << ": " << pairing.changedCount << " changed, " << pairing.onlyInACount << " only in A, "
        << pairing.onlyInBCount << " only in B, " << pairing.same << " same\n";
    if (!plan.onlyInA.empty())
        out << table << " columns only in A (not compared): " << sideColumns(plan.onlyInA) << "\n";
    if (!plan.onlyInB.empty())
        out << table << " columns only in B (not compared): " << sideColumns(plan.onlyInB) << "\n";
    // This line appears only when at least one key repeated or was NULL.
    if (pairing.keysPairedByRowid > 0)
        out << table << " repeated keys: " << pairing.keysPairedByRowid
            << " keys repeat or are NULL; their rows are paired in rowid order\n";
}

// Output order: summary, rows only in A, rows only in B, then changed pairs. Each row is fetched
// again by rowid, because the pairing holds rowids.
void writeTextForm(std::ostream &out, const compare::ComparedFile &a, const compare::ComparedFile &b,
                   const TableDifference &difference)
{
    writeSummary(out, difference);
    const ComparePlan &plan = difference.plan;
    compare::RowFetch rowsA(a, plan.table, plan.commonInA);
    compare::RowFetch rowsB(b, plan.table, plan.commonInB);
    writeLoneRows(out, "A", rowsA, plan, difference.pairing.onlyInA);
    writeLoneRows(out, "B", rowsB, plan, difference.pairing.onlyInB);
    for (const compare::RowPair &pair : difference.pairing.changed) {
        // When readChange yields nothing for a listed pair, that pair is skipped and prints no
        // line.
        const std::optional<compare::RowChange> change = compare::readChange(plan, rowsA, rowsB, pair);
        if (!change)
            continue;
        out << "changed: " << keyOf(plan, change->a, pair.rowidA) << " (rowid " << pair.rowidA << " in A, "
            << pair.rowidB << " in B)\n";
        // changedColumns indexes the common columns, so the field name is A's and the two values
        // are A's then B's.
        for (const size_t c : change->changedColumns)
            out << "    " << printableUtf8(plan.commonInA[c]) << ": " << shownValue(change->a[c]) << " → "
                << shownValue(change->b[c]) << "\n";
    }
}

} // namespace torvik::cli
