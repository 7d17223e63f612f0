#pragma once

// FileWatch: notices that another program (a game server, a script, a
// second editor) committed to the file a connection has open. It asks the
// engine's data version, which only the commits of other connections move,
// about once a second, at once when asked (the window became active), and
// soon after the file or its journal changed on disk. A poll never waits:
// while the file is locked, or while the connection is busy with a statement
// or a transaction of its own (also from inside its busy handler), it tries
// again a little later; so it does while a long command runs.

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>

namespace torvik::dataset {
class TSqliteDB;
}

namespace torvik::dbwindow {

class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(dataset::TSqliteDB &db, QObject *parent = nullptr);

    // Starts watching the connection's file from its state now; stop() ends it.
    void start();
    void stop();
    bool watching() const { return interval_.isActive(); }
    // Polls as soon as the event loop runs.
    void pollSoon();

signals:
    // Another connection committed to the file since the last poll.
    void changedElsewhere();

private:
    void poll();
    void watchFiles();
    void retryLater();

    dataset::TSqliteDB &db_;
    QTimer interval_;
    QTimer soon_;
    QFileSystemWatcher files_;
    std::optional<int64_t> seen_;
};

} // namespace torvik::dbwindow
