// Hours of editing: cells typed into and posted, and windows opened and
// closed, must leave neither widgets nor memory behind. After a warm-up the
// resident set may grow by at most 1 kB per edit (a leaked cell editor costs
// about 6 kB), and the grid keeps at most one cell editor.

#include "bench/BenchSupport.h"
#include "bench/EditorBench.h"
#include "codec/CodecVfs.h"
#include "dbwindow/DBCUnitWin.h"
#include "dbwindow/DbGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace torvik;

namespace {

constexpr int kRows = 200;
constexpr int kEdits = 1000;
constexpr int kWindowCycles = 10;
constexpr double kGoalBytesPerEdit = 1024;

void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

QWidget *keyTarget(dbwindow::TDbGrid &grid)
{
    for (QLineEdit *editor : grid.findChildren<QLineEdit *>(QStringLiteral("InplaceEditor")))
        if (editor->isVisible())
            return editor;
    return &grid;
}

// Types a number into the weight cell of the current row and leaves the row.
void editOnce(dbwindow::TDbGrid &grid, int i)
{
    for (const QChar c : QString::number(i))
        QTest::sendKeyEvent(QTest::Click, keyTarget(grid), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(keyTarget(grid), i % 2 ? Qt::Key_Up : Qt::Key_Down);
    settle();
}

dbwindow::TFrmDBMain *openWindow(bench::EditorBench &editor, const QString &path)
{
    dbwindow::TFrmDBMain *window = editor.addWindow();
    window->openDatabase(path);
    window->grid()->setFocus();
    window->grid()->setCurrentIndex(window->grid()->model()->index(5, 4));
    settle();
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    bench::EditorBench editor(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("items.db"));
    bench::writeItemsFile(path.toStdString(), kRows);

    dbwindow::TFrmDBMain *window = openWindow(editor, path);
    for (int i = 0; i < 200; ++i) // warm-up: caches, fonts, statement cache
        editOnce(*window->grid(), i);

    const long long before = bench::residentBytes();
    bench::Stopwatch clock;
    for (int i = 0; i < kEdits; ++i) {
        editOnce(*window->grid(), i);
        if (i % (kEdits / kWindowCycles) == 0) {
            window->close();
            // The frame's loop would carry out the window's deferred delete.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            window = openWindow(editor, path);
        }
    }
    const long long grown = bench::residentBytes() - before;
    const auto editors = window->grid()->findChildren<QLineEdit *>().size();
    const double perEdit = double(grown) / kEdits;
    std::printf("  %d edits and %d window cycles in %.1f s: resident set grew %.1f kB (%.0f bytes per edit), "
                "%lld cell editors under the grid\n",
                kEdits, kWindowCycles, clock.seconds(), grown / 1024.0, perEdit, static_cast<long long>(editors));
    bench::printRatio("cell_editor_memory", perEdit / kGoalBytesPerEdit, 1.0);
    bench::printRatio("cell_editors_left", double(editors), 1.0);
    window->close();
    settle();
    return 0;
}
