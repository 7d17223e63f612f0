#pragma once

// The main window: a multiple-document frame with the menu bar, the toolbar
// and the status bar, holding one database window per open file path.

#include "ui/ModalUi.h"

#include <QList>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace torvik::ui {
class ProgressPane;
}
namespace torvik::dbwindow {
class TFrmDBMain;
}

namespace torvik::app {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Commands, in the order of the command list (commands).
    QAction *openAction = nullptr;
    QAction *closeAction = nullptr;
    QAction *exitAction = nullptr;
    QAction *exportAction = nullptr;
    QAction *importAction = nullptr;
    QAction *encryptAction = nullptr;
    QAction *decryptAction = nullptr;
    QAction *compareAction = nullptr;
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    QAction *cutAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *pasteAction = nullptr;
    QAction *cascadeAction = nullptr;
    QAction *tileHorizontallyAction = nullptr;
    QAction *tileVerticallyAction = nullptr;
    QAction *minimizeAllAction = nullptr;
    QAction *arrangeIconsAction = nullptr;
    QAction *aboutAction = nullptr;
    QList<QAction *> commands;

    QMenu *fileMenu = nullptr;
    QMenu *editMenu = nullptr;
    QMenu *windowMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QToolBar *commandBar = nullptr;
    QLabel *titlePane = nullptr;
    ui::ProgressPane *progressPane = nullptr;
    QToolButton *stopButton = nullptr;
    QLabel *versionPane = nullptr;
    ui::FileRequest openRequest;

    QMdiArea *mdiArea() const { return mdi_; }
    // The child windows in the frame's order (creation order).
    QList<QMdiSubWindow *> childWindows() const;
    dbwindow::TFrmDBMain *activeDatabaseWindow() const;

    void chooseFileToOpen();
    void exitApplication();
    // The about box that the about command shows; start-up creates it once.
    void setAboutBox(QDialog *box) { aboutBox_ = box; }
    void showAbout();
    // The open command's path after its dialog: refuses the server's other
    // database file, then opens the file in a database window.
    void openFile(const QString &path);
    void openDatabaseWindow(const QString &path);

    // The update handler of export, import, encrypt and decrypt: all four
    // follow the active database window, encrypt and decrypt only while it is
    // not minimised.
    void updateDatabaseCommands();
    // 文件 → 比较数据库…: the active database window's file with another.
    void compareActiveDatabase();
    void updateCompareCommand();
    // Undo and redo follow the active database window's history (also while
    // the comparison of its file is the active window).
    void updateUndoCommands();
    void undoInActiveWindow();
    void redoInActiveWindow();
    // Their execute handler: hands the command's tag to the active database
    // window; does nothing without one.
    void runDatabaseCommand(QObject *Sender);

    // Recomputes the enabled state of every command; runs whenever the active
    // window, a window's state, the focus or the clipboard changes.
    void updateCommands();
    // Brings the child-window entries of the window menu up to date.
    void refreshWindowMenu();

protected:
    // The database windows close first, each posting what the user left
    // unposted; one that cannot keeps the application open.
    void closeEvent(QCloseEvent *event) override;

private:
    void createCommands();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void watchChildWindow(QMdiSubWindow *window);
    void watchFocusedTextField(QWidget *now);
    // Commands follow what the window's history can do; a step the bound
    // dropped is told once in the status bar.
    void watchWriteHistory(dbwindow::TFrmDBMain *window);

    QMdiArea *mdi_ = nullptr;
    QList<QAction *> windowEntries_;
    QMetaObject::Connection focusedSelection_;
    QPointer<QDialog> aboutBox_;
};

} // namespace torvik::app
