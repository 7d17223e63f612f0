/*
 * Carries out the four database commands on a database window. runDatabaseCommand takes the tag
 * stored in the triggering action's data and the active database window. RunDatabaseCommand then
 * maps tag 0 to export, 1 to import, 2 to encrypt and 3 to decrypt. updateDatabaseCommands enables
 * the commands from the same active window. Export and import report their row counts in the
 * status bar.
 */
#include "app/DatabaseCommands.h"

#include "app/EncryptionCommands.h"
#include "app/ExchangeWindowOf.h"
#include "app/MainUnit.h"
#include "app/StatusNote.h"
#include "dbwindow/DBCUnitWin.h"

#include <QAction>
#include <QDir>
#include <QPointer>

namespace torvik::app {

namespace {

void exportFrom(dbwindow::TFrmDBMain &window)
{
    // Nothing is told when the export result is empty.
    if (const auto done = exchange::ExportTable(exchangeWindowOf(window)))
        tellInStatusBar(
            window, QStringLiteral("已导出 %1 行到 %2").arg(done->rows).arg(QDir::toNativeSeparators(done->path)));
}

void importInto(dbwindow::TFrmDBMain &window)
{
    // The QPointer becomes null if the window is destroyed while the import runs; then nothing is
    // told and the reference is not used.
    const QPointer<dbwindow::TFrmDBMain> alive(&window);
    const auto done = exchange::ImportTable(exchangeWindowOf(window));
    if (!done || !alive)
        return;
    // A stopped import keeps the rows already added, and the note says so with the count.
    tellInStatusBar(window, done->stopped
                        ? QStringLiteral("导入已停止，之前导入的 %1 行已保留：%2").arg(done->rowsAdded).arg(window.windowTitle())
                        : QStringLiteral("已导入 %1 行：%2").arg(done->rowsAdded).arg(window.windowTitle()));
}

} // namespace

void RunDatabaseCommand(dbwindow::TFrmDBMain &window, std::uint8_t tag)
{
    switch (tag) {
    // The tags match those given to the actions in createCommands; any other value does nothing.
    case 0: exportFrom(window); break;
    case 1: importInto(window); break;
    case 2: EncryptDatabase(window); break;
    case 3: DecryptDatabase(window); break;
    default: break;
    }
}

void TMainForm::updateDatabaseCommands()
{
    const dbwindow::TFrmDBMain *window = activeDatabaseWindow();
    exportAction->setEnabled(window != nullptr);
    importAction->setEnabled(window != nullptr);
    // Re-keying a window the user cannot see is refused.
    const bool rekeyable = window && !window->isMinimized();
    encryptAction->setEnabled(rekeyable);
    decryptAction->setEnabled(rekeyable);
}

void TMainForm::runDatabaseCommand(QObject *Sender)
{
    const auto *command = qobject_cast<const QAction *>(Sender);
    dbwindow::TFrmDBMain *window = activeDatabaseWindow();
    if (!command || !window)
        return;
    // A QVariant with no data reads as 0, which would run export.
    RunDatabaseCommand(*window, std::uint8_t(command->data().toInt()));
}

} // namespace torvik::app
