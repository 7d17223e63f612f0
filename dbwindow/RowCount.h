#pragma once

// How many rows the window's table shows, and how many it has: "共 25 行"
// without a filter, "2 / 25 行" while a search or a category narrows it.

#include <QString>

#include <string>

#include "dataset/SqliteDB.h"

namespace torvik::dbwindow {

QString rowCountText(int shown, int total, bool filtered);

// The table's rows, whatever filter the window has; -1 when the engine
// cannot count them (the table is gone, the file unreadable).
int countTableRows(dataset::TSqliteDB &connection, const std::string &table);

// The rows of a table as the last open of it without a filter found them,
// taken again as long as nothing wrote to the table since: a search on a
// big table then runs no count of its own.
class TableRowCounts {
public:
    void opened(dataset::TSqliteDB &connection, const std::string &table, int rows);
    int rowsOf(dataset::TSqliteDB &connection, const std::string &table);

private:
    std::string table_;
    dataset::TWriteMark mark_;
    int rows_ = -1;
};

} // namespace torvik::dbwindow
