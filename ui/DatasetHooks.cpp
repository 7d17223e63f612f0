/*
 * Connects the dataset layer's callbacks to the windows. Its messages arrive as GBK text and are
 * converted before the box is shown, failures become error boxes captioned with the application
 * name, and its busy flag drives Qt's override cursor. The lock-wait hooks are installed last.
 */
#include "ui/DatasetHooks.h"

#include "dataset/FailureText.h"
#include "dataset/UiHooks.h"
#include "text/Gbk.h"
#include "ui/LockWait.h"
#include "ui/ModalUi.h"

#include <QApplication>
#include <QCursor>

namespace torvik::ui {

namespace {

// The error box every reported failure ends in.
void showFailure(std::exception_ptr error)
{
    modalUi().message({nullptr, QCoreApplication::applicationName(), dataset::failureText(error), MessageIcon::Error,
                       MessageButtons::Ok});
}

} // namespace

void installDatasetHooks()
{
    dataset::setMessageHandler([](const std::string &gbkText) {
        modalUi().message({nullptr, QCoreApplication::applicationName(), text::fromGbk(gbkText), MessageIcon::None,
                           MessageButtons::Ok});
    });
    dataset::setErrorReporter(&showFailure);
    // Each true pushes a wait cursor onto Qt's override stack and each false pops one, so the
    // dataset layer's busy calls must pair.
    dataset::setBusyCursorHandler([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    installLockWaitHooks();
}

} // namespace torvik::ui
