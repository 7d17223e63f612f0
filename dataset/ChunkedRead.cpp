#include "dataset/ChunkedRead.h"

#include "dataset/AsciiText.h"
#include "dataset/RowReader.h"
#include "dataset/SqliteDB.h"

#include <sqlite3.h>

#include <cassert>
#include <optional>
#include <vector>

namespace torvik::dataset {

namespace {

// Holds a read transaction for the few statements that must agree on the
// table's rows; a transaction already open is left to its owner.
class ReadTransaction {
public:
    explicit ReadTransaction(sqlite3 *db) : db_(sqlite3_get_autocommit(db) ? db : nullptr)
    {
        if (db_ && sqlite3_exec(db_, "begin", nullptr, nullptr, nullptr) != SQLITE_OK)
            db_ = nullptr; // read without one: the count may then be off, which the read corrects
    }
    ~ReadTransaction()
    {
        // Ending a transaction that wrote nothing cannot lose anything.
        if (db_)
            sqlite3_exec(db_, "commit", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    sqlite3 *db_;
};

// The one value of a one-row statement; none when the file is busy and the
// connection's busy handler, told of it, ends the read as a busy query ends.
std::optional<int64_t> singleInteger(TSqliteDB &db, const std::string &sql, bool &isNull)
{
    engine::StatementHandle statement = db.CompileQuietly(sql);
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_BUSY && db.OnBusy) {
        db.OnBusy(db);
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        sqlite3_reset(statement.get());
        db.RaiseEngineError();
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
    const ReadTransaction transaction(db_.Handle());
    bool empty = false;
    const std::optional<int64_t> highest = singleInteger(db_, "select max(rowid) from " + tableSql_, empty);
    bool unused = false;
    const std::optional<int64_t> count =
        highest ? singleInteger(db_, "select count(*) from " + tableSql_, unused) : std::nullopt;
    if (!count || empty) {
        done_ = true;
        return;
    }
    highest_ = *highest;
    expected_ = int(*count);
    readChunk(rows);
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

void TChunkedRead::ReadMore(int rows)
{
    if (!done_)
        readChunk(rows);
}

void TChunkedRead::readChunk(int rows)
{
    assert(chunk_ && rows > 0);
    sqlite3_stmt *statement = chunk_.get();
    sqlite3_bind_int64(statement, 1, last_);
    sqlite3_bind_int64(statement, 2, highest_);
    sqlite3_bind_int(statement, 3, rows);
    int read = 0;
    try {
        while (db_.FetchRow(statement, reader_)) {
            assert(reader_.Rowid().has_value());
            last_ = *reader_.Rowid();
            reader_.StoreRow();
            ++read;
        }
    } catch (...) {
        done_ = true;
        throw;
    }
    // A reset statement holds no lock until the next chunk steps it again.
    sqlite3_reset(statement);
    if (read < rows || last_ == highest_)
        done_ = true;
}

} // namespace torvik::dataset
