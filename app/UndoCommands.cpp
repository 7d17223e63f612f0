// 编辑 → 撤销 / 重做: the active database window's undo history.

#include "app/MainUnit.h"
#include "app/StatusNote.h"
#include "comparewindow/CompareCommand.h"
#include "dbwindow/DBCUnitWin.h"

#include <QAction>

namespace torvik::app {

void TMainForm::watchWriteHistory(dbwindow::TFrmDBMain *window)
{
    connect(window, &dbwindow::TFrmDBMain::historyChanged, this, [this, window] {
        if (window->takeDroppedNotice())
            tellInStatusBar(*window, QStringLiteral("最早的操作已无法撤销"));
        updateUndoCommands();
    });
}

void TMainForm::updateUndoCommands()
{
    const dbwindow::TFrmDBMain *window = comparewindow::databaseWindowOfActiveChild(*mdi_);
    undoAction->setEnabled(window && window->canUndo());
    redoAction->setEnabled(window && window->canRedo());
}

void TMainForm::undoInActiveWindow()
{
    if (dbwindow::TFrmDBMain *window = comparewindow::databaseWindowOfActiveChild(*mdi_))
        window->undo();
}

void TMainForm::redoInActiveWindow()
{
    if (dbwindow::TFrmDBMain *window = comparewindow::databaseWindowOfActiveChild(*mdi_))
        window->redo();
}

} // namespace torvik::app
