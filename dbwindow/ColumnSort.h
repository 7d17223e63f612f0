#pragma once

// The order the grid's rows are shown in, as clicks on the column titles
// chose it: by one field ascending, then descending, then the file's order
// again. The engine sorts; nothing is written.

#include "query/SortOrder.h"

#include <string>

class QHeaderView;

namespace torvik::dbwindow {

class ColumnSort {
public:
    // A click on the field's title: the next direction for the same field,
    // ascending for another one.
    void clicked(const std::string &field);
    void clear();

    bool active() const { return direction_ != query::SortDirection::None; }
    const std::string &field() const { return field_; }
    query::SortDirection direction() const { return direction_; }

    // The table's ORDER BY terms (without the keywords) for the column the
    // field is; empty for the file's order, which the table reads unsorted.
    std::string orderByTerms(const query::ColumnInfo &column) const;
    // The title's arrow: on the section while sorted, none otherwise.
    void showOn(QHeaderView &titles, int section) const;

private:
    std::string field_;
    query::SortDirection direction_ = query::SortDirection::None;
};

} // namespace torvik::dbwindow
