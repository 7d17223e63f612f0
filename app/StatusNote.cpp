/*
 * Shows the text for 5000 ms in the status bar of the widget's top-level main window; otherwise it
 * does nothing.
 */
#include "app/StatusNote.h"

#include <QMainWindow>
#include <QStatusBar>

namespace torvik::app {

void tellInStatusBar(const QWidget &from, const QString &what)
{
    if (auto *main = qobject_cast<QMainWindow *>(from.window()))
        main->statusBar()->showMessage(what, 5000);
}

} // namespace torvik::app
