/*
 * Builds and runs the SQL for a bulk change: a count, a preview SELECT or the UPDATE itself, each
 * scoped either to runs of rowids or to a condition. The new value always comes from the row
 * function, never from typed text, so the statement's shape depends only on table and column names
 * and the scope kind. Placeholders are bound in a fixed order: the function pointer, then any
 * fixed value, then the scope. Rowid runs reuse the last two placeholders and step the statement
 * once per run. Failures are read after sqlite3_reset, where the function's recorded refusal or
 * last rowid lets the error name a row.
 */
#include "query/BulkChange.h"

#include "dataset/AsciiText.h"
#include "dataset/Errors.h"
#include "dataset/RowFunction.h"
#include "dataset/SqliteDB.h"
#include "dataset/Transaction.h"
#include "query/BoundStatement.h"
#include "query/BulkRowFunction.h"
#include "query/QueryErrors.h"
#include "text/Gbk.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>

namespace torvik::query {

namespace {

// Name of the savepoint applyBulkChange opens, so the change nests inside any transaction already
// open.
const char *const kSavepoint = "torvik_bulk_change";

// The row's new value: always through the row function, so that a
// constraint's refusal can be laid at the row the function answered last.
// Placeholders: the function, then the fixed value if there is one.
std::string valueSql(const BulkChange &change)
{
    // Example: for a fixed value on column price this yields the function name followed by
    // (?,rowid,price quoted,?); a formula naming qty and unit appends those two quoted columns
    // instead, and a NULL value appends nothing.
    std::string sql = std::string(dataset::kRowFunctionName) + "(?,rowid," + dataset::quotedSqlName(change.column.name);
    // Formula columns are appended in the formula's own column order, the order evaluate expects
    // its operands.
    if (const auto *formula = std::get_if<BulkFormula>(&change.value)) {
        for (const std::string &column : formula->columns)
            sql.append(",").append(dataset::quotedSqlName(column));
    } else if (std::holds_alternative<SqlValue>(change.value)) {
        sql += ",?";
    }
    return sql + ")";
}

std::string scopeSql(const BulkRows &rows)
{
    // Every run set, even an empty one, gets the same two placeholders, rebound run by run in
    // stepOver; checkBulkChange relies on this to compile the real statement shape.
    if (std::holds_alternative<RowidRuns>(rows))
        return " where rowid between ? and ?";
    const SqlCondition &condition = std::get<SqlCondition>(rows);
    // An empty condition means the whole table, so no where clause is added.
    return condition.sql.empty() ? std::string() : " where " + condition.sql;
}

std::string updateSql(const BulkChange &change, const BulkRows &rows)
{
    return "update " + dataset::quotedSqlName(change.table) + " set " + dataset::quotedSqlName(change.column.name) +
           "=" + valueSql(change) + scopeSql(rows);
}

// Binds the function and the fixed value; answers the next placeholder.
int bindValue(dataset::TSqliteDB &db, sqlite3_stmt *statement, const BulkChange &change, BulkRowFunction &function)
{
    // Parameter 1 is always the function; the null destructor leaves ownership with the caller, so
    // the function must outlive every step of the statement.
    sqlite3_bind_pointer(statement, 1, &function, dataset::kRowFunctionPointerType, nullptr);
    if (const auto *fixed = std::get_if<SqlValue>(&change.value)) {
        query::bindValue(db, statement, 2, *fixed);
        // Placeholders after the value belong to the scope and are numbered from the index
        // returned here.
        return 3;
    }
    return 2;
}

void bindScope(dataset::TSqliteDB &db, sqlite3_stmt *statement, int parameter, const BulkRows &rows)
{
    if (std::holds_alternative<RowidRuns>(rows))
        return; // bound run by run
    // Condition binds fill consecutive placeholders from parameter on, in the order the
    // condition's sql names them.
    for (const SqlValue &value : std::get<SqlCondition>(rows).binds)
        query::bindValue(db, statement, parameter++, value);
}

// Steps the statement once per run (once for a condition), handing each
// row it answers to `row`; false from `row` stops. A failure stops too and is
// left for the caller's sqlite3_reset to tell.
template <typename Row>
void stepOver(sqlite3_stmt *statement, int runParameter, const BulkRows &rows, Row &&row)
{
    // Whether to go on with the next run.
    auto stepAll = [&] {
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            if (!row())
                return false;
        }
        // A run goes on only when stepping reached SQLITE_DONE and the reset succeeded; when row()
        // stops early the statement is left unreset for the caller's reset.
        return rc == SQLITE_DONE && sqlite3_reset(statement) == SQLITE_OK;
    };
    const auto *runs = std::get_if<RowidRuns>(&rows);
    // A condition is a single pass, so stepAll's answer is not needed.
    if (!runs) {
        stepAll();
        return;
    }
    for (const RowidRun &run : *runs) {
        // Bound values survive the previous run's reset, so only the two bounds change; runs {3,5}
        // and {9,9} step the statement twice, over 3..5 and then 9..9.
        sqlite3_bind_int64(statement, runParameter, run.first);
        sqlite3_bind_int64(statement, runParameter + 1, run.last);
        if (!stepAll())
            return;
    }
}

QString shownCell(sqlite3_stmt *statement, int column, bool utf8)
{
    const int type = sqlite3_column_type(statement, column);
    // NULL and BLOB cells are shown as fixed labels rather than converted to text.
    if (type == SQLITE_NULL)
        return QStringLiteral("空");
    if (type == SQLITE_BLOB)
        return QStringLiteral("（二进制数据）");
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    // The length comes from sqlite3_column_bytes, and a null text pointer is treated as empty.
    const std::string_view bytes(text ? text : "", size_t(sqlite3_column_bytes(statement, column)));
    // In UTF-8 mode the stored bytes are UTF-8; otherwise they are decoded as GBK.
    return utf8 ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size())) : text::fromGbk(bytes);
}

} // namespace

RowidRuns rowidRuns(std::vector<int64_t> rowids)
{
    // Example: {7,3,4,4,5,10} sorts to {3,4,4,5,7,10} and gives runs {3,5}, {7,7}, {10,10}; the
    // equality test absorbs duplicates. An empty input gives no runs.
    std::sort(rowids.begin(), rowids.end());
    RowidRuns runs;
    for (const int64_t rowid : rowids) {
        if (!runs.empty() && (rowid == runs.back().last || rowid == runs.back().last + 1))
            runs.back().last = rowid;
        else
            runs.push_back({rowid, rowid});
    }
    return runs;
}

int64_t bulkChangeRowCount(dataset::TSqliteDB &db, const std::string &table, const BulkRows &rows)
{
    std::string sql = "select count(*) from " + dataset::quotedSqlName(table) + scopeSql(rows);
    const engine::StatementHandle statement = db.CompileStatement(sql);
    bindScope(db, statement.get(), 1, rows);
    int64_t count = 0;
    // Each run adds its own count; runs from rowidRuns never overlap, so the sum counts each row
    // once.
    stepOver(statement.get(), 1, rows, [&] {
        count += sqlite3_column_int64(statement.get(), 0);
        return true;
    });
    // An error met while stepping surfaces here and is raised with the statement's text.
    if (sqlite3_reset(statement.get()) != SQLITE_OK)
        raiseStatementError(db, sql);
    return count;
}

void checkBulkChange(dataset::TSqliteDB &db, const BulkChange &change)
{
    // Compiling alone checks names and the value's shape against the engine without binding or
    // stepping, so no row is touched.
    const std::string sql = updateSql(change, RowidRuns{});
    try {
        db.CompileStatement(sql);
    } catch (const dataset::EDatabaseError &) {
        throw EQueryInput(QStringLiteral("数据库不接受这个修改：%1").arg(text::fromGbk(db.EngineMessage())));
    }
}

std::vector<BulkPreviewRow> previewBulkChange(dataset::TSqliteDB &db, const BulkChange &change,
                                              const BulkRows &rows, int limit)
{
    // The row is selected alongside its current value and the value the function gives it; a
    // negative limit becomes limit 0. Runs are sorted ascending, so run-by-run results still come
    // in rowid order.
    const std::string sql = "select rowid," + dataset::quotedSqlName(change.column.name) + "," + valueSql(change) +
                            " from " + dataset::quotedSqlName(change.table) + scopeSql(rows) +
                            " order by rowid limit " + std::to_string(std::max(limit, 0));
    // The function is built exactly as applyBulkChange builds it, so the preview shows the values
    // the change would write.
    BulkRowFunction function(change.value, isIntegerColumn(change.column.type), db.Utf8Mode());
    const engine::StatementHandle statement = db.CompileStatement(sql);
    const int next = bindValue(db, statement.get(), change, function);
    bindScope(db, statement.get(), next, rows);
    std::vector<BulkPreviewRow> preview;
    stepOver(statement.get(), next, rows, [&] {
        preview.push_back({sqlite3_column_int64(statement.get(), 0), shownCell(statement.get(), 1, db.Utf8Mode()),
                           shownCell(statement.get(), 2, db.Utf8Mode()), QString()});
        // The SQL limit applies to each run separately; stopping here caps the whole list at limit
        // rows across all runs.
        return int(preview.size()) < limit;
    });
    // A refusal from the function ends stepping with an error; it is appended as the last row with
    // its reason and empty before and after. Any other failure is raised.
    if (sqlite3_reset(statement.get()) != SQLITE_OK) {
        if (!function.refusal())
            raiseStatementError(db, sql);
        preview.push_back({function.refusal()->rowid, QString(), QString(), function.refusal()->reason});
    }
    return preview;
}

BulkResult applyBulkChange(dataset::TSqliteDB &db, const BulkChange &change, const BulkRows &rows,
                           int64_t rowsPerStep, std::function<void()> progress)
{
    const std::string sql = updateSql(change, rows);
    BulkRowFunction function(change.value, isIntegerColumn(change.column.type), db.Utf8Mode());
    // Progress is installed only when both a callback and a positive step size are given.
    if (progress && rowsPerStep > 0)
        function.setProgress(rowsPerStep, std::move(progress));
    BulkResult result;
    // Begun as a write: another program's lock is waited for before the
    // first row, and a refusal takes every row back.
    dataset::TSavepoint savepoint(db, kSavepoint);
    {
        const engine::StatementHandle statement = db.CompileStatement(sql);
        const int next = bindValue(db, statement.get(), change, function);
        bindScope(db, statement.get(), next, rows);
        // The total changes count before and after covers every run, whereas a per-statement count
        // would cover only the last execution.
        const int64_t changesBefore = sqlite3_total_changes64(db.Handle());
        stepOver(statement.get(), next, rows, [] { return true; });
        // The legacy interface names the real failure only once reset.
        if (const int rc = sqlite3_reset(statement.get()); rc != SQLITE_OK) {
            // A lock failure is raised as the engine's own error before any row is blamed.
            if (db.FailedOnLock())
                db.RaiseEngineErrorFor(sql);
            // The function's own refusal names its row; the reason is converted to GBK for the
            // exception.
            if (const auto &refusal = function.refusal())
                throw EBulkChangeRefused(refusal->rowid, text::toGbk(refusal->reason));
            // Masking the extended result code leaves the primary one, so any kind of constraint
            // failure matches; it is blamed on the row the function answered last.
            if ((rc & 0xff) == SQLITE_CONSTRAINT && function.lastRowid())
                throw EBulkChangeRefused(*function.lastRowid(), db.EngineMessage());
            raiseStatementError(db, sql);
        }
        // The statement handle goes out of scope at the end of this block, before the savepoint is
        // committed.
        result.rowsSet = sqlite3_total_changes64(db.Handle()) - changesBefore;
    }
    // Reached only when no exception was thrown above; every failure path leaves the savepoint
    // uncommitted.
    savepoint.commit();
    // Rows that kept their value because an operand was NULL, as counted by the function.
    result.rowsKept = function.rowsKept();
    return result;
}

} // namespace torvik::query
