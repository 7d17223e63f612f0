#pragma once

// Another program (a game server) holding a lock on a database file for a
// while: a thread with a connection of its own takes the lock before the
// constructor returns and lets it go after the given time, or when released.

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace torvik::test {

class LockHolder {
public:
    enum class Kind {
        Write,     // BEGIN IMMEDIATE: others still read
        Exclusive, // BEGIN EXCLUSIVE: others neither read nor write
    };
    LockHolder(const QString &path, Kind kind, std::chrono::milliseconds hold);
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    // Lets go now (and waits until it has).
    void release();
    bool held() const;

private:
    void run(const QString &path, Kind kind, std::chrono::milliseconds hold);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool taken_ = false;
    bool failed_ = false;
    bool letGo_ = false;
    bool released_ = false;
    std::thread thread_;
};

} // namespace torvik::test
