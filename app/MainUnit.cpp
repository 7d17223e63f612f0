/*
 * The main MDI frame. The constructor builds the workspace, the commands, the menus and the bars.
 * It then routes window activation, focus changes and clipboard changes to updateCommands, which
 * recomputes the enabled state of every command. Opening goes chooseFileToOpen → openFile →
 * openDatabaseWindow. Each database window's title is its path, and that title is the key used to
 * reuse an existing window. Closing the frame first closes every child window and goes ahead only
 * if none remain.
 */
#include "app/MainUnit.h"

#include "app/ProgramIcon.h"
#include "app/StatusNote.h"
#include "app/TextFieldCommands.h"
#include "dbwindow/DBCUnitWin.h"
#include "ui/ErrorReport.h"
#include "ui/ProgressPane.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace torvik::app {

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("KelmarTorvik引擎版本数据库管理工具 (Ashgrover Ver20250526)"));
    setWindowIcon(programIcon());

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MdiClient"));
    mdi_->setBackground(QApplication::palette().brush(QPalette::Dark)); // the workspace colour
    setCentralWidget(mdi_);

    // One request serves every open dialog, with this window as its owner.
    openRequest.owner = this;
    openRequest.caption = QStringLiteral("打开");
    openRequest.filter = QStringLiteral("All files (*)");

    // The commands must exist before the menus and toolbar, which add these same actions.
    createCommands();
    createMenus();
    createToolBar();
    createStatusBar();

    connect(mdi_, &QMdiArea::subWindowActivated, this, &TMainForm::updateCommands);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { watchFocusedTextField(now); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TMainForm::updateCommands);
    // Sets the initial command state once the actions, menus and bars exist.
    updateCommands();

    // The client area excludes the menu bar, as on the system's home platform.
    resize(1062, 596 + menuBar()->sizeHint().height());
    // Centred on the primary screen's available area; the position is left alone when there is no
    // screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm()
{
    // The child windows go while this object is still whole, and without
    // telling it: its command states no longer matter.
    disconnect(qApp, nullptr, this, nullptr);
    // The selection connection to a text field would otherwise outlive this object.
    disconnect(focusedSelection_);
    disconnect(mdi_, nullptr, this, nullptr);
    for (QMdiSubWindow *child : childWindows())
        disconnect(child, nullptr, this, nullptr);
    // Deleting the area destroys the children now, after their signals to this object have been
    // cut. mdi_ is then null.
    delete mdi_;
    mdi_ = nullptr;
    // The global pane is cleared only while it still points at this window's pane.
    if (ui::mainProgressPane() == progressPane)
        ui::setMainProgressPane(nullptr);
}

QList<QMdiSubWindow *> TMainForm::childWindows() const
{
    // Creation order is also the order of the Window menu entries.
    return mdi_->subWindowList(QMdiArea::CreationOrder);
}

dbwindow::TFrmDBMain *TMainForm::activeDatabaseWindow() const
{
    // TFrmDBMain is itself a QMdiSubWindow. The result is null when nothing is active or the
    // active child is another kind, such as a comparison window.
    return qobject_cast<dbwindow::TFrmDBMain *>(mdi_->activeSubWindow());
}

void TMainForm::chooseFileToOpen()
{
    // An empty path means the dialog was cancelled.
    const QString path = ui::modalUi().openFile(openRequest);
    if (path.isEmpty())
        return;
    openFile(path);
}

void TMainForm::openFile(const QString &path)
{
    // This is a case-insensitive substring test on the whole path. "D:/data/gamedata.db" is
    // refused with a message naming the supported file.
    if (path.toUpper().contains(QLatin1String("GAMEDATA.DB"))) {
        ui::modalUi().message({this, QStringLiteral("提示"),
                               QStringLiteral("选择的数据库文件错误，当前工具仅支持打开\"Ashgrove.DB\""),
                               ui::MessageIcon::Information, ui::MessageButtons::Ok});
        return;
    }
    openDatabaseWindow(path);
}

void TMainForm::exitApplication()
{
    close();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A child may refuse to close. If any remain, the frame ignores its own close event and stays
    // open.
    mdi_->closeAllSubWindows();
    if (!childWindows().isEmpty()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TMainForm::showAbout()
{
    // Nothing is shown while aboutBox_ is null.
    if (aboutBox_)
        aboutBox_->exec();
}

void TMainForm::openDatabaseWindow(const QString &path)
{
    const QFileInfo file(path);
    // A missing path or a folder returns without any message.
    if (!file.exists() || file.isDir())
        return;

    for (QMdiSubWindow *child : childWindows()) {
        // Windows are matched by exact title, so a differently spelled path to the same file opens
        // a second window.
        if (child->windowTitle() != path)
            continue;
        QMdiSubWindow *active = mdi_->activeSubWindow();
        // When the active window is maximised, the found window takes over the maximised state, so
        // the frame's mode stays the same.
        if (active && active->isMaximized()) {
            active->showNormal();
            child->showMaximized();
            mdi_->setActiveSubWindow(child);
        } else {
            child->showNormal();
            mdi_->setActiveSubWindow(child);
            child->raise();
        }
        return;
    }

    // The first window fills the frame, as in other database editors; later
    // ones follow the active window (maximised while it is).
    const bool first = childWindows().isEmpty();
    auto *window = new dbwindow::TFrmDBMain;
    window->setWindowTitle(path);
    mdi_->addSubWindow(window);
    // Room for the whole window, navigator included, inside the frame.
    const QSize room = mdi_->viewport()->size();
    // Example: a 1000×500 viewport and an 800×600 window give min(800, 950) = 800 by min(600, 475)
    // = 475.
    window->resize(qMin(window->width(), room.width() * 19 / 20), qMin(window->height(), room.height() * 19 / 20));
    watchChildWindow(window);
    watchWriteHistory(window);
    // What the window saw another program change is told in the status bar.
    connect(window, &dbwindow::TFrmDBMain::fileNote, this,
            [window](const QString &note) { tellInStatusBar(*window, note); });
    // Only the first window opens maximised; later ones open at their own size.
    if (first)
        window->showMaximized();
    else
        window->show();
    window->openDatabase(path);
}

void TMainForm::watchChildWindow(QMdiSubWindow *window)
{
    connect(window, &QMdiSubWindow::windowStateChanged, this, &TMainForm::updateCommands);
    // This is queued, so by the time updateCommands runs, the destroyed window is no longer
    // counted among the children.
    connect(window, &QObject::destroyed, this, &TMainForm::updateCommands, Qt::QueuedConnection);
}

void TMainForm::watchFocusedTextField(QWidget *)
{
    // The previous field's connection is dropped, so only the focused field's selection drives
    // updates.
    disconnect(focusedSelection_);
    if (QLineEdit *edit = focusedTextField())
        focusedSelection_ = connect(edit, &QLineEdit::selectionChanged, this, &TMainForm::updateCommands);
    updateCommands();
}

void TMainForm::updateCommands()
{
    const bool anyChild = !childWindows().isEmpty();
    // Close needs an active child; the arrange commands need any child at all.
    closeAction->setEnabled(mdi_->activeSubWindow() != nullptr);
    for (QAction *command : {cascadeAction, tileHorizontallyAction, tileVerticallyAction, minimizeAllAction,
                             arrangeIconsAction})
        command->setEnabled(anyChild);
    cutAction->setEnabled(canCutFocusedText());
    copyAction->setEnabled(canCopyFocusedText());
    pasteAction->setEnabled(clipboardHoldsText());
    updateDatabaseCommands();
    updateCompareCommand();
    updateUndoCommands();
}

void TMainForm::refreshWindowMenu()
{
    // The previous separator and window entries are deleted first, so the menu does not grow each
    // time it opens.
    qDeleteAll(windowEntries_);
    windowEntries_.clear();
    const QList<QMdiSubWindow *> children = childWindows();
    if (children.isEmpty())
        return;
    windowEntries_.append(windowMenu->addSeparator());
    QMdiSubWindow *active = mdi_->activeSubWindow();
    for (QMdiSubWindow *child : children) {
        QString caption = child->windowTitle();
        // Each '&' is doubled so an ampersand in a path shows as itself rather than marking a
        // shortcut letter: "a&b.db" becomes "a&&b.db".
        QAction *entry = windowMenu->addAction(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
        entry->setCheckable(true);
        entry->setChecked(child == active);
        connect(entry, &QAction::triggered, this, ui::guarded([this, child] {
                    // The child may have closed since the menu was built, so the raw pointer is
                    // checked against the current list before use.
                    if (childWindows().contains(child))
                        mdi_->setActiveSubWindow(child);
                }));
        windowEntries_.append(entry);
    }
}

} // namespace torvik::app
