#include "app/StatusNote.h"

#include "app/MainUnit.h"

#include <QStatusBar>

namespace torvik::app {

void tellInStatusBar(const QString &what)
{
    if (MainForm)
        MainForm->statusBar()->showMessage(what, 5000);
}

} // namespace torvik::app
