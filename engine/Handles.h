#pragma once

// The engine's connection and statement handles as owned values: a handle
// finalizes its statement, or closes its connection, when it goes, on every
// path, errors included. Nothing else in the program finalizes or closes.

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace torvik::engine {

struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const noexcept;
};

struct ConnectionCloser {
    void operator()(sqlite3 *connection) const noexcept;
};

using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
using ConnectionHandle = std::unique_ptr<sqlite3, ConnectionCloser>;

// sqlite3_open_v2 into `connection`, which owns whatever the engine handed
// out, also a handle that failed to open (it holds the error message).
// Answers the engine's result code.
int openConnection(const char *path, ConnectionHandle &connection, int flags, const char *vfs = nullptr);

// sqlite3_prepare_v2 of the first statement of sql into `statement` (none for
// white space or a comment); `tail` receives the rest of the text when asked
// for. Answers the engine's result code.
int prepareStatement(sqlite3 *connection, const char *sql, StatementHandle &statement, const char **tail = nullptr);

} // namespace torvik::engine
