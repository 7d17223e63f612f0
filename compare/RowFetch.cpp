/*
 * Reads one row at a time by rowid through a statement prepared once for a table and a column
 * list. Each fetch binds, steps once and resets, so no read stays open between fetches.
 */
#include "compare/RowFetch.h"

#include "compare/ComparedFile.h"
#include "dataset/AsciiText.h"

#include <sqlite3.h>

namespace torvik::compare {

RowFetch::RowFetch(const ComparedFile &file, const std::string &table, const std::vector<std::string> &columns)
    : file_(file), table_(table), columnCount_(int(columns.size()))
{
    std::string sql = "select ";
    for (size_t i = 0; i < columns.size(); ++i) {
        sql += i ? ", " : "";
        sql += dataset::quotedSqlName(columns[i]);
    }
    // "select 1" asks only whether the row is there.
    if (columns.empty())
        sql += "1";
    sql += " from " + dataset::quotedSqlName(table) + " where rowid = ?1";
    if (engine::prepareStatement(file.handle(), sql.c_str(), statement_) != SQLITE_OK)
        file.fail("cannot read " + table);
}

std::optional<StoredRow> RowFetch::fetch(int64_t rowid)
{
    sqlite3_stmt *statement = statement_.get();
    sqlite3_bind_int64(statement, 1, rowid);
    const int rc = sqlite3_step(statement);
    std::optional<StoredRow> row;
    if (rc == SQLITE_ROW) {
        row.emplace();
        for (int c = 0; c < columnCount_; ++c)
            row->push_back(columnValue(statement, c));
    }
    // The reset comes before rc is checked, so the statement is ready for the next rowid even
    // after a failed step. SQLITE_DONE means the row is gone and leaves the optional empty.
    sqlite3_reset(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        file_.fail("cannot read " + table_);
    return row;
}

} // namespace torvik::compare
