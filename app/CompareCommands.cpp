// 文件 → 比较数据库…: the comparison of the active database window's file
// with another file.

#include "app/MainUnit.h"
#include "comparewindow/CompareCommand.h"
#include "comparewindow/CompareWindow.h"
#include "dbwindow/DBCUnitWin.h"

#include <QAction>
#include <QMdiArea>

namespace torvik::app {

void TMainForm::updateCompareCommand()
{
    compareAction->setEnabled(comparewindow::databaseWindowOfActiveChild(*mdi_) != nullptr);
}

void TMainForm::compareActiveDatabase()
{
    dbwindow::TFrmDBMain *window = comparewindow::databaseWindowOfActiveChild(*mdi_);
    if (!window)
        return;
    if (comparewindow::CompareWindow *comparison = comparewindow::compareWithAnotherFile(*mdi_, *window))
        watchChildWindow(comparison);
}

} // namespace torvik::app
