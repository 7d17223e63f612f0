/*
 * Writes a SQL script that brings A's compared tables to B's rows. writeScriptStart and
 * writeScriptEnd bracket the output in one savepoint, and writeTableScript is called between them
 * once per table with its TableDifference. For each table it writes notes, added columns, deletes,
 * updates and inserts in that order. Changed rows and rows only in B are read again through
 * RowFetch while the script is written, so a row gone since the comparison is left out.
 */
#include "compare/SyncScript.h"

#include "compare/ComparedFile.h"
#include "compare/RowFetch.h"
#include "compare/SqlLiteral.h"
#include "compare/TableDifference.h"
#include "dataset/AsciiText.h"

namespace torvik::compare {

namespace {

// Start and end use the same name, so RELEASE closes the savepoint that the start opened.
constexpr const char *kSavepoint = "torvik_diff";

// A's names of the compared columns, then B's own columns.
std::vector<std::string> targetColumns(const ComparePlan &plan)
{
    // Position c of both lists names the same column, A's name for writing and B's for reading, so
    // value c of a fetched B row goes to target[c].
    std::vector<std::string> columns = plan.commonInA;
    for (const ColumnShape &column : plan.onlyInB)
        columns.push_back(column.name);
    return columns;
}

std::vector<std::string> sourceColumns(const ComparePlan &plan)
{
    std::vector<std::string> columns = plan.commonInB;
    for (const ColumnShape &column : plan.onlyInB)
        columns.push_back(column.name);
    return columns;
}

void writeNotes(std::ostream &out, const TableDifference &difference)
{
    const ComparePlan &plan = difference.plan;
    out << "-- " << plan.table << ": rows paired by " << plan.keyText() << "\n";
    if (difference.pairing.keysPairedByRowid > 0)
        out << "-- " << plan.table << ": " << difference.pairing.keysPairedByRowid
            << " keys repeat or are NULL; their rows are paired in rowid order\n";
    if (!plan.onlyInA.empty()) {
        out << "-- " << plan.table << ": columns only in A, left as they are:";
        for (const ColumnShape &column : plan.onlyInA)
            out << " " << column.name;
        out << "\n";
    }
}

} // namespace

void writeScriptStart(std::ostream &out)
{
    out << "SAVEPOINT " << kSavepoint << ";\n";
}

void writeScriptEnd(std::ostream &out)
{
    out << "RELEASE " << kSavepoint << ";\n";
}

void writeTableScript(std::ostream &out, const ComparedFile &a, const ComparedFile &b, const TableDifference &difference)
{
    const ComparePlan &plan = difference.plan;
    const std::string table = dataset::quotedSqlName(plan.table);
    writeNotes(out, difference);
    // Columns are added before any update or insert names them.
    for (const ColumnShape &column : plan.onlyInB) {
        out << "ALTER TABLE " << table << " ADD COLUMN " << dataset::quotedSqlName(column.name);
        if (!column.declaredType.empty())
            out << " " << column.declaredType;
        out << ";\n";
    }
    // Deletes come first and use A's rowids as the comparison saw them.
    for (const int64_t rowid : difference.pairing.onlyInA)
        out << "DELETE FROM " << table << " WHERE rowid=" << rowid << ";\n";
    const std::vector<std::string> target = targetColumns(plan);
    const std::vector<std::string> source = sourceColumns(plan);
    // A is read for the compared columns only, and B for its compared and own columns, which is
    // the layout readChange expects.
    RowFetch rowsA(a, plan.table, plan.commonInA);
    RowFetch rowsB(b, plan.table, source);
    for (const RowPair &pair : difference.pairing.changed) {
        // There is none when either row is gone or the values no longer differ, and then nothing
        // is written.
        const std::optional<RowChange> change = readChange(plan, rowsA, rowsB, pair);
        if (!change)
            continue;
        out << "UPDATE " << table << " SET ";
        bool first = true;
        for (const size_t c : change->changedColumns) {
            // Only the differing fields are set: a change at column 2 writes target[2] = B's value
            // 2 as a literal.
            out << (first ? "" : ", ") << dataset::quotedSqlName(target[c]) << "=" << sqlLiteral(change->b[c]);
            first = false;
        }
        out << " WHERE rowid=" << pair.rowidA << ";\n";
    }
    // The prefix is built once for all inserts; rowid is not named, so the engine gives each row a
    // new one.
    std::string insert = "INSERT INTO " + table + "(";
    for (size_t c = 0; c < target.size(); ++c) {
        insert += c ? "," : "";
        insert += dataset::quotedSqlName(target[c]);
    }
    insert += ") VALUES(";
    for (const int64_t rowid : difference.pairing.onlyInB) {
        const std::optional<StoredRow> row = rowsB.fetch(rowid);
        if (!row)
            continue;
        // With no column to name, a column list would be empty, so the row goes in with DEFAULT
        // VALUES.
        if (target.empty()) {
            out << "INSERT INTO " << table << " DEFAULT VALUES;\n";
            continue;
        }
        out << insert;
        for (size_t c = 0; c < row->size(); ++c)
            out << (c ? "," : "") << sqlLiteral((*row)[c]);
        out << ");\n";
    }
}

} // namespace torvik::compare
