#pragma once

// What a finished command did, told in the status bar of the main window that
// holds the command's window, for five seconds: enough to read, and no box to
// close.

#include <QString>

class QWidget;

namespace torvik::app {

// from: the window the command ran in; nothing is told outside a main window.
void tellInStatusBar(const QWidget &from, const QString &what);

} // namespace torvik::app
