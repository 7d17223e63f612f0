// 编辑 → 撤销 / 重做: the active database window's undo history. The items
// name the step they replay, and the status bar says what was replayed.

#include "app/MainUnit.h"
#include "app/StatusNote.h"
#include "comparewindow/CompareCommand.h"
#include "dbwindow/DBCUnitWin.h"

#include <QAction>

namespace torvik::app {

namespace {

// "撤销 批量修改 Price（25 行）(&U)", or the bare command while there is no step.
void nameStep(QAction *action, const QString &verb, QChar mnemonic, const QString &step)
{
    const QString key = QStringLiteral("(&%1)").arg(mnemonic);
    action->setText(step.isEmpty() ? verb + key : verb + QLatin1Char(' ') + step + key);
}

} // namespace

void TMainForm::watchWriteHistory(dbwindow::TFrmDBMain *window)
{
    connect(window, &dbwindow::TFrmDBMain::historyChanged, this, [this, window] {
        const QString notice = window->takeHistoryNotice();
        if (!notice.isEmpty())
            tellInStatusBar(*window, notice);
        updateUndoCommands();
    });
}

void TMainForm::updateUndoCommands()
{
    const dbwindow::TFrmDBMain *window = comparewindow::databaseWindowOfActiveChild(*mdi_);
    undoAction->setEnabled(window && window->canUndo());
    redoAction->setEnabled(window && window->canRedo());
    nameStep(undoAction, QStringLiteral("撤销"), QLatin1Char('U'), window ? window->undoDescription() : QString());
    nameStep(redoAction, QStringLiteral("重做"), QLatin1Char('R'), window ? window->redoDescription() : QString());
}

void TMainForm::undoInActiveWindow()
{
    if (dbwindow::TFrmDBMain *window = comparewindow::databaseWindowOfActiveChild(*mdi_)) {
        const QString step = window->undo();
        if (!step.isEmpty())
            tellInStatusBar(*window, QStringLiteral("已撤销：%1").arg(step));
    }
}

void TMainForm::redoInActiveWindow()
{
    if (dbwindow::TFrmDBMain *window = comparewindow::databaseWindowOfActiveChild(*mdi_)) {
        const QString step = window->redo();
        if (!step.isEmpty())
            tellInStatusBar(*window, QStringLiteral("已重做：%1").arg(step));
    }
}

} // namespace torvik::app
