// torvik-db diff on two files of a million items against sqldiff: B holds
// A's rows in another (shuffled) order, 5 % of them changed, 1 % of A's rows
// missing and 1 % new ones. Compared by Idx (sqldiff can only pair by rowid)
// and by rowid, plain and with A enciphered; peak memory against 100 MB.

#include "bench/BenchSupport.h"
#include "bench/MeasuredRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace torvik;
using bench::rowCount;

namespace {

// The best of three runs: the machine's other work only ever adds time.
bench::Run best(const QString &program, const QStringList &args)
{
    bench::Run fastest;
    for (int i = 0; i < 3; ++i) {
        const bench::Run run = bench::measured(program, args, {}, {0, 1});
        if (i == 0 || run.seconds < fastest.seconds)
            fastest.seconds = run.seconds;
        fastest.peakBytes = std::max(fastest.peakBytes, run.peakBytes);
    }
    return fastest;
}

void exec(sqlite3 *db, const std::string &sql)
{
    bench::check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

// B from A: the rows shuffled, every 20th changed, every 100th dropped, and
// as many new rows as were dropped. Both with the game files' 1024-byte pages.
void writePair(const std::string &a, const std::string &b, int rows)
{
    sqlite3 *db = nullptr;
    bench::check(sqlite3_open(a.c_str(), &db), db, "open A");
    exec(db, "PRAGMA page_size=1024");
    bench::fillStdItems(db, rows);
    sqlite3_close(db);
    bench::check(sqlite3_open(b.c_str(), &db), db, "open B");
    exec(db, "PRAGMA page_size=1024");
    exec(db, bench::kStdItemsSchema);
    exec(db, "ATTACH '" + a + "' AS a");
    exec(db, "BEGIN");
    exec(db, "INSERT INTO StdItems SELECT * FROM a.StdItems WHERE Idx % 100 <> 7 ORDER BY random()");
    exec(db, "UPDATE StdItems SET Price = Price + 1 WHERE Idx % 20 = 3");
    exec(db, "INSERT INTO StdItems (Idx, Name, Price) SELECT Idx + " + std::to_string(rows) +
                 ", Name, Price FROM a.StdItems WHERE Idx % 100 = 7");
    exec(db, "COMMIT");
    sqlite3_close(db);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const int rows = rowCount();
    const std::string a = dir.filePath(QStringLiteral("a.db")).toStdString();
    const std::string b = dir.filePath(QStringLiteral("b.db")).toStdString();
    const QString encrypted = dir.filePath(QStringLiteral("a-encrypted.db"));
    writePair(a, b, rows);
    const QString torvikDb = QStringLiteral(TORVIK_DB_EXE);
    QFile::copy(QString::fromStdString(a), encrypted);
    bench::measured(torvikDb, {"encrypt", encrypted, "--password", "123456"});
    const QString pathA = QString::fromStdString(a);
    const QString pathB = QString::fromStdString(b);

    const bench::Run sqldiff = best(QStringLiteral("sqldiff"), {"--summary", "--table", "StdItems", pathA, pathB});
    const bench::Run byIdx = best(torvikDb, {"diff", "--summary", "--table", "StdItems", pathA, pathB});
    const bench::Run byRowid =
        best(torvikDb, {"diff", "--summary", "--table", "StdItems", "--key", "rowid", pathA, pathB});
    const bench::Run enciphered =
        best(torvikDb, {"diff", "--summary", "--table", "StdItems", encrypted, pathB, "--password", "123456"});
    const double mb = 1024.0 * 1024.0;
    std::printf("%d items, B shuffled, 5%% changed, 1%% only on each side (best of 3):\n", rows);
    std::printf("  sqldiff --summary --table StdItems       %.2f s  %.0f MB\n", sqldiff.seconds, sqldiff.peakBytes / mb);
    std::printf("  torvik-db diff --summary (by Idx)        %.2f s  %.0f MB\n", byIdx.seconds, byIdx.peakBytes / mb);
    std::printf("  torvik-db diff --summary --key rowid     %.2f s  %.0f MB\n", byRowid.seconds, byRowid.peakBytes / mb);
    std::printf("  torvik-db diff --summary, A enciphered   %.2f s  %.0f MB\n", enciphered.seconds,
                enciphered.peakBytes / mb);
    bench::printRatio("diff_by_idx_vs_sqldiff", byIdx.seconds / sqldiff.seconds, 1.5);
    bench::printRatio("diff_by_rowid_vs_sqldiff", byRowid.seconds / sqldiff.seconds, 1.0);
    bench::printRatio("diff_enciphered_vs_plain", enciphered.seconds / byIdx.seconds, 1.3);
    const double peak = std::max({byIdx.peakBytes, byRowid.peakBytes, enciphered.peakBytes}) / (100.0 * mb);
    bench::printRatio("diff_peak_memory_vs_100MB", peak, 1.0);
    return 0;
}
