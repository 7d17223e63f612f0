// Long work on the interface's thread: export and import, renumbering,
// clearing and re-keying show their progress in the main window's pane; an
// import stops between rows on Esc or the pane's cancel button and keeps the
// rows it added; the status bar tells what was done.

#include "app/MainUnit.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/DBCUnitWin.h"
#include "exchange/GuideUnit.h"
#include "exchange/ImportGridsUnit.h"
#include "exchange/RadioGroup.h"
#include "tests/codec/CodecTestDb.h"
#include "tests/support/ScriptedModalUi.h"
#include "tests/support/TestSupport.h"
#include "ui/ProgressPane.h"
#include "tests/app/ExchangeAnswers.h"
#include "tests/support/NamedChild.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace torvik::app {
namespace {

using answers::clickMark;

class LongWorkTest : public ::testing::Test {
protected:
    test::ScriptedModalUi dialogs;
    test::ScratchDir scratch;
    TMainForm form;
    QString path;
    dbwindow::TFrmDBMain *window = nullptr;

    void SetUp() override
    {
        form.show();
        path = scratch.copyFixture("game-plain.db");
        form.openDatabaseWindow(path);
        window = form.activeDatabaseWindow();
        ASSERT_NE(window, nullptr);
    }

    QString status() const { return form.statusBar()->currentMessage(); }

    // Calls act each time the pane moves while work runs; notes the largest
    // value shown and whether the pane was in sight.
    struct Watch {
        int largest = 0;
        bool shown = true;
        int moves = 0;
    };
    QMetaObject::Connection watchPane(Watch &watch, std::function<void(int)> act = {})
    {
        return QObject::connect(form.progressPane, &QProgressBar::valueChanged, form.progressPane, [this, &watch, act](int value) {
            ++watch.moves;
            watch.largest = std::max(watch.largest, value);
            watch.shown = watch.shown && form.progressPane->isVisible();
            if (act)
                act(value);
        });
    }

    // All 25 items to a text file with titles, by the wizard's buttons.
    QString exportAll()
    {
        const QString file = scratch.path("items");
        answers::answerExportAsTextWithTitles(dialogs);
        dialogs.replyFile(file);
        form.exportAction->trigger();
        return file + ".txt";
    }

    void replyImport(int item, const QString &file)
    {
        dialogs.replyDialog([item](QDialog &dialog) {
            auto &import = dynamic_cast<exchange::TImportForm &>(dialog);
            clickMark(test::child<exchange::TRadioGroup>(import, "rg2")->button(item));
            QTest::mouseClick(test::child<QPushButton>(import, "btn1"), Qt::LeftButton);
            QTest::mouseClick(test::child<QPushButton>(import, "btn2"), Qt::LeftButton);
            return dialog.result();
        });
        dialogs.replyFile(file);
    }

    int itemRows() const { return std::stoi(test::TestDb(path).single("select count(*) from StdItems")); }
};

TEST_F(LongWorkTest, ExportAndImportShowProgressAndTellTheStatusBar)
{
    Watch watch;
    watchPane(watch);
    const QString file = exportAll();
    EXPECT_TRUE(dialogs.allRepliesUsed());
    EXPECT_EQ(status(), QStringLiteral("已导出 25 行到 %1").arg(QDir::toNativeSeparators(file)));
    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(watch.largest, 25 + 39 + 2);
    EXPECT_FALSE(form.progressPane->isVisible());

    watch = {};
    replyImport(0, file);
    form.importAction->trigger();
    EXPECT_TRUE(dialogs.allRepliesUsed());
    EXPECT_EQ(itemRows(), 50);
    EXPECT_EQ(status(), QStringLiteral("已导入 25 行：") + window->windowTitle());
    EXPECT_TRUE(watch.shown);
    EXPECT_GT(watch.largest, 25);
    EXPECT_FALSE(form.progressPane->isVisible());
    EXPECT_FALSE(form.stopButton->isVisible());
}

// The user stops an import once the pane shows the third part: the rows
// added before stay in the file, the grid shows them, and the status bar says
// how many there are. Meanwhile other input is held back: the window cannot
// be closed under the import.
TEST_F(LongWorkTest, AnImportStopsBetweenRowsKeepingTheRowsAdded)
{
    const QString text = exportAll();
    struct Case {
        const char *name;
        int item;
        QString file;
        bool byButton;
        int added; // rows before the stop
    };
    const Case cases[] = {
        {"text, Esc", 0, text, false, -1},
        {"text, cancel button", 0, text, true, -1},
        {"Paradox, Esc", exchange::TImportForm::kQ7Item, test::fixturePath("paradox/StdItems.DB"), false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TestDb(path).exec("delete from StdItems where rowid > 25");
        window->table()->Refresh();
        Watch watch;
        bool cancelShown = false;
        bool closeRefused = false;
        const auto connection = watchPane(watch, [&](int value) {
            if (value == 1)
                closeRefused = !form.close();
            if (value != 3)
                return;
            cancelShown = form.stopButton->isVisible();
            if (c.byButton)
                QTest::mouseClick(form.stopButton, Qt::LeftButton);
            else
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
        });
        replyImport(c.item, c.file);
        form.importAction->trigger();
        QObject::disconnect(connection);
        EXPECT_TRUE(dialogs.allRepliesUsed());
        EXPECT_TRUE(cancelShown);
        EXPECT_TRUE(closeRefused);
        EXPECT_TRUE(form.isVisible());
        const int added = itemRows() - 25;
        if (c.added >= 0) {
            EXPECT_EQ(added, c.added);
        }
        EXPECT_GT(added, 0);
        EXPECT_LT(added, 3);
        EXPECT_EQ(window->table()->RecordCount(), 25 + added);
        EXPECT_EQ(status(), QStringLiteral("导入已停止，之前导入的 %1 行已保留：").arg(added) + window->windowTitle());
        EXPECT_FALSE(form.progressPane->isVisible());
        EXPECT_FALSE(form.stopButton->isVisible());
    }
}

// Renumbering, clearing and re-keying show the pane while they run and hide
// it after; Esc does not stop them.
TEST_F(LongWorkTest, RowCommandsAndRekeyingShowTheirProgress)
{
    struct Case {
        const char *name;
        std::function<void()> run;
        int largest;
    };
    const Case cases[] = {
        {"renumber",
         [&] {
             dialogs.replyMessage(ui::MessageResult::Ok);
             test::child<QAction>(*window, "N2")->trigger();
         },
         25},
        {"encrypt",
         [&] {
             dialogs.replyNewPassword(QStringLiteral("pw"));
             form.encryptAction->trigger();
         },
         1},
        {"clear",
         [&] {
             dialogs.replyMessage(ui::MessageResult::Ok);
             dialogs.replyMessage(ui::MessageResult::Ok);
             test::child<QAction>(*window, "N5")->trigger();
         },
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Watch watch;
        const auto connection = watchPane(watch, [&](int) { QTest::keyClick(window, Qt::Key_Escape); });
        c.run();
        QObject::disconnect(connection);
        EXPECT_TRUE(dialogs.allRepliesUsed());
        EXPECT_TRUE(watch.shown);
        EXPECT_EQ(watch.largest, c.largest);
        EXPECT_FALSE(form.progressPane->isVisible());
    }
    EXPECT_EQ(test::TestDb(path, std::string("pw")).single("select count(*) from StdItems"), "0");
}

} // namespace
} // namespace torvik::app
