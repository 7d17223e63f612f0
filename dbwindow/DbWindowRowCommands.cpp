// The row commands of the grid's popup menu: copy the selected rows to the
// clipboard, delete them, clear the table, renumber all items.

#include "dbwindow/DBCUnitWin.h"

#include "dataset/DataSource.h"
#include "dataset/SqliteDB.h"
#include "dataset/SqliteTable.h"
#include "dataset/Transaction.h"
#include "dataset/WriteHistory.h"
#include "dbwindow/DbGrid.h"
#include "dbwindow/RowCount.h"
#include "text/Gbk.h"
#include "ui/ErrorReport.h"
#include "ui/ProgressPane.h"
#include "ui/ProgressRun.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cassert>
#include <exception>
#include <string>

namespace torvik::dbwindow {

namespace {

bool confirmed(QWidget *owner, const QString &caption, const QString &text, ui::MessageIcon icon)
{
    return ui::modalUi().message({owner, caption, text, icon, ui::MessageButtons::OkCancel}) == ui::MessageResult::Ok;
}

void inform(QWidget *owner, const QString &text)
{
    ui::modalUi().message(
        {owner, QCoreApplication::applicationName(), text, ui::MessageIcon::Information, ui::MessageButtons::Ok});
}

// The current row's fields as texts, joined by ";", nothing quoted.
void appendRowText(const dataset::TFields &fields, std::string &out)
{
    for (int i = 0; i < fields.Count(); ++i) {
        if (i > 0)
            out += ';';
        out += fields[i]->AsString();
    }
}

} // namespace

void TFrmDBMain::connectRowCommands()
{
    connect(copyRowsAction_, &QAction::triggered, this, ui::guarded([this](bool) { copySelectedRows(); }));
    connect(deleteRowsAction_, &QAction::triggered, this, ui::guarded([this](bool) { deleteSelectedRows(); }));
    connect(clearTableAction_, &QAction::triggered, this, ui::guarded([this](bool) { clearTable(); }));
    connect(renumberAction_, &QAction::triggered, this, ui::guarded([this](bool) { renumberItems(); }));
    connect(bulkChangeAction_, &QAction::triggered, this, ui::guarded([this](bool) { bulkChange(); }));
}

void TFrmDBMain::copySelectedRows()
{
    std::string copied;
    const char *separator = "";
    for (const int32_t id : grid_->SelectedRows()) {
        table_.GotoBookmark(id);
        copied += separator;
        appendRowText(table_.Fields(), copied);
        separator = "\r\n";
    }
    QGuiApplication::clipboard()->setText(text::fromGbk(copied));
    inform(this, QStringLiteral("复制成功！"));
}

void TFrmDBMain::deleteSelectedRows()
{
    const std::vector<int32_t> selected = grid_->SelectedRows();
    if (selected.empty())
        return;
    // The question names how many rows go, so a selection larger than the
    // user thought is caught before it is gone.
    if (!confirmed(this, QStringLiteral("删除选择的行数据"),
                   QStringLiteral("确定删除选择的 %1 行数据？删除后可用撤销（Ctrl+Z）恢复。").arg(selected.size()),
                   ui::MessageIcon::Warning))
        return;
    if (!planUndoStep(QStringLiteral("删除"), int64_t(selected.size())))
        return;
    // One write transaction begun as a write: another program's lock is met
    // before the first row or not at all, so "nothing changed" in its message
    // holds. A row that refuses still ends the delete with the rows before it
    // gone, as deleting one row at a time always has; those are what the step
    // undoes.
    dataset::TWriteStep step(database_.WriteHistory(), text::toGbk(QStringLiteral("删除")));
    try {
        dataset::TTransaction transaction(database_, dataset::TBegin::Immediate);
        try {
            for (const int32_t id : selected) {
                table_.GotoBookmark(id);
                table_.Delete();
            }
        } catch (...) {
            transaction.commit();
            step.commit();
            throw;
        }
        transaction.commit();
    } catch (...) {
        // What the table dropped from its memory may still be in the file.
        showRowsAgain();
        throw;
    }
    step.commit();
    showRowsAgain();
    inform(this, QStringLiteral("删除成功！"));
}

void TFrmDBMain::clearTable()
{
    if (!confirmed(this, QStringLiteral("清空表"), QStringLiteral("确定清空表？删除后可用撤销（Ctrl+Z）恢复。"),
                   ui::MessageIcon::Warning))
        return;
    if (!planUndoStep(QStringLiteral("清空"), countTableRows(database_, table_.TableName())))
        return;
    {
        ui::ProgressRun run(ui::mainProgressPane(), ui::ProgressRun::Stop::Never);
        run.setTotal(2);
        // One statement: when it fails the engine puts every row back, and
        // the step goes with it.
        dataset::TWriteStep step(database_.WriteHistory(), text::toGbk(QStringLiteral("清空")));
        database_.ExecSQL("DELETE FROM " + table_.TableName());
        step.commit();
        run.step();
        showRowsAgain();
        run.step();
    }
    inform(this, QStringLiteral("清空表成功！"));
}

void TFrmDBMain::renumberItems()
{
    if (table_.TableName() != "StdItems")
        return;
    if (!confirmed(this, QStringLiteral("提示"), QStringLiteral("是否确定要重新排序？"), ui::MessageIcon::Question))
        return;
    // Only the first column's numbers change.
    if (!planUndoStep(QStringLiteral("重新排序"), table_.RecordCount(), table_.Fields()[0]->FieldName(),
                      QStringLiteral("重新排序")))
        return;
    renumberAction_->setEnabled(false);
    dataSource_.setDataSet(nullptr); // the grid follows no row while they are numbered
    // Kept when the numbers given are committed; a failed post inside takes
    // back only its own row.
    dataset::TWriteStep step(database_.WriteHistory(), text::toGbk(QStringLiteral("重新排序")));
    ui::ProgressRun run(ui::mainProgressPane(), ui::ProgressRun::Stop::Never);
    run.setTotal(table_.RecordCount());
    std::exception_ptr failure;
    try {
        // The whole file, as the bulk commands take it: another program's
        // lock is waited for before the first number, and a commit that
        // fails takes every number back.
        dataset::TTransaction transaction(database_, dataset::TBegin::Exclusive);
        try {
            table_.First();
            for (int32_t number = 0; !table_.Eof(); ++number) {
                assert(table_.FieldCount() > 0); // an open table has at least one column
                table_.Edit();
                table_.Fields()[0]->setAsInteger(number);
                table_.Post();
                table_.Next();
                run.step();
            }
        } catch (...) {
            failure = std::current_exception();
            // The number that could not be written is dropped, so the
            // attached grid does not post it again; the numbers given so far
            // are kept.
            table_.Cancel();
        }
        transaction.commit();
        step.commit();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // Whatever happened, the grid shows the table again and the command is
    // offered again.
    dataSource_.setDataSet(&table_);
    renumberAction_->setEnabled(true);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace torvik::dbwindow
