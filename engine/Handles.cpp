#include "engine/Handles.h"

#include <sqlite3.h>

namespace torvik::engine {

void StatementFinalizer::operator()(sqlite3_stmt *statement) const noexcept
{
    // The result repeats the last step's, which its caller has read already
    // (from the step, or from sqlite3_reset).
    sqlite3_finalize(statement);
}

void ConnectionCloser::operator()(sqlite3 *connection) const noexcept
{
    // A statement still held elsewhere (a dataset whose connection is going)
    // keeps the connection alive as a zombie until that statement goes,
    // instead of failing with SQLITE_BUSY and leaking it.
    sqlite3_close_v2(connection);
}

int openConnection(const char *path, ConnectionHandle &connection, int flags, const char *vfs)
{
    sqlite3 *opened = nullptr;
    const int rc = sqlite3_open_v2(path, &opened, flags, vfs);
    connection.reset(opened);
    return rc;
}

int prepareStatement(sqlite3 *connection, const char *sql, StatementHandle &statement, const char **tail)
{
    sqlite3_stmt *compiled = nullptr;
    const int rc = sqlite3_prepare_v2(connection, sql, -1, &compiled, tail);
    statement.reset(compiled);
    return rc;
}

} // namespace torvik::engine
