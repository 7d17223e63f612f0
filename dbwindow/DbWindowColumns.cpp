// The database window's column sort and column filters: a click on a title
// orders the rows, the fields under the titles narrow them. Both are parts of
// the window's view of its table (the engine sorts and filters; typed values
// are bound), together with the page's category or name search.

#include "dbwindow/DBCUnitWin.h"

#include "dataset/SqliteTable.h"
#include "dbwindow/ColumnFilterRow.h"
#include "dbwindow/ColumnTitles.h"
#include "dbwindow/DbGrid.h"
#include "dbwindow/SearchableText.h"
#include "query/ColumnFilter.h"
#include "query/QueryErrors.h"
#include "text/Gbk.h"
#include "ui/ErrorReport.h"

#include <QScrollBar>

#include <cassert>
#include <optional>

namespace torvik::dbwindow {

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
    return columnInfoOf(*table_.Fields()[column]);
}

void TFrmDBMain::sortByColumn(int column)
{
    if (!table_.Active() || column < 0 || column >= table_.FieldCount())
        return;
    const ColumnSort before = view_.sort();
    view_.sort().clicked(table_.Fields()[column]->FieldName());
    try {
        reopenView(true);
    } catch (...) {
        view_.sort() = before;
        showColumnView();
        throw;
    }
}

void TFrmDBMain::applyColumnFilters(bool entered)
{
    if (!table_.Active())
        return;
    std::vector<query::SqlCondition> conditions;
    const std::vector<std::string> &names = columnFilters_->columns();
    columnFilters_->clearProblems();
    for (size_t i = 0; i < names.size(); ++i) {
        const int column = int(i);
        assert(column < table_.FieldCount() && table_.Fields()[column]->FieldName() == names[i]);
        std::optional<QString> problem;
        try {
            conditions.push_back(
                query::columnFilterCondition(columnInfo(column), searchableGbk(columnFilters_->typed(column))));
        } catch (const query::EQueryInput &refused) {
            problem = text::fromGbk(refused.message());
        } catch (const text::GbkEncodingError &unsearchable) {
            problem = unsearchable.message();
        }
        if (problem) {
            // While typing, the field says what is wrong; a box only answers Enter.
            const QString &reason = *problem;
            columnFilters_->markProblem(column, reason);
            if (entered)
                ui::modalUi().message(
                    {this, QStringLiteral("列筛选"), reason, ui::MessageIcon::Warning, ui::MessageButtons::Ok});
            return;
        }
    }
    if (sameConditions(conditions, view_.columnConditions()))
        return;
    const std::vector<query::SqlCondition> before = view_.columnConditions();
    view_.setColumnConditions(std::move(conditions));
    try {
        reopenView(false);
    } catch (...) {
        view_.setColumnConditions(before);
        throw;
    }
}

void TFrmDBMain::showColumnView()
{
    std::vector<std::string> names;
    if (table_.Active())
        for (int i = 0; i < table_.FieldCount(); ++i)
            names.push_back(table_.Fields()[i]->FieldName());
    columnFilters_->setColumns(names);
    const ColumnSort &sort = view_.sort();
    const dataset::TField *sorted = sort.active() && table_.Active() ? table_.FindField(sort.field()) : nullptr;
    sort.showOn(*grid_->horizontalHeader(), sorted ? sorted->Index() : -1);
}

} // namespace torvik::dbwindow
