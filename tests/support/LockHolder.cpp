/*
 * A worker thread opens its own connection, begins an immediate or exclusive transaction, and
 * reports through flags that share one mutex and condition variable. The constructor blocks until
 * the lock is taken or has failed. The thread holds until the time runs out or letGo_ is set, then
 * rolls back, closes and sets released_. release waits for that, and the destructor releases and
 * then joins.
 */
#include "tests/support/LockHolder.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace torvik::test {

// thread_ is declared after the mutex, condition variable and flags, so all of them exist before
// the thread starts.
LockHolder::LockHolder(const QString &path, Kind kind, std::chrono::milliseconds hold)
    : thread_([this, path, kind, hold] { run(path, kind, hold); })
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return taken_ || failed_; });
    EXPECT_TRUE(taken_) << "the other program could not take its lock";
}

LockHolder::~LockHolder()
{
    release();
    thread_.join();
}

void LockHolder::release()
{
    std::unique_lock lock(mutex_);
    letGo_ = true;
    changed_.notify_all();
    // After a failed begin, failed_ is already true, so this returns at once.
    changed_.wait(lock, [this] { return released_ || failed_; });
}

bool LockHolder::held() const
{
    const std::lock_guard lock(mutex_);
    return taken_ && !released_;
}

void LockHolder::run(const QString &path, Kind kind, std::chrono::milliseconds hold)
{
    sqlite3 *db = nullptr;
    const bool opened = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK;
    const char *begin = kind == Kind::Exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE";
    const bool begun = opened && sqlite3_exec(db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    {
        std::unique_lock lock(mutex_);
        taken_ = begun;
        failed_ = !begun;
        changed_.notify_all();
        if (begun)
            changed_.wait_for(lock, hold, [this] { return letGo_; });
    }
    if (begun)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

} // namespace torvik::test
