// The row menu's bulk change: one column of the selected rows, or of every
// row shown when none is selected, set to what the user types, as one
// undoable step.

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

namespace torvik::dbwindow {

std::vector<int64_t> TFrmDBMain::selectedRowids()
{
    std::vector<int64_t> rowids;
    const std::vector<int32_t> selected = grid_->SelectedRows();
    if (!selected.empty()) {
        for (const int32_t id : selected) {
            table_.GotoBookmark(id);
            rowids.push_back(table_.RowidAt(table_.CurrentRecordIndex()));
        }
        return rowids;
    }
    // Every row shown, whatever filter or order shows them.
    table_.FinishReading();
    rowids.reserve(size_t(table_.RowsInMemory()));
    for (int i = 0; i < table_.RowsInMemory(); ++i)
        rowids.push_back(table_.RowidAt(i));
    return rowids;
}

void TFrmDBMain::bulkChange()
{
    if (!table_.Active())
        return;
    postPendingEdit();
    const std::string tableName = table_.TableName();
    const query::BulkRows rows = selectedRowids();
    std::vector<query::ColumnInfo> columns = query::tableColumns(database_, tableName);
    if (columns.empty())
        return;
    const auto labels = columnLabelsOfPage(currentPage());
    for (query::ColumnInfo &column : columns) {
        const dataset::TField *field = table_.FindField(column.name);
        if (field && size_t(field->Index()) < labels.size())
            column.label = text::toGbk(QString::fromUtf16(labels[size_t(field->Index())]));
    }
    TBulkChangeDialog dialog(this, columns, query::bulkChangeRowCount(database_, tableName, rows));
    if (ui::modalUi().dialog(dialog) != QDialog::Accepted)
        return;
    const query::BulkChange change{tableName, dialog.column().name, dialog.value()};
    if (!planUndoStep(QStringLiteral("批量修改"), query::bulkChangeRowCount(database_, tableName, rows), change.column)) return;
    {
        // A refused row rolls the whole change back, and the step goes too.
        dataset::TWriteStep step(database_.WriteHistory(), text::toGbk(QStringLiteral("批量修改")));
        query::applyBulkChange(database_, change, rows);
        step.commit();
    }
    showRowsAgain();
}

} // namespace torvik::dbwindow
