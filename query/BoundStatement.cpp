/*
 * Compiles SQL on a TSqliteDB and binds lists of SqlValue to it. Texts are converted from GBK when
 * the connection works in UTF-8. boundStatement binds the values to placeholders 1 to n in order,
 * and integerOf steps once and reads the first column. Failures are handed to the connection's own
 * error raising.
 */
#include "query/BoundStatement.h"

#include "dataset/Errors.h"
#include "dataset/ParameterBinder.h"
#include "dataset/SqliteDB.h"
#include "text/Gbk.h"

#include <sqlite3.h>

#include <cassert>

namespace torvik::query {

void bindValue(dataset::TSqliteDB &db, sqlite3_stmt *statement, int parameter, const SqlValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value)) {
        // A connection in UTF-8 mode holds its texts as UTF-8.
        const std::string engineText = db.Utf8Mode() ? text::gbkToUtf8(*text) : *text;
        dataset::BindParameter(statement, parameter, dataset::TTextValue{engineText});
    } else if (const auto *integer = std::get_if<int64_t>(&value)) {
        dataset::BindParameter(statement, parameter, *integer);
    } else {
        dataset::BindParameter(statement, parameter, std::get<double>(value));
    }
}

engine::StatementHandle boundStatement(dataset::TSqliteDB &db, const std::string &sql,
                                       const std::vector<SqlValue> &values)
{
    engine::StatementHandle statement = db.CompileStatement(sql);
    // This is checked only in debug builds. Fewer values than placeholders leaves the rest
    // unbound, and SQLite treats those as NULL.
    assert(statement && int(values.size()) <= sqlite3_bind_parameter_count(statement.get()));
    for (size_t k = 0; k < values.size(); ++k)
        bindValue(db, statement.get(), int(k) + 1, values[k]);
    return statement;
}

int64_t integerOf(dataset::TSqliteDB &db, const std::string &sql, const std::vector<SqlValue> &values)
{
    const engine::StatementHandle statement = boundStatement(db, sql, values);
    // Anything other than a row, whether an empty result or an error, raises.
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        raiseStatementError(db, sql);
    return sqlite3_column_int64(statement.get(), 0);
}

void raiseStatementError(dataset::TSqliteDB &db, const std::string &sql)
{
    db.RaiseEngineErrorFor(sql);
}

} // namespace torvik::query
