/*
 * Checks how the main form enables its menu commands against the current state: whether there are
 * child windows, which field has focus, what it has selected and what the clipboard holds. The
 * fixture shows and activates the form, then adds plain sub-windows holding a line edit through
 * addChildWithField. The tests trigger actions and read isEnabled after each step. They also
 * inspect the Window menu that refreshWindowMenu rebuilds.
 */
#include "app/MainUnit.h"
#include "tests/support/ScriptedModalUi.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace torvik::app {
namespace {

class CommandStateTest : public ::testing::Test {
protected:
    test::ScriptedModalUi dialogs;
    TMainForm form;

    void SetUp() override
    {
        // The clipboard is emptied first so that Paste starts out disabled whatever a previous
        // test left in it.
        QGuiApplication::clipboard()->clear();
        form.show();
        // Cut, Copy and Paste follow the focused widget, and focus only settles once the form is
        // the active window, so the wait must succeed before any test runs.
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // A plain child window with a text field, standing in for a database window.
    QLineEdit *addChildWithField(const QString &caption)
    {
        auto *child = new QMdiSubWindow;
        // With this attribute, closing the sub-window deletes it, which is what lets childWindows
        // become empty after Close.
        child->setAttribute(Qt::WA_DeleteOnClose);
        auto *content = new QWidget;
        auto *edit = new QLineEdit(content);
        (new QVBoxLayout(content))->addWidget(edit);
        child->setWidget(content);
        child->setWindowTitle(caption);
        form.mdiArea()->addSubWindow(child);
        child->show();
        // Making it active is what the window and clipboard commands key on.
        form.mdiArea()->setActiveSubWindow(child);
        return edit;
    }

    QList<QAction *> windowCommands() const
    {
        // The five window-arrangement commands; they are expected to be enabled exactly when at
        // least one child window exists.
        return {form.cascadeAction, form.tileHorizontallyAction, form.tileVerticallyAction, form.minimizeAllAction,
                form.arrangeIconsAction};
    }
};

TEST_F(CommandStateTest, WithoutChildWindowsOnlyTheFrameCommandsAreEnabled)
{
    EXPECT_TRUE(form.openAction->isEnabled());
    EXPECT_TRUE(form.exitAction->isEnabled());
    EXPECT_TRUE(form.aboutAction->isEnabled());
    EXPECT_FALSE(form.closeAction->isEnabled());
    for (QAction *a : windowCommands())
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(form.cutAction->isEnabled());
    EXPECT_FALSE(form.copyAction->isEnabled());
    // Export, import, encrypt and decrypt need a database window, so all four stay disabled here.
    for (QAction *a : {form.exportAction, form.importAction, form.encryptAction, form.decryptAction})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(CommandStateTest, WindowCommandsFollowTheChildWindowsAndCloseClosesTheActiveOne)
{
    addChildWithField(QStringLiteral("/a.db"));
    EXPECT_TRUE(form.closeAction->isEnabled());
    for (QAction *a : windowCommands())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // Close deletes the window through a deferred delete; the wait, the flush of DeferredDelete
    // events and a final processEvents are needed before childWindows stops listing it.
    form.closeAction->trigger();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.childWindows().isEmpty());
    EXPECT_FALSE(form.closeAction->isEnabled());
    for (QAction *a : windowCommands())
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(CommandStateTest, ClipboardCommandsFollowTheFocusedFieldAndTheClipboard)
{
    QLineEdit *edit = addChildWithField(QStringLiteral("/a.db"));
    edit->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // Text with no selection: Cut and Copy have nothing to act on, and Paste is off because SetUp
    // emptied the clipboard.
    edit->setText(QStringLiteral("骷髅"));
    edit->deselect();
    EXPECT_FALSE(form.cutAction->isEnabled());
    EXPECT_FALSE(form.copyAction->isEnabled());
    EXPECT_FALSE(form.pasteAction->isEnabled());

    edit->selectAll();
    EXPECT_TRUE(form.cutAction->isEnabled());
    EXPECT_TRUE(form.copyAction->isEnabled());
    form.copyAction->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("骷髅"));
    // Paste becomes available as soon as the clipboard holds text.
    EXPECT_TRUE(form.pasteAction->isEnabled());

    // Cutting the whole selection empties the field, so Cut turns off; the clipboard keeps the
    // text, and pasting twice appends it twice.
    form.cutAction->trigger();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_FALSE(form.cutAction->isEnabled());
    form.pasteAction->trigger();
    form.pasteAction->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("骷髅骷髅"));

    // A read-only field still allows copying but not cutting.
    edit->setReadOnly(true);
    edit->selectAll();
    EXPECT_FALSE(form.cutAction->isEnabled()) << "nothing to cut from a read-only field";
    EXPECT_TRUE(form.copyAction->isEnabled());
}

TEST_F(CommandStateTest, WindowMenuListsTheOpenChildWindowsAndActivatesTheChosenOne)
{
    addChildWithField(QStringLiteral("/data/a.db"));
    addChildWithField(QStringLiteral("/data/R&D.db"));
    // refreshWindowMenu builds the menu entries for the open windows; they sit after the
    // separator, following the fixed commands.
    form.refreshWindowMenu();
    QStringList listed;
    QList<QAction *> entries;
    bool pastSeparator = false;
    for (QAction *a : form.windowMenu->actions()) {
        if (a->isSeparator()) {
            pastSeparator = true;
            continue;
        }
        if (pastSeparator) {
            listed << a->text();
            entries << a;
        }
    }
    // Qt treats a single & in action text as a mnemonic marker, so the listed text doubles it to
    // show one literal &.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("/data/a.db"), QStringLiteral("/data/R&&D.db")}));
    ASSERT_EQ(entries.size(), 2);
    // The second window was added last and is therefore active, so its entry is the checked one.
    EXPECT_TRUE(entries[1]->isChecked()) << "the active window is marked";
    entries[0]->trigger();
    EXPECT_EQ(form.mdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("/data/a.db"));

    form.refreshWindowMenu(); // rebuilt, not appended
    // Five fixed commands, one separator and two window entries; a second refresh must replace the
    // entries rather than add two more.
    EXPECT_EQ(form.windowMenu->actions().size(), 5 + 1 + 2);
}

} // namespace
} // namespace torvik::app
