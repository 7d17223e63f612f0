// Another program (a game server) holding the file while a game master works
// in the window: every write waits the window's time-out of 5 s and lands
// once the lock goes, or is refused with the lock message having changed
// nothing; the window paints meanwhile and nothing else runs; the rows and
// the count stay the table's. Driven with keys and clicks on the shown main
// window, the file read back through another connection (typeof, quote).

#include "app/MainUnit.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/DBCUnitWin.h"
#include "dbwindow/DbGrid.h"
#include "tests/dbwindow/WindowDriving.h"
#include "tests/support/FileImage.h"
#include "tests/support/GridDriver.h"
#include "tests/support/LockHolder.h"
#include "tests/support/NamedChild.h"
#include "tests/support/ScriptedModalUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TypeText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace torvik::app {
namespace {

using namespace std::chrono_literals;
using dbwindow::TFrmDBMain;
using test::LockHolder;

constexpr int kRows = 100000; // read in the background for a good while
constexpr int kNameColumn = 1;

const QString kLockMessage =
    QStringLiteral("另一个程序正在使用数据库文件，等待超时，未做任何修改。\r\ndatabase is locked");

// A widget of the window whose own timer asks for a repaint; what it sees
// when it paints tells what the window did meanwhile.
class Ticker : public QWidget {
public:
    Ticker(QWidget *parent, std::function<void()> painted) : QWidget(parent), painted_(std::move(painted))
    {
        resize(8, 8);
        startTimer(20);
    }

protected:
    void timerEvent(QTimerEvent *) override { update(); }
    void paintEvent(QPaintEvent *) override { painted_(); }

private:
    std::function<void()> painted_;
};

// What a paint during a wait saw.
struct WaitPaint {
    bool waitCursor = false;
    int rowsInMemory = 0;
    int plainTimerTicks = 0;
};

class LockWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = scratch.path(QStringLiteral("server.db"));
        test::execOnFile(path, QStringLiteral("CREATE TABLE StdItems (Idx INTEGER, Name CHAR(14), Price INTEGER);"
                                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                              "INSERT INTO StdItems SELECT i, 'item'||i, i%1000 FROM n;")
                                   .arg(kRows)
                                   .toStdString());
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.openDatabaseWindow(path);
        window = form.activeDatabaseWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->database()->TimeOut(), 5000);
        window->grid()->setFocus();
        // Work of the window's own that a wait must hold back.
        QObject::connect(&plainTimer, &QTimer::timeout, [this] { ++plainTimerTicks; });
        plainTimer.start(10);
        ticker = new Ticker(window, [this] { painted(); });
        ticker->show();
    }

    void painted()
    {
        if (!form.statusBar()->currentMessage().contains(QStringLiteral("正在等待")))
            return;
        const QCursor *cursor = QApplication::overrideCursor();
        waitPaints.push_back({cursor && cursor->shape() == Qt::WaitCursor, window->table()->RowsInMemory(),
                              plainTimerTicks});
    }

    // Every paint during the wait showed the wait cursor, and neither the
    // window's timer nor the background read ran meanwhile.
    void expectPaintOnlyWait(int atLeast)
    {
        ASSERT_GE(int(waitPaints.size()), atLeast) << "the window paints while it waits";
        for (const WaitPaint &p : waitPaints) {
            EXPECT_TRUE(p.waitCursor);
            EXPECT_EQ(p.plainTimerTicks, waitPaints.front().plainTimerTicks) << "a timer ran inside the wait";
            EXPECT_EQ(p.rowsInMemory, waitPaints.front().rowsInMemory) << "the background read ran inside the wait";
        }
        waitPaints.clear();
    }

    test::GridDriver grid() const { return test::GridDriver(window->grid()); }
    std::string nameOf(int rowid) const
    {
        return test::valueOnFile(path, "select typeof(Name) || ' ' || quote(Name) from StdItems where rowid = " +
                                           std::to_string(rowid));
    }
    static void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        QApplication::processEvents();
    }
    void focusGrid()
    {
        QApplication::processEvents();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        window->grid()->setFocus();
    }
    // Opens the Name cell's editor of the row and types over it.
    void typeName(int row, const QString &text)
    {
        ASSERT_TRUE(grid().typeOver(row, kNameColumn, text));
    }
    void processEventsUntil(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QString errorShown() const
    {
        for (const ui::MessageRequest &m : dialogs.messagesAsked())
            if (m.icon == ui::MessageIcon::Error)
                return m.text;
        return {};
    }
    QString rowCountText() const { return test::child<QLabel>(*window, "RowCountLabel")->text(); }
    // The bulk change's dialog: column Price, the value typed, the count it
    // announces, OK.
    void replyBulkChange(const QString &value, QString *announced)
    {
        dialogs.replyDialog([=](QDialog &dialog) {
            auto *columns = test::child<QComboBox>(dialog, "BulkColumn");
            columns->setFocus();
            QTest::keyClicks(columns, QStringLiteral("Price"));
            test::typeText(test::child<QLineEdit>(dialog, "BulkValue"), value);
            *announced = test::child<QLabel>(dialog, "BulkRowCount")->text();
            QTest::mouseClick(test::child<QDialogButtonBox>(dialog, "BulkButtons")->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
            return dialog.result();
        });
    }

    test::ScriptedModalUi dialogs;
    test::ScratchDir scratch;
    TMainForm form;
    QString path;
    TFrmDBMain *window = nullptr;
    QTimer plainTimer;
    int plainTimerTicks = 0;
    Ticker *ticker = nullptr;
    std::vector<WaitPaint> waitPaints;
};

TEST_F(LockWaitTest, WritesWaitOutTheLockAndLandOrAreRefusedHavingChangedNothingWhileTheWindowOnlyPaints)
{
    const std::string original = nameOf(2);
    typeName(1, QStringLiteral("mace"));
    grid().press(Qt::Key_Down);
    const std::string posted = nameOf(2);
    ASSERT_EQ(posted, "text 'mace'");

    // A write lock for 3 s: Ctrl+Z begins as a write and waits for it (it
    // used to read first and fail at once).
    focusGrid();
    {
        LockHolder server(path, LockHolder::Kind::Write, 3s);
        pressOnFocus(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_FALSE(server.held()) << "the undo waited for the lock";
    }
    EXPECT_EQ(nameOf(2), original);
    EXPECT_EQ(errorShown(), QString());
    expectPaintOnlyWait(10);

    // The whole file for 7 s while the table is read in the background.
    ASSERT_TRUE(window->table()->StillReading()) << "the undo showed the table again";
    {
        LockHolder server(path, LockHolder::Kind::Exclusive, 7s);
        processEventsUntil([&] { return form.statusBar()->currentMessage().contains(QStringLiteral("稍后读取")); });
        EXPECT_TRUE(window->table()->StillReading());
        EXPECT_EQ(window->grid()->model()->rowCount(), kRows) << "the count stays the table's";
        EXPECT_EQ(rowCountText(), QStringLiteral("共 %1 行").arg(kRows));

        // A bulk change of every row needs every row: it waits 5 s for them
        // and is refused, having changed nothing.
        focusGrid();
        ASSERT_TRUE(dbwindow::testing::chooseFromPopup(*window, 0, test::child<QAction>(*window, "BulkChange")));
        EXPECT_EQ(errorShown(), kLockMessage);
        expectPaintOnlyWait(10);
        dialogs.clear();

        // The redo meets the rest of the lock and lands after it.
        focusGrid();
        pressOnFocus(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_FALSE(server.held());
    }
    EXPECT_EQ(test::valueOnFile(path, "select count(*) from StdItems where Price = Idx % 1000"), std::to_string(kRows))
        << "the refused bulk change changed nothing";
    EXPECT_EQ(nameOf(2), posted);
    EXPECT_EQ(errorShown(), QString());

    // A post under a write lock of 3 s waits and lands.
    focusGrid();
    {
        LockHolder server(path, LockHolder::Kind::Write, 3s);
        typeName(2, QStringLiteral("pike"));
        grid().press(Qt::Key_Down);
        EXPECT_FALSE(server.held());
    }
    EXPECT_EQ(nameOf(3), "text 'pike'");
    EXPECT_EQ(errorShown(), QString());

    // The rows and the count are the table's: a bulk change with nothing
    // selected counts and changes every row. (A right click in the grid
    // selects its row, and no place below the rows shows: the row menu's
    // command is run as the menu runs it.)
    QString announced;
    replyBulkChange(QStringLiteral("Price+1"), &announced);
    focusGrid();
    test::child<QAction>(*window, "BulkChange")->trigger();
    EXPECT_EQ(errorShown(), QString());
    EXPECT_EQ(announced, QStringLiteral("将修改 %1 行").arg(kRows));
    EXPECT_EQ(test::valueOnFile(path, "select count(*) from StdItems where typeof(Price) = 'integer' and Price = Idx % 1000 + 1"),
              std::to_string(kRows));
    processEventsUntil([&] { return !window->table()->StillReading(); });
    EXPECT_EQ(window->table()->RecordCount(), kRows);
    EXPECT_EQ(rowCountText(), QStringLiteral("共 %1 行").arg(kRows));
    EXPECT_FALSE(form.statusBar()->currentMessage().contains(QStringLiteral("等待")))
        << "no wait note is left behind: " << form.statusBar()->currentMessage().toStdString();
}

// An edit begun while the background read waits for a lock reaches the
// file: the read tries again instead of ending with the rows read so far
// (which showed the table anew, closed the cell editor and left a count of
// 512), and the edit, which needs every row first, waits for the lock.
TEST_F(LockWaitTest, AnEditBegunWhileTheBackgroundReadWaitsForALockLands)
{
    ASSERT_TRUE(window->table()->StillReading());
    {
        LockHolder server(path, LockHolder::Kind::Exclusive, 2500ms);
        processEventsUntil([&] { return form.statusBar()->currentMessage().contains(QStringLiteral("稍后读取")); });
        ASSERT_TRUE(server.held());
        ASSERT_TRUE(window->table()->StillReading());
        EXPECT_EQ(rowCountText(), QStringLiteral("共 %1 行").arg(kRows));
        typeName(100, QStringLiteral("斧头"));
        EXPECT_FALSE(server.held()) << "the edit waited for the lock";
    }
    grid().press(Qt::Key_Down);
    EXPECT_EQ(errorShown(), QString());
    EXPECT_EQ(nameOf(101), "text '\xB8\xAB\xCD\xB7'") << "斧头 as GBK text";
    EXPECT_FALSE(window->table()->StillReading());
    EXPECT_EQ(window->table()->RecordCount(), kRows);
    EXPECT_EQ(rowCountText(), QStringLiteral("共 %1 行").arg(kRows));
    EXPECT_EQ(form.statusBar()->currentMessage(), QString()) << "no note is left behind";
}

// Rows asked for under a lock that outlasts the time-out (the navigator's
// last-row button) give the
// lock message; the edit typed right after it, once the lock is gone, lands,
// and the table is still the whole table.
TEST_F(LockWaitTest, AnEditTypedRightAfterAReadFailedOnALockLands)
{
    window->database()->setTimeOut(300);
    {
        LockHolder server(path, LockHolder::Kind::Exclusive, 10s);
        QTest::mouseClick(test::child<QWidget>(*window, "nbLast"), Qt::LeftButton);
        processEventsUntil([&] { return !errorShown().isEmpty(); });
        EXPECT_EQ(errorShown(), kLockMessage);
        EXPECT_TRUE(window->table()->StillReading());
        EXPECT_EQ(window->grid()->model()->rowCount(), kRows);
    }
    dialogs.clear();
    focusGrid();
    typeName(100, QStringLiteral("pike"));
    grid().press(Qt::Key_Down);
    EXPECT_EQ(errorShown(), QString());
    EXPECT_EQ(nameOf(101), "text 'pike'");
    processEventsUntil([&] { return !window->table()->StillReading(); });
    EXPECT_EQ(window->table()->RecordCount(), kRows);
    EXPECT_EQ(rowCountText(), QStringLiteral("共 %1 行").arg(kRows));
}

} // namespace
} // namespace torvik::app
