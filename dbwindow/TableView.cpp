/*
 * Holds the window's page filter, column conditions and sort, and turns them into a TRowView on
 * each open. combinedCondition joins the conditions, and their bound values are copied into
 * dataset parameters by kind. The sort's ORDER BY terms are added only when the sorted field is
 * found in the table.
 */
#include "dbwindow/TableView.h"

#include "dataset/DataSet.h"
#include "dataset/Field.h"
#include "query/FilterCombine.h"

#include <variant>

namespace torvik::dbwindow {

namespace {

dataset::TParams paramsOf(const std::vector<query::SqlValue> &values)
{
    dataset::TParams params;
    for (const query::SqlValue &value : values) {
        dataset::TParam &param = params.Add();
        // Each value becomes one parameter, in the order of the values. A value that is neither an
        // integer nor a real is taken as a string.
        if (const auto *integer = std::get_if<int64_t>(&value))
            param.setAsInteger(*integer);
        else if (const auto *real = std::get_if<double>(&value))
            param.setAsFloat(*real);
        else
            param.setAsString(std::get<std::string>(value));
    }
    return params;
}

bool holds(const query::SqlCondition &condition)
{
    return !condition.sql.empty();
}

} // namespace

query::ColumnInfo columnInfoOf(const dataset::TField &field)
{
    return {field.FieldName(), field.DataType(), field.DisplayName()};
}

bool sameConditions(const std::vector<query::SqlCondition> &a, const std::vector<query::SqlCondition> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].sql != b[i].sql || a[i].binds != b[i].binds)
            return false;
    return true;
}

bool TableView::narrowed() const
{
    if (holds(pageFilter_))
        return true;
    for (const query::SqlCondition &condition : columnConditions_)
        if (holds(condition))
            return true;
    return false;
}

void TableView::showAllRows()
{
    pageFilter_ = {};
    columnConditions_.clear();
}

void TableView::clear()
{
    showAllRows();
    sort_.clear();
}

dataset::TRowView TableView::rowView(const dataset::TDataSet &table) const
{
    const query::SqlCondition condition = query::combinedCondition(pageFilter_, columnConditions_);
    dataset::TRowView view{condition.sql, paramsOf(condition.binds), {}};
    if (sort_.active())
        if (const dataset::TField *field = table.FindField(sort_.field()))
            view.orderBy = sort_.orderByTerms(columnInfoOf(*field));
    return view;
}

} // namespace torvik::dbwindow
