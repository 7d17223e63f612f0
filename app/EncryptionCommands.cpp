#include "app/EncryptionCommands.h"

#include "app/StatusNote.h"

#include "dataset/SqliteDB.h"
#include "dbwindow/DBCUnitWin.h"
#include "text/Gbk.h"
#include "ui/ModalUi.h"
#include "ui/ProgressPane.h"
#include "ui/ProgressRun.h"

#include <QPointer>

#include <string>

namespace torvik::app {

namespace {

// Rewrites every page of the window's database under password (empty: none).
// The edit pending in the grid goes to the file first, so what the user sees
// is what gets re-keyed. Success is told in the status bar; a refusal is
// shown in a box, since the user would otherwise take the file for re-keyed,
// and the file and the connection stay under the old key.
bool rekeyWindowDatabase(dbwindow::TFrmDBMain &window, const std::string &password, const QString &failurePrefix)
{
    window.postPendingEdit();
    dataset::TSqliteDB &connection = *window.database();
    bool rekeyed = false;
    {
        // Rewriting a large file blocks the interface's thread for a while:
        // the progress pane and the wait cursor say so, and the frame is
        // drawn once more first, so the dialog just closed leaves no ghost.
        ui::ProgressRun run(ui::mainProgressPane(), ui::ProgressRun::Stop::Never);
        run.setTotal(1);
        rekeyed = connection.Rekey(password);
        run.step();
    }
    if (rekeyed)
        return true;
    ui::modalUi().message({&window, QStringLiteral("错误"), failurePrefix + text::fromGbk(connection.UserEngineMessage()),
                           ui::MessageIcon::Error, ui::MessageButtons::Ok});
    return false;
}

void tellDone(const QString &what, const dbwindow::TFrmDBMain &window)
{
    tellInStatusBar(window, what + window.windowTitle());
}

} // namespace

void EncryptDatabase(dbwindow::TFrmDBMain &window)
{
    const QPointer<dbwindow::TFrmDBMain> alive(&window);
    QString password;
    if (!ui::modalUi().newPassword(password) || !alive)
        return;
    const bool wasKeyed = window.isEnciphered();
    if (!rekeyWindowDatabase(window, text::toGbk(password), QStringLiteral("数据库加密失败：")))
        return;
    window.setEnciphered(true);
    tellDone(wasKeyed ? QStringLiteral("数据库密码已更改：") : QStringLiteral("数据库已加密："), window);
}

void DecryptDatabase(dbwindow::TFrmDBMain &window)
{
    const QPointer<dbwindow::TFrmDBMain> alive(&window);
    const ui::MessageResult answer =
        ui::modalUi().message({nullptr, QStringLiteral("解密数据库"), QStringLiteral("你确定解密已选择的数据库吗？"),
                               ui::MessageIcon::Warning, ui::MessageButtons::OkCancel});
    if (answer != ui::MessageResult::Ok || !alive)
        return;
    const bool wasKeyed = window.isEnciphered();
    if (!rekeyWindowDatabase(window, std::string(), QStringLiteral("数据库解密失败：")))
        return;
    window.setEnciphered(false);
    if (wasKeyed) // a plain file stays as it was: nothing to tell
        tellDone(QStringLiteral("数据库已解密："), window);
}

} // namespace torvik::app
