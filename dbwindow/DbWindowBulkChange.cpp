// The row menu's bulk change: one column of the selected rows, or of every
// row shown, set to what the user types, as one undoable step.

#include "dbwindow/DBCUnitWin.h"

#include "dataset/SqliteDB.h"
#include "dataset/SqliteTable.h"
#include "dataset/WriteHistory.h"
#include "dbwindow/BulkChangeDialog.h"
#include "dbwindow/DbGrid.h"
#include "dbwindow/GamePages.h"
#include "query/BulkChange.h"
#include "query/TableColumns.h"
#include "text/Gbk.h"
#include "ui/ModalUi.h"
#include "ui/ProgressPane.h"
#include "ui/ProgressRun.h"

#include <QMainWindow>
#include <QStatusBar>

#include <algorithm>

namespace torvik::dbwindow {

namespace {

// Rows between two looks at the progress pane.
constexpr int kRowsPerStep = 1 << 14;

int64_t rowsIn(const std::vector<ViewRowRange> &ranges)
{
    int64_t rows = 0;
    for (const ViewRowRange &range : ranges)
        rows += range.size();
    return rows;
}

int stepsFor(int64_t rows)
{
    return int(std::max<int64_t>(1, (rows + kRowsPerStep - 1) / kRowsPerStep));
}

} // namespace

std::vector<int64_t> TFrmDBMain::firstRowids(const std::vector<ViewRowRange> &ranges, int count) const
{
    std::vector<int64_t> rowids;
    for (const ViewRowRange &range : ranges) {
        for (int row = range.first; row <= range.last && int(rowids.size()) < count; ++row) {
            if (row >= table_.RowsInMemory())
                return rowids;
            rowids.push_back(table_.RowidAt(row));
        }
    }
    return rowids;
}

std::optional<query::BulkRows> TFrmDBMain::bulkChangeRows(const std::vector<ViewRowRange> &ranges, bool allShown)
{
    // Every row of a table shown whole (all shown, or all of them selected):
    // the table itself, nothing to gather.
    const bool everyRow =
        allShown || (ranges.size() == 1 && ranges[0].first == 0 && ranges[0].last >= table_.RecordCount() - 1);
    if (everyRow && !(table_.Filtered() && !table_.Filter().empty()))
        return query::SqlCondition{};
    // A command never takes the rows read so far for all of them.
    table_.FinishReading();
    const std::vector<ViewRowRange> shown{{0, table_.RowsInMemory() - 1}};
    const std::vector<ViewRowRange> &scope = allShown ? shown : ranges;
    ui::ProgressRun run(ui::mainProgressPane(), ui::ProgressRun::Stop::OnRequest);
    run.setTotal(stepsFor(rowsIn(scope)));
    std::vector<int64_t> rowids;
    rowids.reserve(size_t(rowsIn(scope)));
    for (const ViewRowRange &range : scope) {
        const int last = std::min(range.last, table_.RowsInMemory() - 1);
        for (int row = range.first; row <= last; ++row) {
            rowids.push_back(table_.RowidAt(row));
            if (rowids.size() % kRowsPerStep == 0) {
                run.step();
                if (run.stopRequested())
                    return std::nullopt;
            }
        }
    }
    return query::rowidRuns(std::move(rowids));
}

void TFrmDBMain::writeBulkChange(const query::BulkChange &change, const query::BulkRows &rows, int64_t rowCount)
{
    // Asks first when the history could not keep the rows.
    if (!planUndoStep(QStringLiteral("批量修改"), rowCount, change.column.name))
        return;
    query::BulkResult result;
    {
        ui::ProgressRun run(ui::mainProgressPane(), ui::ProgressRun::Stop::Never);
        run.setTotal(stepsFor(rowCount));
        // A refused row rolls the whole change back, and the step goes too.
        dataset::TWriteStep step(database_.WriteHistory(), text::toGbk(QStringLiteral("批量修改")));
        result = query::applyBulkChange(database_, change, rows, kRowsPerStep, [&run] { run.step(); });
        step.commit();
    }
    QString note = QStringLiteral("批量修改：已修改 %1 行").arg(result.rowsSet - result.rowsKept);
    if (result.rowsKept > 0)
        note += QStringLiteral("；%1 行参与计算的列为空值，保持原值").arg(result.rowsKept);
    if (auto *main = qobject_cast<QMainWindow *>(window()))
        main->statusBar()->showMessage(note, 5000);
}

void TFrmDBMain::bulkChange()
{
    if (!table_.Active())
        return;
    postPendingEdit();
    TBulkChangeDialog::Setup setup;
    setup.table = table_.TableName();
    setup.columns = query::tableColumns(database_, setup.table);
    if (setup.columns.empty())
        return;
    const auto labels = columnLabelsOfPage(currentPage());
    for (query::ColumnInfo &column : setup.columns) {
        const dataset::TField *field = table_.FindField(column.name);
        if (field && size_t(field->Index()) < labels.size())
            column.label = text::toGbk(QString::fromUtf16(labels[size_t(field->Index())]));
    }
    if (const int current = grid_->SelectedIndex(); current >= 0 && current < table_.FieldCount()) {
        const query::ColumnInfo *column = query::findColumn(setup.columns, table_.Fields()[current]->FieldName());
        setup.currentColumn = column ? int(column - setup.columns.data()) : 0;
    }
    // Counted from the selection's ranges and the table's count: nothing is
    // gathered until OK.
    const std::vector<ViewRowRange> selected = grid_->SelectedRowRanges();
    setup.selectedRows = rowsIn(selected);
    setup.shownRows = table_.RecordCount();
    setup.firstSelected = firstRowids(selected, TBulkChangeDialog::kPreviewRows);
    setup.firstShown = firstRowids({{0, table_.RowsInMemory() - 1}}, TBulkChangeDialog::kPreviewRows);

    TBulkChangeDialog dialog(this, database_, setup);
    if (ui::modalUi().dialog(dialog) != QDialog::Accepted)
        return;
    const query::BulkChange change{setup.table, dialog.column(), dialog.value()};
    const std::optional<query::BulkRows> rows =
        bulkChangeRows(selected, dialog.scope() == TBulkChangeDialog::Scope::Shown);
    if (!rows)
        return;
    writeBulkChange(change, *rows, dialog.rowCount());
    showRowsAgain();
}

} // namespace torvik::dbwindow
