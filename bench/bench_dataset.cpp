// The dataset layer against plain engine loops on a million-row item table:
// opening it into the cache, the memory the cache takes, and posting edited
// rows one UPDATE each.

#include "bench/BenchSupport.h"
#include "bench/ItemsTable.h"
#include "dataset/SqliteTable.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

using namespace torvik;

namespace {

// The file gets kRows rows, but each round of posts edits only the first kPostedRows of them.
constexpr int kRows = 1000000;
constexpr int kPostedRows = 100000;

// Times only the prepare, the stepping and the finalize; opening and closing the connection fall
// outside the clock.
double baselineOpen(const std::string &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    bench::Stopwatch clock;
    sqlite3_stmt *stmt = nullptr;
    // Selects every table column with rowid appended, so each fetched row carries one column more
    // than the table.
    bench::check(sqlite3_prepare_v2(db, "select *, rowid as rowid from StdItems", -1, &stmt, nullptr), db, "prepare");
    size_t bytes = 0;
    bench::readEveryColumnAsText(stmt, bytes);
    sqlite3_finalize(stmt);
    const double seconds = clock.seconds();
    sqlite3_close(db);
    // Printing the checksum gives the read a visible result.
    std::printf("  (baseline read checksum %zu)\n", bytes);
    return seconds;
}

// Builds one named parameter per field in field order. With fields Idx and Name it yields "update
// StdItems set \r\nIdx=:Idx,Name=:Name \r\n where rowid=?". SQLite numbers named parameters by
// first appearance, so field i binds at i+1 and the trailing ? gets FieldCount()+1; baselinePosts
// binds by those positions.
std::string updateText(const dataset::TSqliteTable &table)
{
    std::string sql = "update StdItems set \r\n";
    for (int i = 0; i < table.FieldCount(); ++i) {
        const std::string &name = table.Fields()[i]->FieldName();
        // A comma follows every field but the last, which gets a space before the where clause.
        sql += name + "=:" + name + (i + 1 < table.FieldCount() ? "," : " ");
    }
    return sql + "\r\n where rowid=?";
}

// One exclusive transaction and one prepared statement, reset after each row; the time covers
// begin through commit.
double baselinePosts(const std::string &path, const std::string &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    bench::Stopwatch clock;
    bench::check(sqlite3_exec(db, "begin exclusive transaction", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *stmt = nullptr;
    bench::check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, "prepare update");
    for (int r = 0; r < kPostedRows; ++r) {
        sqlite3_bind_int(stmt, 1, r);
        // Each row gets a distinct name made from the row number.
        const std::string name = "\xCD\xC0\xC1\xFA" + std::to_string(r);
        sqlite3_bind_text(stmt, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        for (int c = 3; c <= bench::kStdItemsColumns; ++c) {
            if (c == 29 || c == 30)
                sqlite3_bind_null(stmt, c);
            else
                sqlite3_bind_int(stmt, c, (r * 31 + c * 7) % 1000 + 1);
        }
        // The where clause's ? is the last parameter, so loop row r updates rowid r+1.
        sqlite3_bind_int(stmt, bench::kStdItemsColumns + 1, r + 1);
        bench::check(sqlite3_step(stmt), db, "update");
        // Reset leaves the bindings in place, but every parameter is bound again on the next row
        // anyway.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    bench::check(sqlite3_exec(db, "commit transaction", nullptr, nullptr, nullptr), db, "commit");
    const double seconds = clock.seconds();
    sqlite3_close(db);
    return seconds;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("items.db");
    const std::string file = path.toStdString();
    bench::writeItemsFile(file, kRows);
    const long long fileBytes = QFileInfo(path).size();
    std::printf("items table: %d rows, %d columns, file %.1f MB\n", kRows, bench::kStdItemsColumns, fileBytes / 1e6);

    const double plainOpen = baselineOpen(file); // also warms the file into the page cache
    const double plainOpenAgain = baselineOpen(file);
    // The smaller of the two reads is kept, so the first read's cold-cache cost does not count.
    const double plain = std::min(plainOpen, plainOpenAgain);

    dataset::TSqliteDB db;
    dataset::TSqliteTable table;
    bench::connectItemsTable(db, table, path);
    // Taken after connecting and before Open, so the growth counts the cache the open builds.
    const long long residentBefore = bench::residentBytes();
    bench::Stopwatch openClock;
    table.Open();
    // The open shows the first rows and reads the rest from the event loop:
    // measured here is reading every row.
    table.FinishReading();
    const double ours = openClock.seconds();
    const long long growth = bench::residentBytes() - residentBefore;
    std::printf("open: plain loop %.3f s, TSqliteTable %.3f s (%d rows cached)\n", plain, ours, table.RecordCount());
    bench::printRatio("dataset_open_time", ours / plain, 1.3);
    std::printf("memory: cache resident growth %.1f MB, file %.1f MB\n", growth / 1e6, fileBytes / 1e6);
    bench::printRatio("dataset_cache_memory", double(growth) / double(fileBytes), 2.0);

    // Commits wait for the disk, so each side runs three times, in turns,
    // and keeps its best time.
    const std::string sql = updateText(table);
    // The large start value lets the first round's time become the best.
    double plainPosts = 1e9;
    double oursPosts = 1e9;
    for (int round = 0; round < 3; ++round) {
        // The table object stays open across this and keeps its cache; only the connection is
        // closed and reopened.
        db.Close(); // the file to itself while the plain loop runs
        plainPosts = std::min(plainPosts, baselinePosts(file, sql));
        db.Open();
        bench::Stopwatch postClock;
        db.BeginExclusive();
        int n = 0;
        // Stops after kPostedRows rows, or earlier if the table ends first.
        for (table.First(); n < kPostedRows && !table.Eof(); table.Next(), ++n) {
            table.Edit();
            // Adding round makes each round write values that differ from the previous round's.
            table.FieldByName("Price")->setAsInteger(n + round);
            table.Post();
        }
        db.Commit();
        oursPosts = std::min(oursPosts, postClock.seconds());
    }
    // The table is closed before its connection.
    table.Close();
    db.Close();
    std::printf("posts: %d rows in one transaction, plain prepared UPDATE %.3f s, TSqliteTable %.3f s (best of 3)\n",
                kPostedRows, plainPosts, oursPosts);
    bench::printRatio("dataset_post_time", oursPosts / plainPosts, 1.5);
    return 0;
}
