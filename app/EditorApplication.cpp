#include "app/EditorApplication.h"

#include "app/ProgramIcon.h"
#include "dataset/UiHooks.h"

namespace torvik::app {

// Every window without an icon of its own, the database windows among them,
// shows the program's icon rather than Qt's.
TEditorApplication::TEditorApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setWindowIcon(programIcon());
    // Lets the desktop match the windows to the installed entry and its icon.
    setDesktopFileName(QStringLiteral("torvik-editor"));
}

bool TEditorApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        dataset::reportError(std::current_exception());
        return true;
    }
}

} // namespace torvik::app
