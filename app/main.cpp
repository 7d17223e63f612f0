// Start-up: the application, the main window and the about box, then the
// message loop until the main window closes. Every argument that Qt does not
// take for itself names a database file to open.

#include "app/About.h"
#include "app/CommandLineFiles.h"
#include "app/EditorApplication.h"
#include "app/MainUnit.h"
#include "app/QtModalUi.h"
#include "app/QtTranslations.h"
#include "codec/CodecVfs.h"
#include "ui/DatasetHooks.h"
#include "ui/ModalUi.h"

#include <QTranslator>

int main(int argc, char **argv)
{
    torvik::app::TEditorApplication application(argc, argv);
    QTranslator qtTexts;
    torvik::app::installQtTranslations(qtTexts); // when missing, Qt's own texts stay English
    torvik::app::QtModalUi dialogs;
    torvik::ui::installModalUi(&dialogs);
    torvik::ui::installDatasetHooks();
    torvik::codec::installCodecVfs(); // before the first database is opened

    torvik::app::TMainForm mainForm;
    torvik::app::TAboutBox aboutBox(&mainForm);
    mainForm.setAboutBox(&aboutBox);
    mainForm.show();
    torvik::app::openFilesNamedWhenShown(mainForm, application.arguments().mid(1));
    const int result = application.exec();
    torvik::ui::installModalUi(nullptr);
    return result;
}
