/*
 * Drives the open command through scripted dialogs: choose queues a file reply and then triggers
 * openAction, so every reply has to be queued before its trigger. The cases show that a path
 * holding gamedata.db in any letter case, in the file name or in a folder name, is refused with
 * one message; that a cancelled dialog, a missing file or a folder opens nothing; and that each
 * path opens one window, which a second choose only activates. Other cases cover how a new or
 * reopened window takes the minimised or maximised state, a cancelled password, and an error while
 * opening, after which the window stays with its caption.
 */
#include "app/MainUnit.h"
#include "dbwindow/DBCUnitWin.h"
#include "tests/support/ScriptedModalUi.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace torvik::app {
namespace {

class OpenCommandTest : public ::testing::Test {
protected:
    // Declared before the form, so by the language's member order it is built before the form and
    // destroyed after it.
    test::ScriptedModalUi dialogs;
    test::ScratchDir scratch;
    TMainForm form;

    void SetUp() override { form.show(); }

    void choose(const QString &path)
    {
        // The open command takes its file from the next queued reply; an empty string stands for a
        // cancelled dialog.
        dialogs.replyFile(path);
        form.openAction->trigger();
    }

    QStringList captions() const
    {
        QStringList out;
        // childWindows lists windows in the order they opened, which the caption lists below
        // depend on.
        for (const QMdiSubWindow *w : form.childWindows())
            out << w->windowTitle();
        return out;
    }
};

TEST_F(OpenCommandTest, APathContainingGamedataDbAnywhereIsRefused)
{
    // mkpath makes a folder named GameData.db, so the third copy lands inside it and only its
    // folder name matches.
    QDir(scratch.path(QString())).mkpath(QStringLiteral("GameData.db"));
    // The name in capitals, the name inside a longer name, and the name as a folder: each must be
    // refused.
    const QString paths[] = {
        scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("GAMEDATA.DB")),
        scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("old_gamedata.dbx")),
        scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("GameData.db/items.db")),
    };
    for (const QString &path : paths) {
        // Clearing before each path leaves messagesAsked holding only the current path's message.
        dialogs.clear();
        choose(path);
        const auto asked = dialogs.messagesAsked();
        ASSERT_EQ(asked.size(), 1u) << path.toStdString();
        EXPECT_EQ(asked[0].owner, &form);
        EXPECT_EQ(asked[0].caption, QStringLiteral("提示"));
        EXPECT_EQ(asked[0].icon, ui::MessageIcon::Information);
        EXPECT_EQ(asked[0].buttons, ui::MessageButtons::Ok);
        EXPECT_EQ(asked[0].text, QStringLiteral("选择的数据库文件错误，当前工具仅支持打开\"Ashgrove.DB\""));
    }
    EXPECT_TRUE(form.childWindows().isEmpty());
}

TEST_F(OpenCommandTest, CancellingTheDialogOrChoosingAMissingFileDoesNothing)
{
    // An empty reply: the dialog was cancelled.
    choose(QString());
    choose(scratch.path(QStringLiteral("gone.db")));
    choose(scratch.path(QString())); // a folder is not a file
    EXPECT_TRUE(form.childWindows().isEmpty());
    EXPECT_TRUE(dialogs.messagesAsked().empty());
    // Each choose still asks for a file once: three requests, no message, no window.
    ASSERT_EQ(dialogs.asked().size(), 3u);
    // The dialog offers all files and no starting folder.
    EXPECT_EQ(dialogs.asked()[0].file.filter, QStringLiteral("All files (*)"));
    EXPECT_EQ(dialogs.asked()[0].file.directory, QString());
}

TEST_F(OpenCommandTest, TheSamePathOpensOnceAndAnotherLetterCaseOpensASecondWindow)
{
    // The two copies differ only in letter case; paths are compared with case, so each gets its
    // own window.
    const QString lower = scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("game.db"));
    const QString upper = scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("GAME.db"));
    choose(lower);
    choose(upper);
    EXPECT_EQ(captions(), (QStringList{lower, upper}));
    // The window opened last is the active one.
    EXPECT_EQ(form.mdiArea()->activeSubWindow()->windowTitle(), upper);

    // Choosing the lower-case path again only activates its window: the list stays the same and no
    // message appears.
    choose(lower);
    EXPECT_EQ(captions(), (QStringList{lower, upper})) << "an open path is only activated";
    EXPECT_EQ(form.mdiArea()->activeSubWindow()->windowTitle(), lower);
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

TEST_F(OpenCommandTest, ReopeningAMinimisedWindowRestoresItAndAMaximisedActiveWindowHandsOverTheMaximisedState)
{
    const QString a = scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("a.db"));
    const QString b = scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("b.db"));
    form.openDatabaseWindow(a);
    form.openDatabaseWindow(b);
    // Index 0 is a and index 1 is b, by opening order.
    QMdiSubWindow *wa = form.childWindows()[0];
    QMdiSubWindow *wb = form.childWindows()[1];
    // The first window opened maximised and the second followed it.
    EXPECT_TRUE(wb->isMaximized());
    // Both are set to normal so the minimised case starts from plain states.
    wb->showNormal();
    wa->showNormal();

    wa->showMinimized();
    // Reopening a minimised window restores it to normal, not maximised, and makes it active.
    form.openDatabaseWindow(a);
    EXPECT_FALSE(wa->isMinimized());
    EXPECT_FALSE(wa->isMaximized());
    EXPECT_EQ(form.mdiArea()->activeSubWindow(), wa);

    // With b active and maximised, reopening a moves the maximised state to a and leaves b normal.
    form.mdiArea()->setActiveSubWindow(wb);
    wb->showMaximized();
    form.openDatabaseWindow(a);
    EXPECT_FALSE(wb->isMaximized());
    EXPECT_TRUE(wa->isMaximized());
    EXPECT_EQ(form.mdiArea()->activeSubWindow(), wa);
    // Reopening never adds a window.
    EXPECT_EQ(form.childWindows().size(), 2);
}

TEST_F(OpenCommandTest, CancellingThePasswordClosesTheWindowAndChoosingTheFileAgainAsksAgain)
{
    const QString path = scratch.copyFixture(QStringLiteral("game-encrypted-123456.db"));
    // The next password prompt is answered with a cancel.
    dialogs.cancelPassword();
    choose(path);
    // The closed window is removed through a deferred delete; sending those events lets the empty
    // check hold.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.childWindows().isEmpty());

    // This reply is used only if the prompt comes again, which allRepliesUsed confirms below.
    dialogs.replyPassword(QStringLiteral("123456"));
    choose(path);
    EXPECT_EQ(captions(), QStringList{path});
    EXPECT_TRUE(dialogs.allRepliesUsed());
}

TEST_F(OpenCommandTest, AnErrorWhileOpeningIsShownAndTheWindowStaysWithItsCaption)
{
    const QString path = scratch.path(QStringLiteral("empty.db"));
    // The error message starts with the text the database returns for the missing table.
    test::writeFileBytes(path, std::string()); // an empty file is a database without tables
    choose(path);
    const auto asked = dialogs.messagesAsked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.startsWith(QStringLiteral("no such table: StdItems"))) << asked[0].text.toStdString();
    // Even after the error the window stays, titled with the path.
    EXPECT_EQ(captions(), QStringList{path});

    dialogs.clear();
    // The second choose finds that window and only activates it, with no new message.
    choose(path); // it remains the window of that path
    EXPECT_EQ(captions(), QStringList{path});
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

// The first window fills the frame; a window opened while the active one is
// not maximised opens beside it at its own size.
TEST_F(OpenCommandTest, TheFirstWindowOpensMaximisedAndLaterOnesFollowTheActiveWindow)
{
    const QString a = scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("a.db"));
    const QString b = scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("b.db"));
    const QString c = scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("c.db"));
    choose(a);
    QMdiSubWindow *wa = form.childWindows()[0];
    EXPECT_TRUE(wa->isMaximized());
    // Maximised, the first window fills the area's viewport exactly.
    EXPECT_EQ(wa->size(), form.mdiArea()->viewport()->size());

    choose(b);
    QMdiSubWindow *wb = form.childWindows()[1];
    // b follows the active window a, which is maximised.
    EXPECT_TRUE(wb->isMaximized());
    EXPECT_EQ(form.mdiArea()->activeSubWindow(), wb);

    wb->showNormal();
    // With the active window b normal, c opens normal and narrower than the viewport.
    choose(c);
    QMdiSubWindow *wc = form.childWindows()[2];
    EXPECT_FALSE(wc->isMaximized());
    EXPECT_LT(wc->width(), form.mdiArea()->viewport()->width());

    // Closing them all: the next first window fills the frame again.
    form.mdiArea()->closeAllSubWindows();
    // The closed windows are deleted before a is chosen again; the count of 1 below relies on it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    choose(a);
    ASSERT_EQ(form.childWindows().size(), 1);
    EXPECT_TRUE(form.childWindows()[0]->isMaximized());
}

TEST_F(OpenCommandTest, ANewWindowIsADatabaseWindowShowingTheFile)
{
    const QString path = scratch.copyFixture(QStringLiteral("game-plain.db"));
    choose(path);
    ASSERT_EQ(form.childWindows().size(), 1);
    // qobject_cast returns null unless the child is a database window.
    auto *window = qobject_cast<dbwindow::TFrmDBMain *>(form.childWindows()[0]);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(form.activeDatabaseWindow(), window);
    EXPECT_EQ(window->windowTitle(), path);
}

} // namespace
} // namespace torvik::app
