// The main window's menu bar, toolbar and status bar.

#include "app/MainUnit.h"
#include "ui/ProgressPane.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace torvik::app {

namespace {

// The menu and its menu-bar action get the same object name, so either can be found by it. Visible
// tooltips let the actions' hints show inside the menu.
QMenu *addTopMenu(QMenuBar *bar, const char *name, const QString &caption, const QString &hint)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    menu->menuAction()->setStatusTip(hint);
    menu->setToolTipsVisible(true);
    return menu;
}

} // namespace

void TMainForm::createMenus()
{
    QMenuBar *menus = menuBar();
    menus->setObjectName(QStringLiteral("MainMenu1"));

    // The menus and the toolbar hold the same QAction objects, so one setEnabled call updates both
    // places.
    fileMenu = addTopMenu(menus, "File1", QStringLiteral("文件(&F)"), QStringLiteral("File related commands"));
    fileMenu->addAction(openAction);
    fileMenu->addAction(closeAction);
    fileMenu->addSeparator();
    fileMenu->addAction(encryptAction);
    fileMenu->addAction(decryptAction);
    fileMenu->addSeparator();
    fileMenu->addAction(compareAction);
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction);

    editMenu = addTopMenu(menus, "Edit1", QStringLiteral("编辑(&E)"), QStringLiteral("Edit commands"));
    editMenu->addAction(undoAction);
    editMenu->addAction(redoAction);
    editMenu->addSeparator();
    editMenu->addAction(cutAction);
    editMenu->addAction(copyAction);
    editMenu->addAction(pasteAction);

    windowMenu = addTopMenu(menus, "Window1", QStringLiteral("窗口(&W)"), QStringLiteral("Window related commands"));
    windowMenu->addAction(cascadeAction);
    windowMenu->addAction(tileHorizontallyAction);
    windowMenu->addAction(tileVerticallyAction);
    windowMenu->addAction(minimizeAllAction);
    windowMenu->addAction(arrangeIconsAction);
    // The list of open windows under the five arrange commands is rebuilt each time the menu
    // opens, so it always matches the current children.
    connect(windowMenu, &QMenu::aboutToShow, this, &TMainForm::refreshWindowMenu);

    helpMenu = addTopMenu(menus, "Help1", QStringLiteral("帮助(&H)"), QStringLiteral("Help topics"));
    helpMenu->addAction(aboutAction);
}

void TMainForm::createToolBar()
{
    commandBar = addToolBar(QStringLiteral("ToolBar2"));
    commandBar->setObjectName(QStringLiteral("ToolBar2"));
    // Not movable and icon-only; each command's hint then shows only as its tooltip.
    commandBar->setMovable(false);
    commandBar->setToolButtonStyle(Qt::ToolButtonIconOnly); // hints show as tooltips
    commandBar->addAction(openAction);
    commandBar->addAction(closeAction);
    commandBar->addSeparator();
    commandBar->addAction(exportAction);
    commandBar->addAction(importAction);
    commandBar->addSeparator();
    commandBar->addAction(cutAction);
    commandBar->addAction(copyAction);
    commandBar->addAction(pasteAction);
    commandBar->addSeparator();
    commandBar->addAction(cascadeAction);
    commandBar->addAction(tileHorizontallyAction);
    commandBar->addAction(tileVerticallyAction);
}

void TMainForm::createStatusBar()
{
    QStatusBar *statusLine = statusBar();
    statusLine->setObjectName(QStringLiteral("RzStatusBar1"));

    titlePane = new QLabel(QStringLiteral("Torvik引擎版本数据库管理工具"), statusLine);
    titlePane->setObjectName(QStringLiteral("RzStatusPane1"));
    statusLine->addWidget(titlePane);

    // The pane is registered as the main progress pane so code such as ProgressRun and
    // exchangeWindowOf can find it; the destructor clears the registration.
    progressPane = new ui::ProgressPane(statusLine);
    progressPane->setObjectName(QStringLiteral("Bar"));
    progressPane->setMaximumWidth(240);
    statusLine->addWidget(progressPane);
    // The pane stays hidden until a run shows it.
    progressPane->hide(); // addWidget shows it
    ui::setMainProgressPane(progressPane);

    // Stops an import between rows, as Esc does.
    stopButton = new QToolButton(statusLine);
    stopButton->setObjectName(QStringLiteral("BarCancel"));
    stopButton->setText(QStringLiteral("取消"));
    stopButton->setToolTip(QStringLiteral("停止导入（Esc），已导入的行保留"));
    statusLine->addWidget(stopButton);
    stopButton->hide();
    // The button starts hidden and is handed to the progress pane as its cancel button.
    progressPane->setCancelButton(stopButton);

    versionPane = new QLabel(QStringLiteral("版本：Ver1.0"), statusLine);
    versionPane->setObjectName(QStringLiteral("RzStatusPane2"));
    // A permanent widget stays at the right end and is not covered by temporary status messages,
    // unlike the panes added with addWidget.
    statusLine->addPermanentWidget(versionPane);
}

} // namespace torvik::app
