#pragma once

// How many rows the window's table shows, and how many it has: "共 25 行"
// while nothing narrows the rows, "2 / 25 行" while a search, a category or
// a column filter does.

#include "dataset/SqliteDB.h"

#include <QString>

#include <string>

namespace torvik::dbwindow {

QString rowCountText(int shown, int total, bool narrowed);

// The table's rows, whatever the window shows; -1 when the engine cannot
// count them (the table is gone, the file unreadable).
int countTableRows(dataset::TSqliteDB &connection, const std::string &table);

// The counts beside the navigator. The table's rows are taken from the last
// open that nothing narrowed as long as nothing wrote to the table since: a
// search on a big table then runs no count of its own.
class TableRowCounts {
public:
    // After an open that read `shown` rows; narrowed: the view hid rows.
    void opened(dataset::TSqliteDB &connection, const std::string &table, int shown, bool narrowed);
    // The label while `shown` rows show: rows added or deleted since the
    // open change both counts alike.
    QString text(int shown, bool narrowed) const;

private:
    std::string table_;
    dataset::TWriteMark mark_;
    int unnarrowedRows_ = -1; // the table's rows as the last open without a narrowing read them
    int tableRows_ = -1;      // at the last open, narrowed or not
    int shownAtOpen_ = 0;
};

} // namespace torvik::dbwindow
