#pragma once

// TChunkedRead: a table's rows read in rowid order a chunk at a time, so the
// first rows show before the last are read. Each chunk is one run of a
// compiled statement, reset when the chunk ends: between chunks no statement
// is stepping, so no read lock is held and the window's own commits and the
// game server's writes never wait for the rest of a big table.
//
// The rows are those up to the table's highest rowid when the read began;
// a row added later (by this window or another program) is not read twice.

#include "engine/Handles.h"

#include <cstdint>
#include <limits>
#include <string>

namespace torvik::dataset {

class TSqliteDB;
class TRowReader;

class TChunkedRead {
public:
    // `select` is the table's whole query ("select *, rowid as rowid from
    // T"); its rows go through the reader into the reader's cache.
    TChunkedRead(TSqliteDB &db, TRowReader &reader, const std::string &select, const std::string &tableSql);
    TChunkedRead(const TChunkedRead &) = delete;
    TChunkedRead &operator=(const TChunkedRead &) = delete;

    // Reads the table's bounds, its row count and up to `rows` rows in one
    // read transaction, so the count is the rows this read will find unless
    // another program changes the table meanwhile. A lock that outlasts the
    // connection's wait raises EFileInUse.
    void Start(int rows);
    // Reads up to `rows` more rows; Done() once the last row is read. False
    // when another program's lock stopped it (after the connection's wait,
    // if it waits): the rows read so far stay and the read goes on from
    // there when asked again. Any other failure ends the read and raises.
    bool ReadMore(int rows);
    bool Done() const { return done_; }
    // The rows the table held when the read began.
    int Expected() const { return expected_; }

private:
    bool readChunk(int rows);
    // Narrows the integer slots to what the first rows and the last rows of
    // the table hold (an ascending number's largest values are at the end).
    void narrowIntegerSlots();

    TSqliteDB &db_;
    TRowReader &reader_;
    std::string select_;
    std::string tableSql_;
    engine::StatementHandle chunk_;
    int64_t last_ = std::numeric_limits<int64_t>::min();
    int64_t highest_ = 0;
    int expected_ = 0;
    bool done_ = false;
};

} // namespace torvik::dataset
