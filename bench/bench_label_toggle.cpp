// Display labels on a million-row item table: toggling "显示数据库字段名" is a
// change of the column titles only, so it must take a small fraction of
// opening the same table, and under 50 ms.

#include "bench/BenchSupport.h"
#include "bench/EditorBench.h"
#include "codec/CodecVfs.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/DBCUnitWin.h"
#include "dbwindow/DbGrid.h"
#include "tests/support/NamedChild.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace torvik;

namespace {

constexpr int kRows = 1000000;
constexpr double kGoalMilliseconds = 50;

} // namespace

int main(int argc, char **argv)
{
    bench::EditorBench editor(argc, argv);

    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("items.db")).toStdString();
    bench::writeItemsFile(path, kRows);

    dbwindow::TFrmDBMain *window = editor.addWindow();

    bench::Stopwatch openClock;
    window->openDatabase(QString::fromStdString(path));
    QApplication::processEvents();
    const double open = openClock.seconds();
    std::printf("  open of %d rows with field names: %.3f s\n", window->table()->RecordCount(), open);

    // A toggle is the click, the titles and the repaint that follows it.
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        for (int click = 0; click < 2; ++click) {
            bench::Stopwatch clock;
            QTest::mouseClick(test::child<QCheckBox>(*window, "RzCheckBox1"), Qt::LeftButton);
            QApplication::processEvents();
            window->grid()->viewport()->repaint();
            best = std::min(best, clock.seconds());
        }
    }
    std::printf("  label toggle: %.2f ms (goal under %.0f ms)\n", best * 1000, kGoalMilliseconds);
    std::printf("BENCH label_toggle ratio=%.5f goal=%.5f\n", best / open, kGoalMilliseconds / 1000 / open);
    delete window;
    return 0;
}
