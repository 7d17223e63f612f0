#include "dbwindow/FileWatch.h"

#include "dataset/SqliteDB.h"
#include "dataset/UiHooks.h"
#include "ui/ProgressRun.h"

#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

namespace torvik::dbwindow {

namespace {

constexpr int kPollMs = 1000;
// After a change on disk the committing program may still hold the file a
// moment; a locked poll is tried again this soon.
constexpr int kAfterFileChangeMs = 50;
constexpr int kRetryMs = 200;

} // namespace

FileWatch::FileWatch(dataset::TSqliteDB &db, QObject *parent) : QObject(parent), db_(db)
{
    interval_.setInterval(kPollMs);
    connect(&interval_, &QTimer::timeout, this, &FileWatch::poll);
    soon_.setSingleShot(true);
    connect(&soon_, &QTimer::timeout, this, &FileWatch::poll);
    connect(&files_, &QFileSystemWatcher::fileChanged, this, [this] {
        // A journal that went away is watched again once it is back.
        watchFiles();
        if (!soon_.isActive())
            soon_.start(kAfterFileChangeMs);
    });
}

void FileWatch::start()
{
    seen_ = db_.Connected() ? db_.DataVersionNow() : std::nullopt;
    interval_.start();
    watchFiles();
}

void FileWatch::stop()
{
    interval_.stop();
    soon_.stop();
    if (!files_.files().isEmpty())
        files_.removePaths(files_.files());
    seen_.reset();
}

void FileWatch::pollSoon()
{
    if (watching())
        soon_.start(0);
}

void FileWatch::retryLater()
{
    if (!soon_.isActive())
        soon_.start(kRetryMs);
}

void FileWatch::watchFiles()
{
    if (!db_.Connected() || !db_.Handle())
        return;
    const char *name = sqlite3_db_filename(db_.Handle(), "main");
    if (!name || !*name)
        return; // a database in memory: no one else writes it
    const QString file = QString::fromUtf8(name);
    QStringList wanted;
    for (const QString &path : {file, file + QStringLiteral("-journal"), file + QStringLiteral("-wal")}) {
        if (!files_.files().contains(path) && QFileInfo::exists(path))
            wanted.append(path);
    }
    if (!wanted.isEmpty())
        files_.addPaths(wanted);
}

void FileWatch::poll()
{
    if (!watching() || !db_.Connected() || !db_.Handle())
        return;
    // The connection's own statement or transaction is running (this may be
    // its busy handler letting the event loop paint), or a long command that
    // lets the window paint as it goes: later.
    if (db_.InUse() || ui::ProgressRun::anyRunning()) {
        retryLater();
        return;
    }
    std::optional<int64_t> now;
    try {
        now = db_.DataVersionNow();
    } catch (...) {
        // A file that cannot be read any more is told once, not every second.
        stop();
        dataset::reportErrorLater(std::current_exception());
        return;
    }
    if (!now) {
        retryLater();
        return;
    }
    const bool changed = seen_ && *now != *seen_;
    seen_ = now;
    if (changed)
        emit changedElsewhere();
}

} // namespace torvik::dbwindow
