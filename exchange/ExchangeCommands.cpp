/*
 * Runs the database window's export and import commands. It asks the user through wizards and file
 * dialogs, then hands the work to the sheet, text, XML, HTML or Paradox routines, with progress
 * shown on the main window's pane. Around each long pass, GridDetached unlinks the grid from the
 * table and relinks it when its scope ends. PaneProgress shows a ProgressRun only between start
 * and finish. Imports ask planUndoStep before anything is written, then refresh the table so the
 * grid shows the new rows. Each command returns nothing when the user gives up, and a result
 * otherwise.
 */
#include "exchange/ExchangeCommands.h"

#include "dataset/DataSource.h"
#include "dataset/SqliteTable.h"
#include "exchange/GuideUnit.h"
#include "exchange/ImportGridsUnit.h"
#include "exchange/LinesEdit.h"
#include "exchange/ParadoxTable.h"
#include "exchange/RadioGroup.h"
#include "exchange/SeparatorEdit.h"
#include "exchange/SheetExport.h"
#include "exchange/SheetImport.h"
#include "exchange/TableExport.h"
#include "exchange/TableImport.h"
#include "ui/ModalUi.h"
#include "ui/ProgressPane.h"
#include "ui/ProgressRun.h"
#include "ui/UndoStepPlan.h"

#include <QCheckBox>
#include <QCoreApplication>

#include <memory>
#include <optional>

namespace torvik::exchange {

namespace {

// The main window's progress pane, when there is one; the window stays
// painted meanwhile, and an import can be stopped between rows.
class PaneProgress : public ExchangeProgress {
public:
    PaneProgress(ui::ProgressPane *pane, ui::ProgressRun::Stop stop) : pane_(pane), stop_(stop) {}
    // Each start makes a fresh ProgressRun. Before start and after finish, setTotal and step do
    // nothing and no stop is reported.
    void start() override { run_.emplace(pane_, stop_); }
    void setTotal(int total) override
    {
        if (run_)
            run_->setTotal(total);
    }
    void step() override
    {
        if (run_)
            run_->step();
    }
    void finish() override { run_.reset(); }
    bool stopRequested() const override { return run_ && run_->stopRequested(); }

private:
    ui::ProgressPane *pane_;
    const ui::ProgressRun::Stop stop_;
    std::optional<ui::ProgressRun> run_;
};

// The grid does not follow the table while rows are walked or added; it
// shows the table again however the operation ends. Detaching also empties
// its row selection.
class GridDetached {
public:
    GridDetached(dataset::TDataSource *source, dataset::TDataSet *table) : source_(source), table_(table)
    {
        source_->setDataSet(nullptr);
    }
    ~GridDetached()
    {
        // A QPointer becomes null when its object is destroyed, so a source or table that is gone
        // meanwhile is not linked again.
        if (source_ && table_)
            source_->setDataSet(table_);
    }
    GridDetached(const GridDetached &) = delete;
    GridDetached &operator=(const GridDetached &) = delete;

private:
    QPointer<dataset::TDataSource> source_;
    QPointer<dataset::TDataSet> table_;
};

void emptySeparator(QWidget *owner)
{
    ui::modalUi().message({owner, QStringLiteral("错误"), QStringLiteral("分隔符不能为空！！！"), ui::MessageIcon::Error,
                           ui::MessageButtons::Ok});
}

// Pending repaints go through while a Paradox table is read; input waits, so
// the window cannot be closed under the import.
void letPaintsThrough()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The rows the window shows, in its order (its filter and sort), or the
// selected ones, as the row ids a sheet export reads.
std::vector<int64_t> rowidsToExport(dataset::TSqliteTable &table, const std::optional<std::vector<int32_t>> &selected)
{
    std::vector<int64_t> rowids;
    if (selected) {
        // Each bookmark makes its row current. RecNo counts from 1, so one less gives the index
        // RowidAt takes. The table is left with the last selected row current.
        for (const int32_t bookmark : *selected) {
            table.GotoBookmark(bookmark);
            rowids.push_back(table.RowidAt(table.RecNo() - 1));
        }
        return rowids;
    }
    // Without a selection, this takes every row the table counts, index 0 to RecordCount - 1, in
    // that order.
    const int count = table.RecordCount();
    rowids.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        rowids.push_back(table.RowidAt(i));
    return rowids;
}

QString withSuffix(const QString &chosen, SheetFormat format)
{
    const QString suffix = format == SheetFormat::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    // The suffix is added unless the name already ends in it, in any letter case: "data" becomes
    // "data.csv", while "DATA.CSV" stays as it is.
    return chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix;
}

std::optional<ExportDone> exportSheetOf(const ExchangeWindow &window, dataset::TSqliteTable &table,
                                        const std::optional<std::vector<int32_t>> &selected, SheetFormat format,
                                        const CsvOptions &csv)
{
    // The window's one save dialog is reused, so its owner and filter are set again for each
    // export.
    ui::FileRequest &dialog = *window.saveDialog;
    dialog.owner = window.owner;
    dialog.filter = format == SheetFormat::Xlsx ? QStringLiteral("Excel 工作簿 (*.xlsx)") : QStringLiteral("CSV 文件 (*.csv)");
    const QString chosen = ui::modalUi().saveFile(dialog);
    if (chosen.isEmpty())
        return std::nullopt;

    ExportDone done;
    done.path = withSuffix(chosen, format);
    SheetExportResult result;
    {
        // The row ids are taken while the grid still shows the table. Detaching and progress last
        // only for the export itself and end before any notes are shown.
        const std::vector<int64_t> rowids = rowidsToExport(table, selected);
        const GridDetached detached(window.dataSource, &table);
        PaneProgress progress(window.progress, ui::ProgressRun::Stop::OnRequest);
        SheetExportRows rows;
        rows.rowids = &rowids;
        result = exportSheet(*table.Connection(), table.TableName(), rows, format, csv, done.path, progress);
    }
    if (result.stopped)
        return std::nullopt; // nothing was written
    if (!result.notes.isEmpty())
        ui::modalUi().message({window.owner, QStringLiteral("导出"), result.notes.join(QStringLiteral("\n\n")),
                               ui::MessageIcon::Information, ui::MessageButtons::Ok});
    done.rows = int(result.rows);
    return done;
}

std::optional<ImportDone> importSheetInto(const ExchangeWindow &window, dataset::TSqliteTable &table,
                                          std::unique_ptr<TImportForm> form)
{
    CsvOptions csv;
    // The separator and encoding matter only for CSV; a workbook keeps the default options.
    if (form->sheetFormat() == SheetFormat::Csv) {
        const std::optional<char> separator = form->separator();
        if (!separator) {
            emptySeparator(window.owner);
            return std::nullopt;
        }
        csv = {*separator, form->csvEncoding()};
    }
    // Opened before anything changes: a file that is no workbook ends the import here.
    const std::unique_ptr<SheetReader> reader = openSheet(form->sheetFile(), form->sheetFormat(), csv);
    // The dialog is freed once its choices are read, before the long read begins.
    form.reset();
    dataset::TSqliteDB &connection = *table.Connection();
    const std::vector<SheetColumn> columns = sheetColumns(connection, table.TableName());
    std::optional<CheckedSheet> sheet;
    {
        // The grid stays linked while the sheet is read; only the write below detaches it.
        PaneProgress progress(window.progress, ui::ProgressRun::Stop::OnRequest);
        const ProgressShown shown(progress);
        sheet = readCheckedSheet(*reader, columns, progress);
    }
    // No result from the read is reported as a stop that added no rows.
    if (!sheet)
        return ImportDone{0, true};
    // Asked between reading and writing: the sheet's rows are known, and nothing is written yet.
    if (!ui::planUndoStep(window.owner, connection.WriteHistory(),
                          {QStringLiteral("导入"), {}, table.TableName(), sheet->rows, {}}))
        return std::nullopt;
    SheetImportResult result;
    {
        const GridDetached detached(window.dataSource, &table);
        PaneProgress progress(window.progress, ui::ProgressRun::Stop::OnRequest);
        const ProgressShown shown(progress);
        result = writeCheckedSheet(connection, table.TableName(), columns, *sheet, progress);
    }
    // The refresh comes after the grid is linked again, which happens at the end of the block
    // above.
    table.Refresh();
    // The added rows come last: the last of them is current.
    if (result.rowsAdded > 0)
        table.Last();
    if (!result.notes.isEmpty())
        ui::modalUi().message({window.owner, QStringLiteral("导入"), result.notes.join(QStringLiteral("\n\n")),
                               ui::MessageIcon::Information, ui::MessageButtons::Ok});
    return ImportDone{int(result.rowsAdded), result.stopped};
}

} // namespace

std::optional<ExportDone> ExportTable(const ExchangeWindow &window)
{
    dataset::TSqliteTable *table = window.table;
    // There is nothing to export when the grid shows no field columns or the table is not open.
    if (window.gridFieldColumns == 0 || !table || !table->Active())
        return std::nullopt;

    std::optional<std::vector<int32_t>> selected;
    if (!window.selectedRows.empty()) {
        // Yes exports the selected rows, No exports the rows the window shows, and Cancel exports
        // nothing.
        const ui::MessageResult answer =
            ui::modalUi().message({nullptr, QStringLiteral("确认"), QStringLiteral("你要导出表中选中的数据吗？"),
                                   ui::MessageIcon::Warning, ui::MessageButtons::YesNoCancel});
        if (answer == ui::MessageResult::Cancel)
            return std::nullopt;
        if (answer == ui::MessageResult::Yes)
            selected = window.selectedRows;
    }

    ExportOptions options;
    std::optional<SheetFormat> sheet;
    CsvOptions csv;
    {
        // The guide lives only in this block. A sheet format returns from inside it, while the
        // other types carry on to the save dialog below with their options read.
        TGuideForm guide(window.owner);
        if (ui::modalUi().dialog(guide) != QDialog::Accepted)
            return std::nullopt;
        sheet = guide.sheetFormat();
        if (sheet) {
            if (*sheet == SheetFormat::Csv) {
                const std::optional<char> separator = guide.separator();
                if (!separator) {
                    emptySeparator(window.owner);
                    return std::nullopt;
                }
                csv = {*separator, guide.csvEncoding()};
            }
            return exportSheetOf(window, *table, selected, *sheet, csv);
        }
        options.type = guide.exportType();
        // XML and HTML take neither a separator nor a title line.
        options.separator = ' ';
        if (options.type == ExportType::Text) {
            const std::optional<char> separator = guide.separator();
            if (!separator) {
                emptySeparator(window.owner);
                return std::nullopt;
            }
            options.separator = *separator;
            options.titles = guide.titlesFirst();
        }
    }

    ui::FileRequest &dialog = *window.saveDialog;
    dialog.owner = window.owner;
    dialog.filter = exportFileFilter(options.type);
    const QString chosen = ui::modalUi().saveFile(dialog);
    if (chosen.isEmpty())
        return std::nullopt;

    const GridDetached detached(window.dataSource, table);
    // This export offers no stop, unlike the sheet export and the imports.
    PaneProgress progress(window.progress, ui::ProgressRun::Stop::Never);
    ExportDone done;
    done.path = exportFileName(chosen, options.type);
    // The pointer is null when the user chose all rows rather than the selection.
    done.rows = exportTable(*table, table->TableName(), options, selected ? &*selected : nullptr, done.path, progress);
    return done;
}

std::optional<ImportDone> ImportTable(const ExchangeWindow &window)
{
    dataset::TSqliteTable *table = window.table;
    // The guard requires the grid's data set to be active, as well as a table to be present.
    if (window.gridFieldColumns == 0 || !window.dataSource || !window.dataSource->DataSet()
        || !window.dataSource->DataSet()->Active() || !table)
        return std::nullopt;

    auto form = std::make_unique<TImportForm>(window.owner);
    if (ui::modalUi().dialog(*form) != QDialog::Accepted)
        return std::nullopt;

    // A chosen sheet file takes the import over; the text area and the separator are then not
    // used.
    if (!form->sheetFile().isEmpty())
        return importSheetInto(window, *table, std::move(form));

    std::optional<char> separator;
    std::unique_ptr<ParadoxTable> paradox;
    if (form->fromParadoxTable()) {
        // Opened before anything changes: a file that cannot be read ends the import here.
        paradox = std::make_unique<ParadoxTable>(form->textArea().toPlainText().trimmed());
    } else {
        separator = form->separator();
        if (!separator) {
            emptySeparator(window.owner);
            return std::nullopt;
        }
    }

    dataset::TSqliteDB &connection = *table->Connection();
    // The row count planned for undo is the Paradox table's record count, or else the text area's
    // line count.
    const int64_t rows = paradox ? paradox->recordCount() : form->textArea().lines().count();
    if (!ui::planUndoStep(window.owner, connection.WriteHistory(), {QStringLiteral("导入"), {}, table->TableName(), rows, {}}))
        return std::nullopt;
    ImportOutcome outcome;
    {
        const GridDetached detached(window.dataSource, table);
        PaneProgress progress(window.progress, ui::ProgressRun::Stop::OnRequest);
        // Either source is imported inside inExclusiveImport with the same progress, whose
        // Stop::OnRequest lets the user stop between rows.
        outcome = inExclusiveImport(connection, progress, [&] {
            if (paradox)
                return importParadoxRows(*table, *paradox, progress, letPaintsThrough);
            return importTextRows(*table, form->textArea().lines(), *separator, progress);
        });
    }
    // The lines go before the table is read again: a large import would
    // otherwise hold both at once.
    form.reset();
    table->Refresh();
    // After the refresh, the record the import reports as its last becomes current.
    table->setRecNo(outcome.lastRecNo);
    return ImportDone{outcome.rowsAdded, outcome.stopped};
}

} // namespace torvik::exchange
