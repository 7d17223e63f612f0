// The main window's action list: every command with its caption, hint,
// shortcut, tag and handler.

#include "app/CommandHint.h"
#include "app/CommandIcons.h"
#include "app/MainUnit.h"
#include "app/MdiArrange.h"
#include "app/TextFieldCommands.h"
#include "ui/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>

namespace torvik::app {

namespace {

// One row of the command table. member points at the TMainForm field that receives the created
// action. A tag of 0 or more becomes the action's data, which runDatabaseCommand later reads.
struct CommandSpec {
    QAction *TMainForm::*member;
    const char *objectName;
    const char16_t *caption;
    const char16_t *hint;
    QKeySequence shortcut;
    int tag; // -1: none
    CommandIcon icon;
};

} // namespace

void TMainForm::createCommands()
{
    // Tags 0 to 3 must match the cases of RunDatabaseCommand. The table's order is the order of
    // the commands list.
    const CommandSpec specs[] = {
        {&TMainForm::openAction, "FileOpen1", u"打开数据库(&O)", u"Open|Open a file", QKeySequence(Qt::CTRL | Qt::Key_O), -1,
         CommandIcon::Open},
        {&TMainForm::closeAction, "FileClose1", u"关闭数据库(&C)", u"Close|Close current file", {}, -1,
         CommandIcon::Close},
        {&TMainForm::exitAction, "FileExit1", u"退出(&X)", u"Exit|Exit application", {}, -1, CommandIcon::Exit},
        {&TMainForm::exportAction, "ActFileExport", u"导出(&E)", u"选择的数据导出", {}, 0, CommandIcon::Export},
        {&TMainForm::importAction, "ActFileImport", u"导入(&I)", u"导入数据", {}, 1, CommandIcon::Import},
        {&TMainForm::encryptAction, "ActEncryptedDatabase", u"加密数据库", u"加密数据库", {}, 2,
         CommandIcon::Encrypt},
        {&TMainForm::decryptAction, "ActDecryptDatabase", u"解密数据库", u"解密数据库", {}, 3,
         CommandIcon::Decrypt},
        {&TMainForm::compareAction, "CompareDatabase1", u"比较数据库(&D)…",
         u"比较数据库|与另一个数据库文件比较，把对方的行复制到本库", {}, -1, CommandIcon::Compare},
        {&TMainForm::undoAction, "EditUndo1", u"撤销(&U)", u"撤销|撤销上一次写入文件的修改",
         QKeySequence(Qt::CTRL | Qt::Key_Z), -1, CommandIcon::Undo},
        {&TMainForm::redoAction, "EditRedo1", u"重做(&R)", u"重做|重做上一次撤销的修改", QKeySequence(Qt::CTRL | Qt::Key_Y),
         -1, CommandIcon::Redo},
        {&TMainForm::cutAction, "EditCut1", u"剪切(&t)", u"剪切|剪切的选择，并把它放在剪贴板中",
         QKeySequence(Qt::CTRL | Qt::Key_X), -1, CommandIcon::Cut},
        {&TMainForm::copyAction, "EditCopy1", u"复制(&C)", u"复制|复制选择，并把它放在剪贴板上",
         QKeySequence(Qt::CTRL | Qt::Key_C), -1, CommandIcon::Copy},
        {&TMainForm::pasteAction, "EditPaste1", u"粘贴(&P)", u"粘贴|插入剪贴板中的内容", QKeySequence(Qt::CTRL | Qt::Key_V),
         -1, CommandIcon::Paste},
        {&TMainForm::cascadeAction, "WindowCascade1", u"层叠窗口(&C)", u"层叠窗口", {}, -1, CommandIcon::Cascade},
        {&TMainForm::tileHorizontallyAction, "WindowTileHorizontal1", u"水平平铺(&H)", u"水平平铺", {}, -1,
         CommandIcon::TileHorizontally},
        {&TMainForm::tileVerticallyAction, "WindowTileVertical1", u"垂直平铺(&V)", u"垂直平铺", {}, -1,
         CommandIcon::TileVertically},
        {&TMainForm::minimizeAllAction, "WindowMinimizeAll1", u"最小化所有窗口(&M)", u"最小化所有窗口", {}, -1,
         CommandIcon::MinimizeAll},
        {&TMainForm::arrangeIconsAction, "WindowArrangeAll1", u"重排全部窗排(&A)", u"重排全部窗排", {}, -1,
         CommandIcon::ArrangeIcons},
        {&TMainForm::aboutAction, "HelpAbout1", u"关于(&A)", u"About|关于本程序", {}, -1, CommandIcon::About},
    };

    for (const CommandSpec &spec : specs) {
        auto *action = new QAction(QString::fromUtf16(spec.caption), this);
        action->setObjectName(QLatin1String(spec.objectName));
        action->setIcon(commandIcon(spec.icon));
        // The hint is passed whole, with or without its '|', to setHint.
        setHint(action, QString::fromUtf16(spec.hint));
        // An empty shortcut is skipped, so a command without one keeps none.
        if (!spec.shortcut.isEmpty())
            action->setShortcut(spec.shortcut);
        if (spec.tag >= 0)
            action->setData(spec.tag);
        // The action is stored through the member pointer. This must happen before the connects
        // below, which read these fields.
        this->*spec.member = action;
        commands.append(action);
    }

    // Each handler is wrapped in ui::guarded, so a failure inside a command is reported there
    // rather than escaping the signal.
    connect(openAction, &QAction::triggered, this, ui::guarded(this, &TMainForm::chooseFileToOpen));
    // closeActiveSubWindow does nothing when no child is active.
    connect(closeAction, &QAction::triggered, this, ui::guarded([this] { mdi_->closeActiveSubWindow(); }));
    connect(exitAction, &QAction::triggered, this, ui::guarded(this, &TMainForm::exitApplication));
    connect(aboutAction, &QAction::triggered, this, ui::guarded(this, &TMainForm::showAbout));
    connect(compareAction, &QAction::triggered, this, ui::guarded(this, &TMainForm::compareActiveDatabase));

    // setShortcuts replaces the single shortcut set in the loop, giving redo both Ctrl+Y and
    // Ctrl+Shift+Z.
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(undoAction, &QAction::triggered, this, ui::guarded(this, &TMainForm::undoInActiveWindow));
    connect(redoAction, &QAction::triggered, this, ui::guarded(this, &TMainForm::redoInActiveWindow));
    // The clipboard commands are free functions that work on the focused text field, not on a
    // database window.
    connect(cutAction, &QAction::triggered, this, ui::guarded(&cutFocusedText));
    connect(copyAction, &QAction::triggered, this, ui::guarded(&copyFocusedText));
    connect(pasteAction, &QAction::triggered, this, ui::guarded(&pasteIntoFocusedText));

    connect(cascadeAction, &QAction::triggered, this, ui::guarded([this] { cascade(*mdi_); }));
    connect(tileHorizontallyAction, &QAction::triggered, this, ui::guarded([this] { tileHorizontally(*mdi_); }));
    connect(tileVerticallyAction, &QAction::triggered, this, ui::guarded([this] { tileVertically(*mdi_); }));
    connect(minimizeAllAction, &QAction::triggered, this, ui::guarded([this] { minimizeAll(*mdi_); }));
    connect(arrangeIconsAction, &QAction::triggered, this, ui::guarded([this] { arrangeIcons(*mdi_); }));

    for (QAction *command : {exportAction, importAction, encryptAction, decryptAction})
        connect(command, &QAction::triggered, this, ui::guarded([this, command](bool) { runDatabaseCommand(command); }));
    // These start disabled; the constructor's later updateCommands call sets every command from
    // the real state.
    compareAction->setEnabled(false);
    undoAction->setEnabled(false);
    redoAction->setEnabled(false);
    cutAction->setEnabled(false);
    copyAction->setEnabled(false);
}

} // namespace torvik::app
