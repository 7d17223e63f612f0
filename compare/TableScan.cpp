#include "compare/TableScan.h"

#include "compare/CompareErrors.h"
#include "compare/ComparedFile.h"
#include "dataset/AsciiText.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

namespace torvik::compare {

namespace {

// About a hundredth of a second of reading.
constexpr int kChunkRows = 8192;

constexpr const char *kEntryFunction = "torvik_compare_row_entry";

std::string selectChunk(const ScanColumns &columns)
{
    std::string sql = std::string("select ") + kEntryFunction + "(rowid";
    for (const std::string &name : columns.compared)
        sql += ", " + dataset::quotedSqlName(name);
    for (const std::string &name : columns.extra)
        sql += ", " + dataset::quotedSqlName(name);
    return sql + ") from " + dataset::quotedSqlName(columns.table) + " where rowid > ?1 order by rowid limit " +
           std::to_string(kChunkRows);
}

// The function that turns a row's values into its entry, on the scan's
// connection for as long as the scan runs.
class EntryFunction {
public:
    EntryFunction(const ComparedFile &file, const ScanColumns &columns) : file_(file)
    {
        layout_.compared = int(columns.compared.size());
        layout_.extra = int(columns.extra.size());
        layout_.keyColumns = columns.keyColumns;
        if (sqlite3_create_function(file.handle(), kEntryFunction, 1 + layout_.compared + layout_.extra, SQLITE_UTF8,
                                    this, &EntryFunction::call, nullptr, nullptr) != SQLITE_OK)
            file.fail("cannot read " + columns.table);
    }
    ~EntryFunction()
    {
        sqlite3_create_function(file_.handle(), kEntryFunction, 1 + layout_.compared + layout_.extra, SQLITE_UTF8,
                                nullptr, nullptr, nullptr, nullptr);
    }
    EntryFunction(const EntryFunction &) = delete;
    EntryFunction &operator=(const EntryFunction &) = delete;

private:
    static void call(sqlite3_context *context, int, sqlite3_value **values)
    {
        auto *self = static_cast<EntryFunction *>(sqlite3_user_data(context));
        self->entry_ = rowEntry(self->layout_, values, self->scratch_);
        // The scan copies the entry out before the engine computes the next
        // row's, so the engine need not copy it.
        sqlite3_result_blob(context, &self->entry_, sizeof self->entry_, SQLITE_STATIC);
    }

    const ComparedFile &file_;
    RowLayout layout_;
    std::string scratch_;
    RowEntry entry_;
};

// Room for the rows the table's rowid span and file size allow, so that the
// entries are not copied as they grow.
size_t expectedRows(const ComparedFile &file, const std::string &table)
{
    const std::string name = dataset::quotedSqlName(table);
    const std::string sql = "select (select max(rowid) from " + name + ") - (select min(rowid) from " + name +
                            ") + 1, (select page_count * page_size from pragma_page_count, pragma_page_size)";
    engine::StatementHandle statement;
    if (engine::prepareStatement(file.handle(), sql.c_str(), statement) != SQLITE_OK ||
        sqlite3_step(statement.get()) != SQLITE_ROW)
        file.fail("cannot read " + table);
    const int64_t span = sqlite3_column_int64(statement.get(), 0);
    // A row takes a few bytes of the file at least.
    const int64_t bound = sqlite3_column_int64(statement.get(), 1) / 8;
    return size_t(std::clamp<int64_t>(std::min(span, bound), 0, std::numeric_limits<int32_t>::max()));
}

} // namespace

std::vector<RowEntry> scanTable(const ComparedFile &file, const ScanColumns &columns, ScanProgress &progress,
                                const std::function<void()> &betweenChunks)
{
    std::vector<RowEntry> entries;
    entries.reserve(expectedRows(file, columns.table));
    progress.rowsExpected += int64_t(entries.capacity());
    const EntryFunction entryFunction(file, columns);
    const std::string sql = selectChunk(columns);
    engine::StatementHandle chunk;
    if (engine::prepareStatement(file.handle(), sql.c_str(), chunk) != SQLITE_OK)
        file.fail("cannot read " + columns.table);
    sqlite3_stmt *statement = chunk.get();
    int64_t last = std::numeric_limits<int64_t>::min();
    for (;;) {
        if (progress.stop)
            throw CompareStopped();
        sqlite3_bind_int64(statement, 1, last);
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            RowEntry entry;
            assert(sqlite3_column_bytes(statement, 0) == int(sizeof entry));
            std::memcpy(&entry, sqlite3_column_blob(statement, 0), sizeof entry);
            last = entry.rowid;
            entries.push_back(entry);
            ++rows;
        }
        // The reset ends the chunk's read transaction.
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE)
            file.fail("cannot read " + columns.table);
        progress.rowsRead += rows;
        if (betweenChunks)
            betweenChunks();
        if (rows < kChunkRows)
            return entries;
    }
}

} // namespace torvik::compare
