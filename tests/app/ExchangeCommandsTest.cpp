// Export and import from the toolbar, on the active database window: the
// grid's selected rows go to the file, the added rows come back into the grid.

#include "app/MainUnit.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/DBCUnitWin.h"
#include "dbwindow/DbGrid.h"
#include "exchange/GuideUnit.h"
#include "exchange/ImportGridsUnit.h"
#include "exchange/RadioGroup.h"
#include "tests/codec/CodecTestDb.h"
#include "tests/support/GridDriver.h"
#include "tests/support/ScriptedModalUi.h"
#include "tests/support/TestSupport.h"
#include "ui/ProgressPane.h"
#include "tests/app/ExchangeAnswers.h"
#include "tests/support/NamedChild.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace torvik::app {
namespace {

using answers::clickMark;

// Replies are queued before each trigger and used in the order the dialogs appear; SetUp shows the
// form so clicks land on visible widgets.
class ExchangeCommandsTest : public ::testing::Test {
protected:
    test::ScriptedModalUi dialogs;
    test::ScratchDir scratch;
    TMainForm form;

    void SetUp() override { form.show(); }
};

TEST_F(ExchangeCommandsTest, SelectedRowsGoOutAndComeBackAsNewRows)
{
    const QString path = scratch.copyFixture("game-plain.db");
    form.openDatabaseWindow(path);
    dbwindow::TFrmDBMain *window = form.activeDatabaseWindow();
    ASSERT_NE(window, nullptr);
    test::GridDriver grid(window->grid());
    // Ctrl+clicks add rows 1 and 3 to the selection without clearing it, giving the two rows
    // checked next.
    grid.clickCell(1, 1, Qt::ControlModifier);
    grid.clickCell(3, 1, Qt::ControlModifier);
    ASSERT_EQ(window->grid()->SelectedRows(), (std::vector<int32_t>{1, 3}));

    const QString file = scratch.path("items");
    // The order matters: first the question answered Yes, then the wizard, then the file name.
    // allRepliesUsed confirms that each of them was asked.
    dialogs.replyMessage(ui::MessageResult::Yes);
    answers::answerExportAsTextWithTitles(dialogs);
    dialogs.replyFile(file);
    form.exportAction->trigger();
    EXPECT_TRUE(dialogs.allRepliesUsed());
    // The export adds ".txt" to the chosen name.
    const std::string text = test::readFileBytes(file + ".txt");
    EXPECT_EQ(text.rfind(";Idx;Name;", 0), 0u);
    // Four newlines: one for the titles, one for each of the two selected rows and one for the
    // closing empty line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 2 + 1); // titles, two rows, the empty line
    EXPECT_FALSE(form.progressPane->isVisible());
    EXPECT_TRUE(window->grid()->SelectedRows().empty()); // the grid was detached meanwhile

    // The import dialog is answered with btn1 and then btn2.
    dialogs.replyDialog([](QDialog &dialog) {
        auto &import = dynamic_cast<exchange::TImportForm &>(dialog);
        QTest::mouseClick(test::child<QPushButton>(import, "btn1"), Qt::LeftButton);
        QTest::mouseClick(test::child<QPushButton>(import, "btn2"), Qt::LeftButton);
        return dialog.result();
    });
    dialogs.replyFile(file + ".txt");
    form.importAction->trigger();
    EXPECT_TRUE(dialogs.allRepliesUsed());
    // The file, read through a separate connection, the table's count, its current record and the
    // grid's rows must all agree at 27.
    EXPECT_EQ(test::TestDb(path).single("select count(*) from StdItems"), "27");
    EXPECT_EQ(window->table()->RecordCount(), 27);
    EXPECT_EQ(window->table()->RecNo(), 27);
    EXPECT_EQ(window->grid()->model()->rowCount(), 27);
    EXPECT_FALSE(form.progressPane->isVisible());
}

} // namespace
} // namespace torvik::app
