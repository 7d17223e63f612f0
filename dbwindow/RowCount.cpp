#include "dbwindow/RowCount.h"

#include "dataset/AsciiText.h"
#include "dataset/SqliteDB.h"
#include "engine/Handles.h"

#include <sqlite3.h>

namespace torvik::dbwindow {

QString rowCountText(int shown, int total, bool filtered)
{
    if (!filtered || total < 0)
        return QStringLiteral("共 %1 行").arg(shown);
    return QStringLiteral("%1 / %2 行").arg(shown).arg(total);
}

int countTableRows(dataset::TSqliteDB &connection, const std::string &table)
{
    sqlite3 *db = connection.Handle();
    if (!db)
        return -1;
    const std::string sql = "select count(*) from " + dataset::quotedSqlName(table);
    engine::StatementHandle statement;
    if (engine::prepareStatement(db, sql.c_str(), statement) != SQLITE_OK || !statement ||
        sqlite3_step(statement.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int(statement.get(), 0);
}

void TableRowCounts::opened(dataset::TSqliteDB &connection, const std::string &table, int rows)
{
    table_ = table;
    mark_ = connection.WriteMark(table);
    rows_ = rows;
}

int TableRowCounts::rowsOf(dataset::TSqliteDB &connection, const std::string &table)
{
    if (rows_ < 0 || table != table_ || connection.WriteMark(table) != mark_)
        opened(connection, table, countTableRows(connection, table));
    return rows_;
}

} // namespace torvik::dbwindow
