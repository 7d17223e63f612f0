/*
 * Drives the main form's opening of database files named on the command line and checks where each
 * ends up. One fixture holds a scripted modal seam, a scratch folder of fixture copies and a shown
 * main form. The tests call openFilesNamedWhenShown or openFilesNamed with a list of paths, then
 * read back the child windows' captions and what the seam was asked. Together they check that
 * deferred opening waits for the event loop, that paths are resolved to full names and
 * de-duplicated, and that failures are reported one by one without stopping the rest.
 */
#include "app/CommandLineFiles.h"
#include "app/MainUnit.h"
#include "dataset/SqliteTable.h"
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

class CommandLineFilesTest : public ::testing::Test {
protected:
    // Replies queued here are consumed in order by the prompts the form raises, and every question
    // and message box it shows is recorded for the checks.
    test::ScriptedModalUi dialogs;
    test::ScratchDir scratch;
    TMainForm form;

    void SetUp() override { form.show(); }

    // The caption of each child window, in the order childWindows gives them; a database window's
    // caption is the full path it opened, so these compare directly with the scratch paths.
    QStringList captions() const
    {
        QStringList out;
        for (const QMdiSubWindow *w : form.childWindows())
            out << w->windowTitle();
        return out;
    }
};

TEST_F(CommandLineFilesTest, EveryFileOpensInItsOwnWindowOnceTheEventLoopRunsAndAnEncryptedOneAsksItsPassword)
{
    const QString a = scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("a.db"));
    const QString locked = scratch.copyFixture(QStringLiteral("game-encrypted-123456.db"), QStringLiteral("locked.db"));
    const QString b = scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("b.db"));
    // The wrong reply must be refused and the prompt raised again; allRepliesUsed below shows that
    // both replies were taken.
    dialogs.replyPassword(QStringLiteral("654321")); // wrong: asked again
    dialogs.replyPassword(QStringLiteral("123456"));

    // This call only queues the opening; sendPostedEvents then runs it, as the event loop would
    // once the main window is up.
    openFilesNamedWhenShown(form, {a, locked, b});
    EXPECT_TRUE(form.childWindows().isEmpty()) << "nothing opens before the main window is up";
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(captions(), (QStringList{a, locked, b}));
    EXPECT_TRUE(dialogs.allRepliesUsed());
    EXPECT_TRUE(dialogs.messagesAsked().empty());
    for (QMdiSubWindow *child : form.childWindows()) {
        auto *window = qobject_cast<dbwindow::TFrmDBMain *>(child);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->table()->Active()) << window->windowTitle().toStdString();
        EXPECT_GT(window->table()->RecordCount(), 0) << window->windowTitle().toStdString();
    }
    // Files open in the order named, so the last one ends up as the active sub-window.
    EXPECT_EQ(form.mdiArea()->activeSubWindow()->windowTitle(), b) << "the last file named is in front";
}

TEST_F(CommandLineFilesTest, ARelativeNameOpensAsTheFullPathSoTheSameFileNamedTwiceHasOneWindow)
{
    const QString path = scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("game.db"));
    const QString previous = QDir::currentPath();
    // The current directory is switched only around the call and restored before any check, so a
    // failed expectation cannot leave later tests running inside the scratch folder.
    ASSERT_TRUE(QDir::setCurrent(scratch.path(QString())));
    openFilesNamed(form, {QStringLiteral("game.db"), QStringLiteral("./game.db"), path});
    QDir::setCurrent(previous);

    // "game.db", "./game.db" and the full path all resolve to the same file, so a single window
    // with the full path as its caption is expected.
    EXPECT_EQ(captions(), QStringList{path});
    EXPECT_TRUE(dialogs.messagesAsked().empty());
}

TEST_F(CommandLineFilesTest, AFileThatCannotOpenIsReportedAndTheFilesAfterItStillOpen)
{
    const QString missing = scratch.path(QStringLiteral("missing.db"));
    const QString folder = scratch.path(QStringLiteral("folder.db"));
    QDir().mkpath(folder);
    const QString serverData = scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("GameData.db"));
    const QString empty = scratch.path(QStringLiteral("empty.db"));
    test::writeFileBytes(empty, std::string()); // a database without the game's tables
    const QString good = scratch.copyFixture(QStringLiteral("game-plain.db"), QStringLiteral("good.db"));

    openFilesNamed(form, {missing, folder, serverData, empty, good});

    const auto asked = dialogs.messagesAsked();
    // Four of the five names fail, and one message is raised per failure in the order the names
    // were given.
    ASSERT_EQ(asked.size(), 4u);
    const struct {
        QString text;
        ui::MessageIcon icon;
    } expected[] = {
        {QStringLiteral("找不到文件\"%1\"").arg(missing), ui::MessageIcon::Warning},
        {QStringLiteral("找不到文件\"%1\"").arg(folder), ui::MessageIcon::Warning},
        {QStringLiteral("选择的数据库文件错误，当前工具仅支持打开\"Ashgrove.DB\""), ui::MessageIcon::Information},
    };
    // Only the first three messages have fixed text; the fourth carries the engine's own error and
    // is checked by its prefix below.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(asked[i].text, expected[i].text) << i;
        EXPECT_EQ(asked[i].icon, expected[i].icon) << i;
        EXPECT_EQ(asked[i].caption, QStringLiteral("提示")) << i;
        EXPECT_EQ(asked[i].owner, &form) << i;
    }
    EXPECT_TRUE(asked[3].text.startsWith(QStringLiteral("no such table: StdItems"))) << asked[3].text.toStdString();
    // The empty file gets a window even though its missing table is reported, and good.db still
    // opens after all four failures.
    EXPECT_EQ(captions(), (QStringList{empty, good}));
}

} // namespace
} // namespace torvik::app
