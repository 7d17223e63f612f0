// The database window's view of its table: every read of the rows goes
// through one reopen that hands the table the view (search, category, column
// filters, sort), so that what the controls show is what the grid applies
// after a search, a sort, a write, an undo or an import; and the one command
// that shows every row again.

#include "dbwindow/DBCUnitWin.h"

#include "dataset/SqliteTable.h"
#include "dbwindow/ColumnFilterRow.h"
#include "dbwindow/DbNavigator.h"
#include "dbwindow/GamePages.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace torvik::dbwindow {

namespace {

// The row shown at index of the table's rows, by its rowid: looked for where
// it was first, then among the rows read; none when it is not there.
std::optional<int> indexOfRowid(const dataset::TSqliteTable &table, int64_t rowid, int wasAt)
{
    if (wasAt >= 0 && wasAt < table.RecordCount() && table.RowidAt(wasAt) == rowid)
        return wasAt;
    for (int i = 0; i < table.RowsInMemory(); ++i)
        if (table.RowidAt(i) == rowid)
            return i;
    return std::nullopt;
}

} // namespace

void TFrmDBMain::buildViewCommands()
{
    clearFiltersAction_ = new QAction(QStringLiteral("清除所有筛选和查找"), this);
    clearFiltersAction_->setObjectName(QStringLiteral("ClearFilters1"));
    clearFiltersAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    // Each database window answers the keys itself while it has the focus.
    clearFiltersAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    clearFiltersAction_->setToolTip(QStringLiteral("显示全部行：清空本页的名称查找、分类和各列筛选（Ctrl+Shift+L）"));
    addAction(clearFiltersAction_);
    rowMenu_->addSeparator()->setObjectName(QStringLiteral("ClearFiltersSeparator"));
    rowMenu_->addAction(clearFiltersAction_);
    connect(clearFiltersAction_, &QAction::triggered, this, ui::guarded([this](bool) { showAllRows(); }));
    for (int page = 0; page < kGamePageCount; ++page) {
        const FilterGroup &filter = filters_[size_t(page)];
        auto *button = new QToolButton(filter.group);
        button->setObjectName(QStringLiteral("ClearFiltersButton%1").arg(page));
        button->setDefaultAction(clearFiltersAction_);
        filter.group->layout()->addWidget(button);
    }
    // The navigator's refresh shows every row again: the fields that narrowed
    // them are emptied with it, rather than left showing what no longer holds.
    navigator_->setRefreshAction([this] { showAllRows(); });
}

void TFrmDBMain::reopenView(bool keepRow)
{
    if (!table_.Active())
        return;
    // Leaving the row as a move off it would: a refused post stops here.
    postPendingEdit();
    std::optional<int64_t> rowid;
    const int wasAt = table_.CurrentRecordIndex();
    const int recNo = table_.RecNo();
    if (keepRow && table_.RecordCount() > 0 && wasAt >= 0)
        rowid = table_.RowidAt(wasAt);
    // Taken while the fields are there: the sort goes by its field's type.
    dataset::TRowView rows = view_.rowView(table_);
    table_.Close();
    table_.setView(std::move(rows));
    table_.Open();
    if (!rowid || table_.RecordCount() == 0)
        return;
    if (const std::optional<int> index = indexOfRowid(table_, *rowid, wasAt))
        table_.setRecNo(*index + 1);
    else
        table_.setRecNo(std::min(recNo, table_.RecordCount()));
}

void TFrmDBMain::showRowsAgain()
{
    reopenView(true);
}

void TFrmDBMain::showAllRows()
{
    if (!table_.Active())
        return;
    postPendingEdit();
    view_.showAllRows();
    clearSearchControls(currentPage());
    columnFilters_->clear();
    reopenView(true);
}

void TFrmDBMain::clearSearchControls(int page)
{
    if (page < 0 || page >= kGamePageCount)
        return;
    const GamePageSpec &spec = gamePages()[size_t(page)];
    const FilterGroup &filter = filters_[size_t(page)];
    if (spec.filtersByCategory()) {
        const QSignalBlocker quiet(filter.categoryList);
        filter.categoryList->setCurrentIndex(0);
    }
    if (spec.searches())
        filter.nameField->clear();
}

void TFrmDBMain::resetColumnView()
{
    view_.clear();
    columnFilters_->clear();
    table_.setView({});
}

} // namespace torvik::dbwindow
