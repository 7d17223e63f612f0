#include "app/CommandLineFiles.h"

#include "app/MainUnit.h"
#include "ui/ErrorReport.h"
#include "ui/ModalUi.h"

#include <QFileInfo>
#include <QMetaObject>

namespace torvik::app {

void openFilesNamed(TMainForm &form, const QStringList &names)
{
    for (const QString &name : names) {
        const QFileInfo file(name);
        // The open path ignores a missing file, which its dialog never gives;
        // a name typed on a command line can be wrong and must be said so.
        if (!file.isFile()) {
            ui::modalUi().message({&form, QStringLiteral("提示"),
                                   QStringLiteral("找不到文件\"%1\"").arg(file.absoluteFilePath()),
                                   ui::MessageIcon::Warning, ui::MessageButtons::Ok});
            continue;
        }
        ui::guarded([&form, path = file.absoluteFilePath()] { form.openFile(path); })();
    }
}

void openFilesNamedWhenShown(TMainForm &form, const QStringList &names)
{
    QMetaObject::invokeMethod(
        &form, ui::guarded([&form, names] { openFilesNamed(form, names); }), Qt::QueuedConnection);
}

} // namespace torvik::app
