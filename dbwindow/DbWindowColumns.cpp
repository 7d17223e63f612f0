// The database window's column sort and column filters: a click on a title
// orders the rows, the fields under the titles narrow them. Both are parts of
// the statement the table opens with (the engine sorts and filters; typed
// values are bound), together with the page's category or name search.

#include "dbwindow/DBCUnitWin.h"

#include "dataset/Params.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/ColumnFilterRow.h"
#include "dbwindow/ColumnTitles.h"
#include "dbwindow/DbGrid.h"
#include "query/ColumnFilter.h"
#include "query/FilterCombine.h"
#include "query/QueryErrors.h"
#include "text/Gbk.h"
#include "ui/ErrorReport.h"

#include <QScrollBar>

#include <cassert>
#include <optional>
#include <variant>

namespace torvik::dbwindow {

namespace {

dataset::TParams paramsOf(const std::vector<query::SqlValue> &values)
{
    dataset::TParams params;
    for (const query::SqlValue &value : values) {
        dataset::TParam &param = params.Add();
        if (const auto *integer = std::get_if<int64_t>(&value))
            param.setAsInteger(*integer);
        else if (const auto *real = std::get_if<double>(&value))
            param.setAsFloat(*real);
        else
            param.setAsString(std::get<std::string>(value));
    }
    return params;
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

// The row shown at index of the table's rows, by its rowid; none when it is gone.
std::optional<int> indexOfRowid(const dataset::TSqliteTable &table, int64_t rowid)
{
    const int count = table.RecordCount();
    for (int i = 0; i < count; ++i)
        if (table.RowidAt(i) == rowid)
            return i;
    return std::nullopt;
}

} // namespace

void TFrmDBMain::buildColumnFilters()
{
    auto *titles = qobject_cast<ColumnTitles *>(grid_->horizontalHeader());
    assert(titles);
    columnFilters_ = new ColumnFilterRow(titles, grid_->horizontalScrollBar());
    titles->setBand(columnFilters_);
    // Queued: the header is still inside its mouse handling when it tells of
    // the click, and the sort resets its model (or reports a refused post).
    connect(titles, &QHeaderView::sectionClicked, this, ui::guarded(this, &TFrmDBMain::sortByColumn),
            Qt::QueuedConnection);
    connect(columnFilters_, &ColumnFilterRow::applyRequested, this, ui::guarded(this, &TFrmDBMain::applyColumnFilters));
}

query::ColumnInfo TFrmDBMain::columnInfo(int column) const
{
    const dataset::TField &field = *table_.Fields()[column];
    return {field.FieldName(), field.DataType(), field.DisplayName()};
}

void TFrmDBMain::sortByColumn(int column)
{
    if (!table_.Active() || column < 0 || column >= table_.FieldCount())
        return;
    const ColumnSort before = sort_;
    sort_.clicked(table_.Fields()[column]->FieldName());
    try {
        reopenView(true);
    } catch (...) {
        sort_ = before;
        showColumnView();
        throw;
    }
}

void TFrmDBMain::applyColumnFilters()
{
    if (!table_.Active())
        return;
    std::vector<query::SqlCondition> conditions;
    const std::vector<std::string> &names = columnFilters_->columns();
    for (size_t i = 0; i < names.size(); ++i) {
        const int column = int(i);
        assert(column < table_.FieldCount() && table_.Fields()[column]->FieldName() == names[i]);
        try {
            conditions.push_back(query::columnFilterCondition(columnInfo(column), text::toGbk(columnFilters_->typed(column))));
        } catch (const query::EQueryInput &refused) {
            ui::modalUi().message({this, QStringLiteral("列筛选"), text::fromGbk(refused.message()),
                                   ui::MessageIcon::Warning, ui::MessageButtons::Ok});
            return;
        }
    }
    if (sameConditions(conditions, columnConditions_))
        return;
    const std::vector<query::SqlCondition> before = std::move(columnConditions_);
    columnConditions_ = std::move(conditions);
    try {
        reopenView(false);
    } catch (...) {
        columnConditions_ = before;
        throw;
    }
}

void TFrmDBMain::reopenView(bool keepRow)
{
    if (!table_.Active())
        return;
    // Leaving the row as a move off it would: a refused post stops here.
    postPendingEdit();
    std::optional<int64_t> rowid;
    if (keepRow && table_.RecordCount() > 0 && table_.CurrentRecordIndex() >= 0)
        rowid = table_.RowidAt(table_.CurrentRecordIndex());
    std::string orderBy;
    if (sort_.active())
        if (const dataset::TField *field = table_.FindField(sort_.field()))
            orderBy = sort_.orderByTerms(columnInfo(field->Index()));
    const query::SqlCondition condition = query::combinedCondition(pageFilter_, columnConditions_);

    table_.Close();
    table_.setOrderBy(orderBy);
    table_.setFilterValues(paramsOf(condition.binds));
    table_.setFilter(condition.sql);
    // Filtered only for this open: the navigator's refresh shows every row.
    table_.setFiltered(true);
    try {
        table_.Open();
    } catch (...) {
        table_.setFiltered(false);
        throw;
    }
    table_.setFiltered(false);
    showColumnView();
    if (rowid)
        if (const std::optional<int> index = indexOfRowid(table_, *rowid))
            table_.setRecNo(*index + 1);
}

void TFrmDBMain::resetColumnView()
{
    sort_.clear();
    pageFilter_.clear();
    columnConditions_.clear();
    columnFilters_->clear();
    table_.setOrderBy({});
    table_.setFilterValues({});
}

void TFrmDBMain::showColumnView()
{
    std::vector<std::string> names;
    if (table_.Active())
        for (int i = 0; i < table_.FieldCount(); ++i)
            names.push_back(table_.Fields()[i]->FieldName());
    columnFilters_->setColumns(names);
    const dataset::TField *sorted = sort_.active() && table_.Active() ? table_.FindField(sort_.field()) : nullptr;
    sort_.showOn(*grid_->horizontalHeader(), sorted ? sorted->Index() : -1);
}

} // namespace torvik::dbwindow
