// Undo and redo of what the window wrote: the connection's write history,
// whose steps the window's commands and the table's own posts and deletes
// record.

#include "dbwindow/DBCUnitWin.h"

#include "dataset/SqliteDB.h"
#include "dataset/SqliteTable.h"
#include "dataset/WriteHistory.h"

#include <algorithm>
#include <cassert>

namespace torvik::dbwindow {

void TFrmDBMain::keepWriteHistory()
{
    database_.setKeepWriteHistory(true);
    dataset::TWriteHistory *history = database_.WriteHistory();
    assert(history);
    history->setOnChange([this] { emit historyChanged(); });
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

bool TFrmDBMain::takeDroppedNotice()
{
    dataset::TWriteHistory *history = database_.WriteHistory();
    return history && history->takeDroppedNotice();
}

void TFrmDBMain::undo()
{
    replayHistory(&dataset::TWriteHistory::canUndo, &dataset::TWriteHistory::undo);
}

void TFrmDBMain::redo()
{
    replayHistory(&dataset::TWriteHistory::canRedo, &dataset::TWriteHistory::redo);
}

void TFrmDBMain::replayHistory(bool (dataset::TWriteHistory::*can)() const, void (dataset::TWriteHistory::*replay)())
{
    // A row the user left changed is a write like any other: posted, it is
    // the step undone.
    postPendingEdit();
    dataset::TWriteHistory *history = database_.WriteHistory();
    if (!history || !(history->*can)())
        return;
    (history->*replay)();
    showRowsAgain();
}

void TFrmDBMain::showRowsAgain()
{
    if (!table_.Active())
        return;
    // The write made the kept rows stale: the open reads the file again.
    const int64_t rowid = table_.RowidAt(table_.CurrentRecordIndex());
    const int recNo = table_.RecNo();
    table_.Close();
    table_.Open();
    for (int i = 0; i < table_.RowsInMemory(); ++i) {
        if (table_.RowidAt(i) == rowid) {
            table_.setRecNo(i + 1);
            return;
        }
    }
    if (table_.RecordCount() > 0)
        table_.setRecNo(std::min(recNo, table_.RecordCount()));
}

} // namespace torvik::dbwindow
