#include "dataset/ChunkedRead.h"

#include "dataset/AsciiText.h"
#include "dataset/RowReader.h"
#include "dataset/SqliteDB.h"
#include "dataset/Transaction.h"

#include <sqlite3.h>

#include <cassert>
#include <optional>
#include <vector>

namespace torvik::dataset {

namespace {

// The one value of a one-row statement; none when the file is busy and the
// connection's busy handler, told of it, ends the read as a busy query ends.
// A failure names `shown`, the statement the user's table stands for.
std::optional<int64_t> singleInteger(TSqliteDB &db, const std::string &sql, const std::string &shown, bool &isNull)
{
    engine::StatementHandle statement = db.CompileQuietly(sql);
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_BUSY && db.OnBusy) {
        db.OnBusy(db);
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        sqlite3_reset(statement.get());
        db.RaiseEngineErrorFor(shown);
    }
    isNull = sqlite3_column_type(statement.get(), 0) == SQLITE_NULL;
    return sqlite3_column_int64(statement.get(), 0);
}

} // namespace

TChunkedRead::TChunkedRead(TSqliteDB &db, TRowReader &reader, const std::string &select, const std::string &tableSql)
    : db_(db), reader_(reader), select_(select), tableSql_(tableSql)
{
    // The query as the user's table runs it is compiled first: its columns
    // describe the records, and a table that cannot be read fails with the
    // statement the user's table stands for.
    engine::StatementHandle whole = db_.PrepareQuery(select, reader_);
    if (!whole) {
        done_ = true;
        return;
    }
    int rowidColumns = 0;
    for (int i = 0; i < sqlite3_column_count(whole.get()); ++i) {
        const char *name = sqlite3_column_name(whole.get(), i);
        rowidColumns += name && equalsIgnoringCase(name, "rowid") ? 1 : 0;
    }
    if (rowidColumns != 1) {
        // A table with a column of its own named rowid has no ranges to
        // read by: it is read whole, as a query is.
        while (db_.FetchRow(whole.get(), reader_))
            reader_.StoreRow();
        db_.CloseStatement(std::move(whole));
        done_ = true;
        return;
    }
    db_.CloseStatement(std::move(whole));
    chunk_ = db_.CompileQuietly(select + " where rowid > ?1 and rowid <= ?2 order by rowid limit ?3");
}

void TChunkedRead::Start(int rows)
{
    if (done_)
        return;
    const TReadTransaction transaction(db_);
    bool empty = false;
    const std::optional<int64_t> highest = singleInteger(db_, "select max(rowid) from " + tableSql_, select_, empty);
    bool unused = false;
    const std::optional<int64_t> count =
        highest ? singleInteger(db_, "select count(*) from " + tableSql_, select_, unused) : std::nullopt;
    if (!count || empty) {
        done_ = true;
        return;
    }
    highest_ = *highest;
    expected_ = int(*count);
    if (!readChunk(rows))
        db_.RaiseEngineErrorFor(select_);
    // A table read whole in its first chunk is small: its slots stay as wide
    // as its types, with no value of a later edit kept beside them.
    if (!done_)
        narrowIntegerSlots();
}

void TChunkedRead::narrowIntegerSlots()
{
    std::vector<TRowReader::IntegerRange> ranges;
    engine::StatementHandle last = db_.CompileQuietly(select_ + " where rowid <= ?1 order by rowid desc limit 256");
    sqlite3_bind_int64(last.get(), 1, highest_);
    while (sqlite3_step(last.get()) == SQLITE_ROW)
        reader_.TakeIntegerRanges(last.get(), ranges);
    sqlite3_reset(last.get());
    reader_.NarrowIntegerSlots(ranges);
}

bool TChunkedRead::ReadMore(int rows)
{
    return done_ || readChunk(rows);
}

bool TChunkedRead::readChunk(int rows)
{
    assert(chunk_ && rows > 0);
    sqlite3_stmt *statement = chunk_.get();
    sqlite3_bind_int64(statement, 1, last_);
    sqlite3_bind_int64(statement, 2, highest_);
    sqlite3_bind_int(statement, 3, rows);
    int read = 0;
    int rc = SQLITE_ROW;
    try {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            reader_.ReadRow(statement);
            assert(reader_.Rowid().has_value());
            last_ = *reader_.Rowid();
            reader_.StoreRow();
            ++read;
        }
    } catch (...) {
        sqlite3_reset(statement);
        done_ = true;
        throw;
    }
    // A reset statement holds no lock until the next chunk steps it again.
    // The legacy interface names a failure only once the statement is reset.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) {
        // Another program's lock: the rows read stay, the next chunk starts
        // after them.
        if (db_.FailedOnLock())
            return false;
        done_ = true;
        db_.RaiseEngineErrorFor(select_);
    }
    if (read < rows || last_ == highest_)
        done_ = true;
    return true;
}

} // namespace torvik::dataset
