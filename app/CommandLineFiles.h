#pragma once

// The files named on the editor's command line: the desktop hands a file the
// user opens with the editor over this way ("torvik-editor a.db b.db").

#include <QStringList>

namespace torvik::app {

class TMainForm;

// Opens each file in turn through the open command's path, one database
// window per file, asking for a password where one is needed. A relative
// name is taken from the current folder, so its window caption is the same
// full path the open dialog gives. A name that is no file is reported; an
// error while opening one file is reported and the next file still opens.
void openFilesNamed(TMainForm &form, const QStringList &names);

// The same, once the event loop runs, so the main window is on the screen
// before the first password prompt appears over it.
void openFilesNamedWhenShown(TMainForm &form, const QStringList &names);

} // namespace torvik::app
