#include "dbwindow/RowCount.h"

#include "dataset/SqliteDB.h"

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
    std::string quoted = "\"";
    for (const char c : table) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    const std::string sql = "select count(*) from " + quoted;
    sqlite3_stmt *statement = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

} // namespace torvik::dbwindow
