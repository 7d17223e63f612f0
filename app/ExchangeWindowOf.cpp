/*
 * Gathers what the exchange code needs from one database window: its table, data source, grid
 * column count (0 when the grid has no model), selected rows, save request and the main progress
 * pane.
 */
#include "app/ExchangeWindowOf.h"

#include "dbwindow/DBCUnitWin.h"
#include "dbwindow/DbGrid.h"
#include "ui/ProgressPane.h"

#include <QAbstractItemModel>

namespace torvik::app {

exchange::ExchangeWindow exchangeWindowOf(dbwindow::TFrmDBMain &window)
{
    const QAbstractItemModel *model = window.grid()->model();
    return {&window,
            window.table(),
            window.dataSource(),
            model ? model->columnCount() : 0,
            window.grid()->SelectedRows(),
            &window.saveRequest(),
            ui::mainProgressPane()};
}

} // namespace torvik::app
