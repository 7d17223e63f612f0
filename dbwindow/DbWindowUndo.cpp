// Undo and redo of what the window wrote: the connection's write history,
// whose steps the window's commands and the table's own posts and deletes
// record.

#include "dbwindow/DBCUnitWin.h"

#include "dataset/SqliteDB.h"
#include "dataset/SqliteTable.h"
#include "dataset/WriteHistory.h"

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

} // namespace torvik::dbwindow
