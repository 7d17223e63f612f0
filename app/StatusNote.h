#pragma once

// What a finished command did, told in the main window's status bar for five
// seconds: enough to read, and no box to close.

#include <QString>

namespace torvik::app {

void tellInStatusBar(const QString &what);

} // namespace torvik::app
