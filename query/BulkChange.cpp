#include "query/BulkChange.h"

#include "dataset/AsciiText.h"
#include "dataset/SqliteDB.h"
#include "dataset/Transaction.h"
#include "query/BoundStatement.h"
#include "query/QueryErrors.h"

#include <sqlite3.h>

#include <unordered_set>

namespace torvik::query {

namespace {

const char *const kSavepoint = "torvik_bulk_change";

std::vector<int64_t> existingRowids(dataset::TSqliteDB &db, const std::string &table,
                                    const std::vector<int64_t> &chosen)
{
    const std::string sql = "select 1 from " + dataset::quotedSqlName(table) + " where rowid=?";
    const engine::StatementHandle statement = boundStatement(db, sql, {});
    std::unordered_set<int64_t> seen;
    std::vector<int64_t> rowids;
    for (const int64_t rowid : chosen) {
        if (!seen.insert(rowid).second)
            continue;
        sqlite3_reset(statement.get());
        sqlite3_bind_int64(statement.get(), 1, rowid);
        const int rc = sqlite3_step(statement.get());
        if (rc == SQLITE_ROW)
            rowids.push_back(rowid);
        else if (rc != SQLITE_DONE)
            raiseStatementError(db, sql);
    }
    return rowids;
}

std::vector<int64_t> shownRowids(dataset::TSqliteDB &db, const std::string &table, const SqlCondition &condition)
{
    std::string sql = "select rowid from " + dataset::quotedSqlName(table);
    if (!condition.sql.empty())
        sql += " where " + condition.sql;
    sql += " order by rowid";
    const engine::StatementHandle statement = boundStatement(db, sql, condition.binds);
    std::vector<int64_t> rowids;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        rowids.push_back(sqlite3_column_int64(statement.get(), 0));
    if (rc != SQLITE_DONE)
        raiseStatementError(db, sql);
    return rowids;
}

} // namespace

std::vector<int64_t> bulkChangeRows(dataset::TSqliteDB &db, const std::string &table, const BulkRows &rows)
{
    if (const auto *chosen = std::get_if<std::vector<int64_t>>(&rows))
        return existingRowids(db, table, *chosen);
    return shownRowids(db, table, std::get<SqlCondition>(rows));
}

int64_t bulkChangeRowCount(dataset::TSqliteDB &db, const std::string &table, const BulkRows &rows)
{
    if (const auto *condition = std::get_if<SqlCondition>(&rows)) {
        std::string sql = "select count(*) from " + dataset::quotedSqlName(table);
        if (!condition->sql.empty())
            sql += " where " + condition->sql;
        return integerOf(db, sql, condition->binds);
    }
    return int64_t(bulkChangeRows(db, table, rows).size());
}

int64_t applyBulkChange(dataset::TSqliteDB &db, const BulkChange &change, const BulkRows &rows)
{
    // The rows are fixed before the first write: a change to the filtered
    // column must not move rows into or out of the set while it runs.
    const std::vector<int64_t> rowids = bulkChangeRows(db, change.table, rows);
    const std::string sql = "update " + dataset::quotedSqlName(change.table) + " set " +
                            dataset::quotedSqlName(change.column) + "=" + change.value.sql + " where rowid=?";
    const int rowidParameter = int(change.value.binds.size()) + 1;
    // Begun as a write: another program's lock is waited for before the
    // first row, and a refusal takes every row back.
    dataset::TSavepoint savepoint(db, kSavepoint);
    {
        // One statement for every row, each row stepped on its own, so that a
        // refusal names its row.
        const engine::StatementHandle statement = boundStatement(db, sql, change.value.binds);
        for (const int64_t rowid : rowids) {
            sqlite3_bind_int64(statement.get(), rowidParameter, rowid);
            const int rc = sqlite3_step(statement.get());
            sqlite3_reset(statement.get());
            if (rc != SQLITE_DONE && db.FailedOnLock())
                db.RaiseEngineErrorFor(sql);
            if (rc != SQLITE_DONE)
                throw EBulkChangeRefused(rowid, db.EngineMessage());
        }
    }
    savepoint.commit();
    return int64_t(rowids.size());
}

} // namespace torvik::query
