/*
 * Brings the differences the user picked across from the other file into this database. All of it
 * runs in one immediate transaction, inside one write-history step. Rows only here are deleted,
 * changed rows take the other file's values, and rows only there are inserted. Both sides are read
 * through RowFetch over the common columns in matching order. RowWriter turns each change into a
 * single-row statement and binds the values.
 */
#include "compare/RowCopy.h"

#include "compare/ComparePlan.h"
#include "compare/ComparedFile.h"
#include "compare/RowFetch.h"
#include "compare/TableDifference.h"
#include "dataset/AsciiText.h"
#include "dataset/SqliteDB.h"
#include "dataset/Transaction.h"
#include "dataset/WriteHistory.h"
#include "query/BoundStatement.h"

#include <sqlite3.h>

namespace torvik::compare {

namespace {

class RowWriter {
public:
    RowWriter(dataset::TSqliteDB &db, const ComparePlan &plan) : db_(db), plan_(plan), table_(dataset::quotedSqlName(plan.table)) {}

    // The values follow commonInA order, which matches a row fetched from the other side over
    // commonInB. The other side's rowid is not copied.
    void insert(const StoredRow &row)
    {
        std::string sql = "insert into " + table_ + " (";
        std::string values;
        for (size_t c = 0; c < plan_.commonInA.size(); ++c) {
            sql += c ? ", " : "";
            sql += dataset::quotedSqlName(plan_.commonInA[c]);
            values += c ? ", ?" : "?";
        }
        sql += ") values (" + values + ")";
        // With no common columns, the insert leaves every column to its default.
        if (plan_.commonInA.empty())
            sql = "insert into " + table_ + " default values";
        run(sql, [&](sqlite3_stmt *statement) {
            for (size_t c = 0; c < plan_.commonInA.size(); ++c)
                bindStoredValue(statement, int(c + 1), row[c]);
        });
    }

    // Only the changed columns are set, numbered in their listed order, and the rowid is bound
    // last. Example: changedColumns {2, 0} sets column 2 to parameter 1 and column 0 to parameter
    // 2, with the rowid as parameter 3.
    void update(const RowChange &change)
    {
        std::string sql = "update " + table_ + " set ";
        for (size_t i = 0; i < change.changedColumns.size(); ++i) {
            sql += i ? ", " : "";
            sql += dataset::quotedSqlName(plan_.commonInA[change.changedColumns[i]]) + " = ?";
        }
        sql += " where rowid = ?";
        run(sql, [&](sqlite3_stmt *statement) {
            int parameter = 1;
            for (const size_t c : change.changedColumns)
                bindStoredValue(statement, parameter++, change.b[c]);
            sqlite3_bind_int64(statement, parameter, change.rowidA);
        });
    }

    void remove(int64_t rowid)
    {
        run("delete from " + table_ + " where rowid = ?",
            [&](sqlite3_stmt *statement) { sqlite3_bind_int64(statement, 1, rowid); });
    }

private:
    template <typename Bind>
    void run(const std::string &sql, Bind &&bind)
    {
        // Each call prepares its own statement and steps it once. Any result other than
        // SQLITE_DONE is passed to raiseStatementError.
        const engine::StatementHandle statement = query::boundStatement(db_, sql, {});
        bind(statement.get());
        if (sqlite3_step(statement.get()) != SQLITE_DONE)
            query::raiseStatementError(db_, sql);
    }

    dataset::TSqliteDB &db_;
    const ComparePlan &plan_;
    std::string table_;
};

} // namespace

RowCopyCount copyRowsHere(dataset::TSqliteDB &here, const ComparedFile &other, const ComparePlan &plan,
                          const RowCopyRequest &request, const std::string &stepLabel)
{
    here.FinishPendingReads();
    // This side is read through the editor's own connection, so its reads share the write
    // transaction.
    const ComparedFile thisFile(here.Database().toStdString(), here.Handle());
    RowCopyCount count;
    dataset::TWriteStep step(here.WriteHistory(), stepLabel);
    dataset::InTransaction(here, dataset::TBegin::Immediate, [&] {
        // Only the compared columns are read and written: a column only the
        // other file has is not brought across.
        ComparePlan compared = plan;
        compared.onlyInB.clear();
        RowFetch rowsHere(thisFile, plan.table, plan.commonInA);
        RowFetch rowsThere(other, plan.table, plan.commonInB);
        RowWriter writer(here, plan);
        // Each deletion is counted even if no row had that rowid.
        for (const int64_t rowid : request.onlyHere) {
            writer.remove(rowid);
            ++count.deleted;
        }
        for (const RowPair &pair : request.changed) {
            // Read now, in this transaction: what differs at this moment.
            if (const std::optional<RowChange> change = readChange(compared, rowsHere, rowsThere, pair)) {
                writer.update(*change);
                ++count.updated;
            }
        }
        for (const int64_t rowid : request.onlyThere) {
            // A row that no longer exists in the other file is skipped and not counted.
            if (const std::optional<StoredRow> row = rowsThere.fetch(rowid)) {
                writer.insert(*row);
                ++count.inserted;
            }
        }
    });
    // The history step is committed only when InTransaction returns normally.
    step.commit();
    return count;
}

} // namespace torvik::compare
