// Undo and redo of what the window wrote: the connection's write history,
// whose steps the window's commands and the table's own posts and deletes
// record.

#include "dbwindow/DBCUnitWin.h"

#include "dataset/SqliteDB.h"
#include "dataset/SqliteTable.h"
#include "dataset/AsciiText.h"
#include "dataset/WriteHistory.h"
#include "dbwindow/GamePages.h"
#include "text/Gbk.h"
#include "ui/UndoStepPlan.h"

#include <QStringList>

#include <cassert>
#include <utility>

namespace torvik::dbwindow {

namespace {

// The column by which a game master tells a table's rows apart.
std::string rowKeyColumn(const std::string &table)
{
    // Table names are matched case-insensitively against this list.
    static const std::pair<const char *, const char *> keys[] = {
        {"StdItems", "Idx"}, {"Evil", "Idx"}, {"Monster", "Name"}, {"TaoistPet", "Name"}, {"Magic", "MagID"}};
    for (const auto &[name, key] : keys) {
        if (dataset::equalsIgnoringCase(table, name))
            return key;
    }
    // A table that is not listed gets an empty column name.
    return {};
}

// A column as the grid titles it: the page's label for its place, with its
// name.
std::string shownFieldName(const std::string &table, int column, const std::string &name)
{
    // The first page showing this table that has a label at this column supplies the title. A
    // negative column wraps to a huge size_t and so always falls through to the stored name.
    for (const GamePageSpec &page : gamePages()) {
        if (!dataset::equalsIgnoringCase(table, page.tableName) || size_t(column) >= page.labels.size())
            continue;
        // The GBK name is decoded so it can be joined with the Unicode label, and the joined text
        // is encoded back to GBK for the history.
        return text::toGbk(QStringLiteral("%1（%2）").arg(QString::fromUtf16(page.labels[size_t(column)]),
                                                         text::fromGbk(name)));
    }
    return name;
}

// An empty label means there is no step, and callers take the empty result as "nothing to replay".
// A step labelled L that touched 3 rows reads "L（3 行）".
QString describedStep(const dataset::TStepSummary &step)
{
    if (step.label.empty())
        return {};
    return QStringLiteral("%1（%2 行）").arg(text::fromGbk(step.label)).arg(step.rows);
}

} // namespace

// Turns the history on before asking for it, so the assert holds. From then on each change to the
// history raises historyChanged, and rows are named through the two helpers above.
void TFrmDBMain::keepWriteHistory()
{
    database_.setKeepWriteHistory(true);
    dataset::TWriteHistory *history = database_.WriteHistory();
    assert(history);
    history->setOnChange([this] { emit historyChanged(); });
    history->setRowNaming({&rowKeyColumn, &shownFieldName});
}

bool TFrmDBMain::planUndoStep(const QString &stepLabel, int64_t rows, const std::string &changedColumn,
                              const QString &description)
{
    ui::UndoStepPlan plan{stepLabel, description, table_.TableName(), rows, {}};
    // A changed column is recorded in the plan. When the caller gave no description, one is made
    // from the step label and the decoded column name.
    if (!changedColumn.empty()) {
        plan.changedColumns.push_back(changedColumn);
        if (plan.description.isEmpty())
            plan.description = stepLabel + QLatin1Char(' ') + text::fromGbk(changedColumn);
    }
    return ui::planUndoStep(this, database_.WriteHistory(), plan);
}

QString TFrmDBMain::undoDescription() const
{
    const dataset::TWriteHistory *history = database_.WriteHistory();
    return history ? describedStep(history->undoStep()) : QString();
}

QString TFrmDBMain::redoDescription() const
{
    const dataset::TWriteHistory *history = database_.WriteHistory();
    return history ? describedStep(history->redoStep()) : QString();
}

bool TFrmDBMain::canUndo() const
{
    const dataset::TWriteHistory *history = database_.WriteHistory();
    return history && history->canUndo();
}

bool TFrmDBMain::canRedo() const
{
    const dataset::TWriteHistory *history = database_.WriteHistory();
    return history && history->canRedo();
}

// Collects up to two messages, one for a step too large to keep and one for steps dropped from a
// full history, joined by "；". It is empty when there is nothing to tell.
QString TFrmDBMain::takeHistoryNotice()
{
    dataset::TWriteHistory *history = database_.WriteHistory();
    if (!history)
        return {};
    const dataset::THistoryNotice notice = history->takeNotice();
    QStringList parts;
    if (!notice.unkeptStep.empty())
        parts << QStringLiteral("「%1」的数据过大，未记入撤销记录，无法撤销").arg(text::fromGbk(notice.unkeptStep));
    if (notice.droppedSteps > 0)
        parts << QStringLiteral("最早的 %1 步操作已无法撤销（撤销记录已满）").arg(notice.droppedSteps);
    return parts.join(QStringLiteral("；"));
}

// Undo and redo share one path; they differ only in which pending step is read and which replay is
// run.
QString TFrmDBMain::undo()
{
    return replayHistory(&dataset::TWriteHistory::undoStep, &dataset::TWriteHistory::undo);
}

QString TFrmDBMain::redo()
{
    return replayHistory(&dataset::TWriteHistory::redoStep, &dataset::TWriteHistory::redo);
}

QString TFrmDBMain::replayHistory(dataset::TStepSummary (dataset::TWriteHistory::*step)() const,
                                  void (dataset::TWriteHistory::*replay)())
{
    // A row the user left changed is a write like any other: posted, it is
    // the step undone.
    postPendingEdit();
    dataset::TWriteHistory *history = database_.WriteHistory();
    if (!history)
        return {};
    // The step is described before it is replayed, because replaying moves the history and the
    // step would then no longer be the one peeked.
    const QString replayed = describedStep((history->*step)());
    if (replayed.isEmpty())
        return {};
    (history->*replay)();
    // The table is reopened with the current row kept, so the grid shows what the replay wrote.
    showRowsAgain();
    return replayed;
}

} // namespace torvik::dbwindow
