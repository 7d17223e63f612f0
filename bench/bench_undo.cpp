// The undo history on a million-row item table, as a bulk change of one
// column leaves it: how much the editor's resident memory grows against the
// size of the file, and how long the undo takes against the same UPDATE run
// by the sqlite3 shell on a copy of the file. Then a clear of every row, whose
// whole rows the history keeps, against the file's size.

#include "bench/BenchSupport.h"
#include "dataset/SqliteDB.h"
#include "dataset/WriteHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

using namespace torvik;
using bench::rowCount;

namespace {

const char *const kBulkChange = "UPDATE StdItems SET Price=Price*2";

// The seconds the editor's connection takes for the statement on the file
// without a history: what the history's hook adds is the difference.
double connectionSeconds(const QString &file, const char *sql)
{
    dataset::TSqliteDB db;
    db.setDatabase(file);
    db.setCharacterEncoding("STANDARD");
    db.Open();
    bench::Stopwatch clock;
    db.ExecSQL(sql);
    return clock.seconds();
}

// The seconds the sqlite3 shell takes for the statement on the file; -1
// when it cannot run.
double shellSeconds(const QString &file, const char *sql)
{
    bench::Stopwatch clock;
    const int code = QProcess::execute(QStringLiteral("sqlite3"), {file, QString::fromLatin1(sql)});
    return code == 0 ? clock.seconds() : -1;
}

} // namespace

int main()
{
    const int rows = rowCount();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("items.db");
    bench::writeItemsFile(path.toStdString(), rows);
    const QString copy = QDir(dir.path()).filePath("copy.db");
    QFile::copy(path, copy);
    const QString plainCopy = QDir(dir.path()).filePath("plain.db");
    QFile::copy(path, plainCopy);
    const long long fileBytes = QFileInfo(path).size();
    std::printf("items table: %d rows, file %.1f MB\n", rows, fileBytes / 1e6);

    const double shell = shellSeconds(copy, kBulkChange);
    if (shell < 0) {
        std::printf("the sqlite3 shell did not run\n");
        return 1;
    }
    const double withoutHistory = connectionSeconds(plainCopy, kBulkChange);
    QFile::remove(plainCopy);

    dataset::TSqliteDB db;
    db.setDatabase(path);
    db.setCharacterEncoding("STANDARD");
    db.setKeepWriteHistory(true);
    db.Open();
    dataset::TWriteHistory &history = *db.WriteHistory();

    long long residentBefore = bench::residentBytes();
    bench::Stopwatch changeClock;
    {
        dataset::TWriteStep step(&history, "bulk");
        db.ExecSQL(kBulkChange);
        step.commit();
    }
    const double changeSeconds = changeClock.seconds();
    long long growth = bench::residentBytes() - residentBefore;
    if (!history.canUndo()) {
        std::printf("the bulk change was not kept in the history\n");
        return 1;
    }
    std::printf("one-column bulk change: %.3f s (without a history %.3f s, shell %.3f s), history %.1f MB, "
                "resident growth %.1f MB\n",
                changeSeconds, withoutHistory, shell, history.bytes() / 1e6, growth / 1e6);
    bench::printRatio("undo_history_memory_one_column_bulk_change", double(growth) / double(fileBytes), 0.3);

    bench::Stopwatch undoClock;
    history.undo();
    const double undoSeconds = undoClock.seconds();
    std::printf("its undo %.3f s\n", undoSeconds);
    bench::printRatio("undo_of_one_column_bulk_change_vs_shell_update", undoSeconds / shell, 2.0);
    history.clear();

    residentBefore = bench::residentBytes();
    bench::Stopwatch clearClock;
    {
        dataset::TWriteStep step(&history, "clear");
        db.ExecSQL("DELETE FROM StdItems");
        step.commit();
    }
    const double clearSeconds = clearClock.seconds();
    growth = bench::residentBytes() - residentBefore;
    if (!history.canUndo()) {
        std::printf("the clear was not kept in the history\n");
        return 1;
    }
    std::printf("history after the clear: %.1f MB kept, resident growth %.1f MB\n", history.bytes() / 1e6,
                growth / 1e6);
    bench::printRatio("undo_history_memory_after_clear", double(history.bytes()) / double(fileBytes), 1.2);
    bench::Stopwatch clearUndoClock;
    history.undo();
    std::printf("clear %.3f s, its undo %.3f s\n", clearSeconds, clearUndoClock.seconds());
    return 0;
}
