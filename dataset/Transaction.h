#pragma once

// The guards every transaction of the program goes through.
//
// A write begins as a write (BEGIN IMMEDIATE, or EXCLUSIVE where a command
// takes the whole file): the engine runs its busy handler only for a lock
// taken before anything was read, so a write that began as a read and meets
// another program's lock half-way fails at once instead of waiting the
// connection's time-out like every other write. When the time-out runs out
// the begin raises the connection's lock message and nothing has changed.
//
// A guard that ends its scope without commit() rolls back, because a
// transaction left open keeps the file locked for everyone; the failure that
// ended the work is the one raised.

#include <string>
#include <utility>

namespace torvik::dataset {

class TSqliteDB;

// How a write transaction begins.
enum class TBegin {
    Immediate, // the write lock now: other programs still read
    Exclusive, // the whole file now: "begin exclusive transaction"
};

class TTransaction {
public:
    TTransaction(TSqliteDB &db, TBegin begin);
    // Begins as the connection's StartTransaction(kind) does: for a dataset
    // whose transaction kind is a property.
    TTransaction(TSqliteDB &db, const std::string &kind);
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;

    // A commit that fails (the file busy past the time-out) leaves the
    // transaction to the destructor, which rolls it back.
    void commit();

private:
    TSqliteDB &db_;
    bool open_ = true;
};

// A savepoint inside a transaction already open, so that its work can be
// taken back alone; outside one it is a write transaction of its own that
// begins IMMEDIATE.
class TSavepoint {
public:
    TSavepoint(TSqliteDB &db, std::string name);
    ~TSavepoint();
    TSavepoint(const TSavepoint &) = delete;
    TSavepoint &operator=(const TSavepoint &) = delete;

    void commit();

private:
    TSqliteDB &db_;
    std::string name_;
    bool nested_;
    bool open_ = true;
};

// A few reads that must agree on the table's rows (its count and its
// highest rowid). One already open is left to its owner; a read that ends
// one commits nothing, so its end cannot fail in a way that loses data.
class TReadTransaction {
public:
    explicit TReadTransaction(TSqliteDB &db);
    ~TReadTransaction();
    TReadTransaction(const TReadTransaction &) = delete;
    TReadTransaction &operator=(const TReadTransaction &) = delete;

private:
    TSqliteDB *db_ = nullptr;
};

// how: a TBegin, or a kind of StartTransaction.
template <typename How, typename Work>
void InTransaction(TSqliteDB &db, const How &how, Work &&work)
{
    TTransaction transaction(db, how);
    std::forward<Work>(work)();
    transaction.commit();
}

template <typename Work>
void InSavepoint(TSqliteDB &db, std::string name, Work &&work)
{
    TSavepoint savepoint(db, std::move(name));
    std::forward<Work>(work)();
    savepoint.commit();
}

} // namespace torvik::dataset
