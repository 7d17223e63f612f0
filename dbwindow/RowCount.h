#pragma once

// How many rows the window's table shows, and how many it has: "共 25 行"
// without a filter, "2 / 25 行" while a search or a category narrows it.

#include <QString>

#include <string>

namespace torvik::dataset {
class TSqliteDB;
}

namespace torvik::dbwindow {

QString rowCountText(int shown, int total, bool filtered);

// The table's rows, whatever filter the window has; -1 when the engine
// cannot count them (the table is gone, the file unreadable).
int countTableRows(dataset::TSqliteDB &connection, const std::string &table);

} // namespace torvik::dbwindow
