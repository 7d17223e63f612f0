#pragma once

// Running the statements this folder builds: compiled on the connection, each
// "?" bound from the list of values, failures raised as the connection raises
// its own (the engine's message, then the statement).

#include "engine/Handles.h"
#include "query/SqlValue.h"

#include <string>
#include <vector>

namespace torvik::dataset {
class TSqliteDB;
}

namespace torvik::query {

// Compiled with the values bound to its first placeholders, in order.
engine::StatementHandle boundStatement(dataset::TSqliteDB &db, const std::string &sql,
                                       const std::vector<SqlValue> &values);
// One value, to placeholder `parameter` (1-based).
void bindValue(dataset::TSqliteDB &db, sqlite3_stmt *statement, int parameter, const SqlValue &value);
// The single integer a query answers (a count).
int64_t integerOf(dataset::TSqliteDB &db, const std::string &sql, const std::vector<SqlValue> &values);
// EDatabaseError: the engine's message about the last failure and the statement.
[[noreturn]] void raiseStatementError(dataset::TSqliteDB &db, const std::string &sql);

} // namespace torvik::query
