/*
 * Tracks which field the grid is sorted by and in which direction. Title clicks step it through
 * query::nextSortDirection, and it turns the state into ORDER BY terms and a header arrow.
 */
#include "dbwindow/ColumnSort.h"

#include "dataset/AsciiText.h"

#include <QHeaderView>

#include <cassert>
#include <string_view>

namespace torvik::dbwindow {

void ColumnSort::clicked(const std::string &field)
{
    // A click on a new field, or on any field while unsorted, starts ascending. Fields are
    // compared ignoring case.
    if (!active() || !dataset::equalsIgnoringCase(field, field_)) {
        field_ = field;
        direction_ = query::SortDirection::Ascending;
        return;
    }
    direction_ = query::nextSortDirection(direction_);
    // A cycle that returns to None also clears the field, so field() is empty exactly when
    // active() is false.
    if (!active())
        field_.clear();
}

void ColumnSort::clear()
{
    field_.clear();
    direction_ = query::SortDirection::None;
}

std::string ColumnSort::orderByTerms(const query::ColumnInfo &column) const
{
    if (!active())
        return {};
    constexpr std::string_view keywords = "ORDER BY ";
    const std::string clause = query::orderByClause(column, direction_);
    // Only the terms are returned: "ORDER BY price DESC" yields "price DESC".
    assert(clause.starts_with(keywords));
    return clause.substr(keywords.size());
}

void ColumnSort::showOn(QHeaderView &titles, int section) const
{
    // A section of -1 or an unsorted state hides the arrow and resets the indicator to no section.
    titles.setSortIndicatorShown(active() && section >= 0);
    if (active() && section >= 0)
        titles.setSortIndicator(section, direction_ == query::SortDirection::Descending ? Qt::DescendingOrder
                                                                                          : Qt::AscendingOrder);
    else
        titles.setSortIndicator(-1, Qt::AscendingOrder);
}

} // namespace torvik::dbwindow
