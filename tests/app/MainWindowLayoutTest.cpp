/*
 * Checks the main window's fixed layout against tables: each command's caption, hints, shortcut
 * and tag, the contents of the menus and the toolbar with their separators, the caption, client
 * size and status panes, and the progress pane's percentage text. Rows of kCommands are compared
 * by index with form.commands, so the table's order must match the order in which the form lists
 * its actions. entries turns an action list into object names, with "|" for each separator, so
 * menus and the toolbar compare as plain string lists. The last test checks that a status note
 * reaches the main window through a child window, and that the progress pane pointer lives only as
 * long as its form.
 */
#include "app/MainUnit.h"
#include "app/StatusNote.h"
#include "tests/support/ScriptedModalUi.h"
#include "ui/ProgressPane.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

namespace torvik::app {
namespace {

// One expected command, matched by position against TMainForm::commands; name is both the action's
// object name and the trace label.
struct CommandCase {
    const char *name;
    const char16_t *caption;
    const char16_t *toolTip;   // the short hint
    // A null statusTip skips that check, as for HelpAbout1; every other field is always compared.
    const char16_t *statusTip; // the long hint; null: not fixed
    // An empty QKeySequence expects no shortcut, because shortcut() is compared on every row.
    QKeySequence shortcut;
    // A non-negative tag must come back as the action's data read as int; -1 expects an invalid
    // QVariant, not a stored 0.
    int tag; // -1: none
};

// Row i must describe form.commands[i]. A command added to the form needs a row at the same
// position here, or the size assert or the name check fails. Only export, import, encrypt and
// decrypt carry tags, 0 to 3.
const CommandCase kCommands[] = {
    {"FileOpen1", u"打开数据库(&O)", u"Open", u"Open a file", QKeySequence(QStringLiteral("Ctrl+O")), -1},
    {"FileClose1", u"关闭数据库(&C)", u"Close", u"Close current file", {}, -1},
    {"FileExit1", u"退出(&X)", u"Exit", u"Exit application", {}, -1},
    {"ActFileExport", u"导出(&E)", u"选择的数据导出", u"选择的数据导出", {}, 0},
    {"ActFileImport", u"导入(&I)", u"导入数据", u"导入数据", {}, 1},
    {"ActEncryptedDatabase", u"加密数据库", u"加密数据库", u"加密数据库", {}, 2},
    {"ActDecryptDatabase", u"解密数据库", u"解密数据库", u"解密数据库", {}, 3},
    {"CompareDatabase1", u"比较数据库(&D)…", u"比较数据库", u"与另一个数据库文件比较，把对方的行复制到本库", {}, -1},
    {"EditUndo1", u"撤销(&U)", u"撤销", u"撤销上一次写入文件的修改", QKeySequence(QStringLiteral("Ctrl+Z")), -1},
    {"EditRedo1", u"重做(&R)", u"重做", u"重做上一次撤销的修改", QKeySequence(QStringLiteral("Ctrl+Y")), -1},
    {"EditCut1", u"剪切(&t)", u"剪切", u"剪切的选择，并把它放在剪贴板中", QKeySequence(QStringLiteral("Ctrl+X")), -1},
    {"EditCopy1", u"复制(&C)", u"复制", u"复制选择，并把它放在剪贴板上", QKeySequence(QStringLiteral("Ctrl+C")), -1},
    {"EditPaste1", u"粘贴(&P)", u"粘贴", u"插入剪贴板中的内容", QKeySequence(QStringLiteral("Ctrl+V")), -1},
    {"WindowCascade1", u"层叠窗口(&C)", u"层叠窗口", u"层叠窗口", {}, -1},
    {"WindowTileHorizontal1", u"水平平铺(&H)", u"水平平铺", u"水平平铺", {}, -1},
    {"WindowTileVertical1", u"垂直平铺(&V)", u"垂直平铺", u"垂直平铺", {}, -1},
    {"WindowMinimizeAll1", u"最小化所有窗口(&M)", u"最小化所有窗口", u"最小化所有窗口", {}, -1},
    {"WindowArrangeAll1", u"重排全部窗排(&A)", u"重排全部窗排", u"重排全部窗排", {}, -1},
    {"HelpAbout1", u"关于(&A)", u"About", nullptr, {}, -1},
};

class MainWindowLayoutTest : public ::testing::Test {
protected:
    test::ScriptedModalUi dialogs;
    TMainForm form;

    // A missing or extra separator shows up as a difference in the list, because each separator
    // becomes "|".
    static QStringList entries(const QList<QAction *> &actions)
    {
        QStringList out;
        for (const QAction *a : actions)
            out << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        return out;
    }
};

TEST_F(MainWindowLayoutTest, EveryCommandHasItsCaptionHintShortcutAndTag)
{
    // The size is asserted first, so the index loop below cannot run past kCommands.
    ASSERT_EQ(form.commands.size(), qsizetype(std::size(kCommands)));
    for (qsizetype i = 0; i < form.commands.size(); ++i) {
        const QAction *a = form.commands[i];
        const CommandCase &c = kCommands[i];
        SCOPED_TRACE(c.name);
        // The streamed note marks a name mismatch as an ordering problem, since rows are paired by
        // index.
        EXPECT_EQ(a->objectName(), QLatin1String(c.name)) << "action list order";
        EXPECT_EQ(a->text(), QString::fromUtf16(c.caption));
        EXPECT_EQ(a->toolTip(), QString::fromUtf16(c.toolTip));
        if (c.statusTip) {
            EXPECT_EQ(a->statusTip(), QString::fromUtf16(c.statusTip));
        }
        EXPECT_EQ(a->shortcut(), c.shortcut);
        if (c.tag >= 0) {
            EXPECT_EQ(a->data().toInt(), c.tag);
        } else {
            EXPECT_FALSE(a->data().isValid());
        }
    }
}

TEST_F(MainWindowLayoutTest, MenusHoldTheirCommandsInOrderAndExportImportOnlyOnTheToolbar)
{
    const QList<QAction *> top = form.menuBar()->actions();
    // Four top-level entries in bar order: file, edit, window, help. The loop below pairs top[i]
    // with menus[i], so the table keeps that order.
    ASSERT_EQ(top.size(), 4);
    const struct {
        QMenu *menu;
        const char16_t *caption;
        const char *hint;
        QStringList items;
    } menus[] = {
        {form.fileMenu, u"文件(&F)", "File related commands",
         {"FileOpen1", "FileClose1", "|", "ActEncryptedDatabase", "ActDecryptDatabase", "|", "CompareDatabase1", "|",
          "FileExit1"}},
        {form.editMenu, u"编辑(&E)", "Edit commands", {"EditUndo1", "EditRedo1", "|", "EditCut1", "EditCopy1", "EditPaste1"}},
        {form.windowMenu, u"窗口(&W)", "Window related commands",
         {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1", "WindowMinimizeAll1", "WindowArrangeAll1"}},
        {form.helpMenu, u"帮助(&H)", "Help topics", {"HelpAbout1"}},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(top[i], menus[i].menu->menuAction());
        EXPECT_EQ(menus[i].menu->title(), QString::fromUtf16(menus[i].caption));
        EXPECT_EQ(menus[i].menu->menuAction()->statusTip(), QLatin1String(menus[i].hint));
        // Separators count too: the file menu must hold exactly three, in these places.
        EXPECT_EQ(entries(menus[i].menu->actions()), menus[i].items);
    }
    // Export and import must be absent from each of the four menus; the toolbar test shows where
    // they are.
    for (const auto &m : menus) {
        EXPECT_FALSE(m.menu->actions().contains(form.exportAction));
        EXPECT_FALSE(m.menu->actions().contains(form.importAction));
    }
}

TEST_F(MainWindowLayoutTest, ToolbarShowsItsCommandsWithSeparators)
{
    EXPECT_EQ(entries(form.commandBar->actions()),
              (QStringList{"FileOpen1", "FileClose1", "|", "ActFileExport", "ActFileImport", "|", "EditCut1", "EditCopy1",
                           "EditPaste1", "|", "WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1"}));
}

TEST_F(MainWindowLayoutTest, CaptionClientSizeAndStatusPanes)
{
    // The caption is compared whole, including the text in parentheses.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("KelmarTorvik引擎版本数据库管理工具 (Ashgrover Ver20250526)"));
    EXPECT_EQ(form.width(), 1062);
    // The menu bar's size hint is taken off the frame height, so 596 is the height left below the
    // menu bar.
    EXPECT_EQ(form.height() - form.menuBar()->sizeHint().height(), 596);

    form.show();
    EXPECT_EQ(form.titlePane->text(), QStringLiteral("Torvik引擎版本数据库管理工具"));
    EXPECT_EQ(form.versionPane->text(), QStringLiteral("版本：Ver1.0"));
    EXPECT_FALSE(form.progressPane->isVisible());
    // The pane is hidden until work runs. It is shown here only to be placed, and activate() lays
    // the status bar out at once so the x positions read below are current.
    form.progressPane->show();
    form.statusBar()->layout()->activate();
    EXPECT_LT(form.titlePane->x(), form.progressPane->x());
    EXPECT_LT(form.progressPane->x(), form.versionPane->x());
    // geometry().right() + 1 is the pane's right edge; it must fall within 40 pixels of the bar's
    // width.
    EXPECT_EQ(form.versionPane->geometry().right() + 1 > form.statusBar()->width() - 40, true)
        << "the version pane sits at the right edge";
    EXPECT_EQ(ui::mainProgressPane(), form.progressPane);
}

TEST_F(MainWindowLayoutTest, ProgressPaneShowsThePercentageOfPartsComplete)
{
    form.show();
    ui::ProgressPane *bar = ui::mainProgressPane();
    ASSERT_NE(bar, nullptr);
    bar->show();
    // With 8 parts, 3 steps give 3 * 100 / 8 = 37.5, shown as 37, so the percentage is cut down,
    // not rounded.
    bar->setTotalParts(8);
    bar->setPartsComplete(0);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->text(), QStringLiteral("0%"));
    for (int i = 0; i < 3; ++i)
        bar->stepIt();
    EXPECT_EQ(bar->partsComplete(), 3);
    EXPECT_EQ(bar->percentComplete(), 37);
    EXPECT_EQ(bar->text(), QStringLiteral("37%"));
    // Thirteen steps on 8 parts in all: the count stops at the total, so the text reads 100%.
    for (int i = 0; i < 10; ++i)
        bar->stepIt(); // never beyond the total
    EXPECT_EQ(bar->text(), QStringLiteral("100%"));
    bar->hide();
    EXPECT_FALSE(bar->isVisible());
}

// No global main window: a command's note finds the main window through
// the child window it ran in, and the progress pane goes with its window.
TEST(MainWindowLifetimeTest, ANoteReachesTheMainWindowOfItsChildWindow)
{
    {
        // The form lives only in this block and is destroyed at its closing brace, before the null
        // check below.
        TMainForm form;
        QMdiSubWindow *child = form.mdiArea()->addSubWindow(new QWidget);
        // The note is given the sub-window, not the form, and still lands in the form's status
        // bar.
        tellInStatusBar(*child, QStringLiteral("已导出 2 行"));
        EXPECT_EQ(form.statusBar()->currentMessage(), QStringLiteral("已导出 2 行"));
        EXPECT_EQ(ui::mainProgressPane(), form.progressPane);
    }
    // Once the form is destroyed, mainProgressPane returns null rather than the old pane.
    EXPECT_EQ(ui::mainProgressPane(), nullptr);
    QWidget alone;
    // A widget with no main window above it: the call has to return without effect, so nothing is
    // checked.
    tellInStatusBar(alone, QStringLiteral("无处显示")); // outside a main window nothing is told
}

} // namespace
} // namespace torvik::app
