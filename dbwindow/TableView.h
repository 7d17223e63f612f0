#pragma once

// The database window's view of its table: what narrows the rows (the page's
// category or name search, the column filters, each with its bound values),
// the order they show in, and the counts beside the navigator. The table
// gets it as one value on every open, so a write that reads the rows again
// shows them as the controls say.

#include "dataset/RowView.h"
#include "dbwindow/ColumnSort.h"
#include "dbwindow/RowCount.h"
#include "query/SqlValue.h"

#include <vector>

namespace torvik::dataset {
class TDataSet;
class TField;
} // namespace torvik::dataset

namespace torvik::dbwindow {

// A field as the query builders take it: name, type and shown name.
query::ColumnInfo columnInfoOf(const dataset::TField &field);

class TableView {
public:
    const query::SqlCondition &pageFilter() const { return pageFilter_; }
    void setPageFilter(query::SqlCondition filter) { pageFilter_ = std::move(filter); }
    // By column, as last applied; an empty condition for an empty field.
    const std::vector<query::SqlCondition> &columnConditions() const { return columnConditions_; }
    void setColumnConditions(std::vector<query::SqlCondition> conditions) { columnConditions_ = std::move(conditions); }
    ColumnSort &sort() { return sort_; }
    const ColumnSort &sort() const { return sort_; }
    TableRowCounts &counts() { return counts_; }
    const TableRowCounts &counts() const { return counts_; }

    // Whether rows are hidden, or shown in another order than the file's:
    // what renumbering and clearing would not go by.
    bool narrowed() const;
    bool sorted() const { return sort_.active(); }

    // Every row again; the order stays.
    void showAllRows();
    // Every row in the file's order (another page's table).
    void clear();

    // The rows as the table reads them; the sort needs the table's fields.
    dataset::TRowView rowView(const dataset::TDataSet &table) const;

private:
    query::SqlCondition pageFilter_;
    std::vector<query::SqlCondition> columnConditions_;
    ColumnSort sort_;
    TableRowCounts counts_;
};

bool sameConditions(const std::vector<query::SqlCondition> &a, const std::vector<query::SqlCondition> &b);

} // namespace torvik::dbwindow
