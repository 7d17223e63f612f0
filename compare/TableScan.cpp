#include "compare/TableScan.h"

#include "compare/CompareErrors.h"
#include "compare/ComparedFile.h"
#include "dataset/AsciiText.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace torvik::compare {

namespace {

// About a hundredth of a second of reading.
constexpr int kChunkRows = 8192;

std::string selectChunk(const ScanColumns &columns)
{
    std::string sql = "select rowid";
    for (const std::string &name : columns.compared)
        sql += ", " + dataset::quotedSqlName(name);
    for (const std::string &name : columns.extra)
        sql += ", " + dataset::quotedSqlName(name);
    return sql + " from " + dataset::quotedSqlName(columns.table) + " where rowid > ?1 order by rowid limit " +
           std::to_string(kChunkRows);
}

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

std::vector<RowEntry> scanTable(const ComparedFile &file, const ScanColumns &columns, ScanProgress &progress)
{
    std::vector<RowEntry> entries;
    entries.reserve(expectedRows(file, columns.table));
    progress.rowsExpected += int64_t(entries.capacity());
    const std::string sql = selectChunk(columns);
    engine::StatementHandle chunk;
    if (engine::prepareStatement(file.handle(), sql.c_str(), chunk) != SQLITE_OK)
        file.fail("cannot read " + columns.table);
    sqlite3_stmt *statement = chunk.get();
    const int comparedEnd = 1 + int(columns.compared.size());
    const int columnEnd = comparedEnd + int(columns.extra.size());
    const bool exactKeyPossible = columns.keyColumns.size() <= 1;
    std::string keyEncoding;
    std::string rowEncoding;
    int64_t last = std::numeric_limits<int64_t>::min();
    for (;;) {
        if (progress.stop)
            throw CompareStopped();
        sqlite3_bind_int64(statement, 1, last);
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            RowEntry entry;
            entry.rowid = sqlite3_column_int64(statement, 0);
            last = entry.rowid;
            keyEncoding.clear();
            uint64_t flags = 0;
            if (columns.keyColumns.empty()) {
                appendEncodedColumn(keyEncoding, statement, 0);
            } else {
                for (const int key : columns.keyColumns)
                    if (!appendEncodedColumn(keyEncoding, statement, 1 + key))
                        flags |= RowEntry::kNullInKey;
            }
            const int firstKeyColumn = columns.keyColumns.empty() ? 0 : 1 + columns.keyColumns[0];
            if (exactKeyPossible && sqlite3_column_type(statement, firstKeyColumn) == SQLITE_INTEGER) {
                entry.key = uint64_t(sqlite3_column_int64(statement, firstKeyColumn));
                flags |= RowEntry::kExactKey;
            } else {
                entry.key = keyDigest(keyEncoding);
            }
            rowEncoding = keyEncoding;
            for (int c = 1; c < comparedEnd; ++c)
                appendEncodedColumn(rowEncoding, statement, c);
            const size_t comparedSize = rowEncoding.size();
            bool extraValues = false;
            for (int c = comparedEnd; c < columnEnd; ++c)
                extraValues |= appendEncodedColumn(rowEncoding, statement, c);
            if (!extraValues)
                rowEncoding.resize(comparedSize);
            rowDigest(rowEncoding, entry.digestLow, entry.digestHigh);
            entry.digestHigh |= flags;
            entries.push_back(entry);
            ++rows;
        }
        // The reset ends the chunk's read transaction.
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE)
            file.fail("cannot read " + columns.table);
        progress.rowsRead += rows;
        if (rows < kChunkRows)
            return entries;
    }
}

} // namespace torvik::compare
