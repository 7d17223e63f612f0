// The undo history's memory after clearing a million-row item table through
// the connection: the row images it keeps against the size of the file, and
// the time the undo of that clear takes against the clear itself.

#include "bench/BenchSupport.h"
#include "dataset/SqliteDB.h"
#include "dataset/WriteHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

using namespace torvik;

namespace {

constexpr int kRows = 1000000;

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("items.db");
    bench::writeItemsFile(path.toStdString(), kRows);
    const long long fileBytes = QFileInfo(path).size();
    std::printf("items table: %d rows, file %.1f MB\n", kRows, fileBytes / 1e6);

    dataset::TSqliteDB db;
    db.setDatabase(path);
    db.setCharacterEncoding("STANDARD");
    db.setKeepWriteHistory(true);
    db.Open();
    dataset::TWriteHistory &history = *db.WriteHistory();

    const long long residentBefore = bench::residentBytes();
    bench::Stopwatch clearClock;
    {
        dataset::TWriteStep step(&history, "clear");
        db.ExecSQL("DELETE FROM StdItems");
        step.commit();
    }
    const double clearSeconds = clearClock.seconds();
    const long long growth = bench::residentBytes() - residentBefore;
    if (!history.canUndo()) {
        std::printf("the clear was not kept in the history\n");
        return 1;
    }
    std::printf("history after the clear: %.1f MB kept, resident growth %.1f MB, file %.1f MB\n",
                history.bytes() / 1e6, growth / 1e6, fileBytes / 1e6);
    bench::printRatio("undo_history_memory_after_clear", double(history.bytes()) / double(fileBytes), 1.2);

    bench::Stopwatch undoClock;
    history.undo();
    const double undoSeconds = undoClock.seconds();
    std::printf("clear %.3f s, its undo %.3f s\n", clearSeconds, undoSeconds);
    return 0;
}
