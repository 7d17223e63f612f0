#include "dataset/Transaction.h"

#include "dataset/SqliteDB.h"

#include <sqlite3.h>

namespace torvik::dataset {

namespace {

bool inTransaction(const TSqliteDB &db)
{
    return db.Handle() && !sqlite3_get_autocommit(db.Handle());
}

void beginWrite(TSqliteDB &db, TBegin begin)
{
    if (begin == TBegin::Exclusive)
        db.BeginExclusive();
    else
        db.BeginImmediate();
}

// Ends what a failed scope left open. The engine may have ended it already
// (a failed commit of some kinds does); a failure of the rollback itself
// would only hide the failure that ended the work, which is on its way up.
template <typename Statements>
void rollBackQuietly(TSqliteDB &db, Statements &&statements)
{
    if (!inTransaction(db))
        return;
    try {
        statements();
    } catch (...) {
        // See above: the first failure is the one the user reads.
    }
}

} // namespace

TTransaction::TTransaction(TSqliteDB &db, TBegin begin) : db_(db)
{
    beginWrite(db_, begin);
}

TTransaction::TTransaction(TSqliteDB &db, const std::string &kind) : db_(db)
{
    db_.StartTransaction(kind);
}

TTransaction::~TTransaction()
{
    if (open_)
        rollBackQuietly(db_, [this] { db_.Rollback(); });
}

void TTransaction::commit()
{
    db_.Commit();
    open_ = false;
}

TSavepoint::TSavepoint(TSqliteDB &db, std::string name) : db_(db), name_(std::move(name)), nested_(inTransaction(db))
{
    if (nested_)
        db_.ExecSQL("savepoint " + name_);
    else
        beginWrite(db_, TBegin::Immediate);
}

TSavepoint::~TSavepoint()
{
    if (!open_)
        return;
    if (nested_) {
        rollBackQuietly(db_, [this] {
            db_.ExecSQL("rollback to " + name_);
            db_.ExecSQL("release " + name_);
        });
    } else {
        rollBackQuietly(db_, [this] { db_.Rollback(); });
    }
}

void TSavepoint::commit()
{
    if (nested_)
        db_.ExecSQL("release " + name_);
    else
        db_.Commit();
    open_ = false;
}

TReadTransaction::TReadTransaction(TSqliteDB &db)
{
    if (db.Handle() && !inTransaction(db)) {
        db.BeginDeferred();
        db_ = &db;
    }
}

TReadTransaction::~TReadTransaction()
{
    // Nothing was written, so a rollback ends it as well as a commit and
    // cannot itself wait for another program's lock.
    if (db_)
        rollBackQuietly(*db_, [this] { db_->Rollback(); });
}

} // namespace torvik::dataset
