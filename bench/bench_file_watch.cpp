// A database window on a million items while other programs use its file:
// the processor time the window takes when nothing changes (its once-a-second
// look at the file must read no row), what it takes while a game server
// writes another table every 300 ms, and the longest the event loop waits
// while another program holds the file locked for four seconds.

#include "bench/BenchSupport.h"
#include "bench/EditorBench.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/DBCUnitWin.h"
#include "dbwindow/DbGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace torvik;

namespace {

constexpr int kRows = 1000000;
constexpr double kIdleGoal = 0.01;        // of one core
constexpr double kLockedWaitGoal = 0.25;  // seconds

double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs the event loop, waiting as the editor's does, for ms or until the
// condition holds (looked at every 10 ms; none: nothing looks).
void runEventLoop(int ms, const std::function<bool()> &until = nullptr)
{
    if (until && until())
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QTimer look;
    if (until) {
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (until())
                loop.quit();
        });
        look.start();
    }
    loop.exec();
}

// The processor time per second of wall time while the event loop runs.
double busyShare(int ms)
{
    const double before = processorSeconds();
    bench::Stopwatch wall;
    runEventLoop(ms);
    return (processorSeconds() - before) / wall.seconds();
}

void exec(sqlite3 *db, const char *sql)
{
    bench::check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

} // namespace

int main(int argc, char **argv)
{
    bench::EditorBench editor(argc, argv);
    QTemporaryDir dir;
    const std::string file = (dir.path() + QStringLiteral("/watch.db")).toStdString();
    bench::writeItemsFile(file, kRows, [](sqlite3 *db) { exec(db, "create table Other(a integer); insert into Other values(0)"); });

    dbwindow::TFrmDBMain *window = editor.addWindow();
    window->openDatabase(QString::fromStdString(file));
    runEventLoop(600000, [&] { return !window->table()->StillReading(); });
    runEventLoop(1500);

    const double idle = busyShare(10000);
    std::printf("idle window on %d items: %.2f%% of one core\n", kRows, idle * 100);
    bench::printRatio("file_watch_idle_cpu", idle, kIdleGoal);

    sqlite3 *other = nullptr;
    bench::check(sqlite3_open(file.c_str(), &other), other, "open");
    QTimer server;
    server.setInterval(300);
    QObject::connect(&server, &QTimer::timeout, [other] { exec(other, "update Other set a=a+1"); });
    server.start();
    const double otherTable = busyShare(12000);
    server.stop();
    std::printf("another table written every 300 ms: %.2f%% of one core (the items read again at most every 10 s)\n",
                otherTable * 100);
    // The last of those re-reads done: the lock below meets an idle window.
    runEventLoop(11000);
    runEventLoop(600000, [&] { return !window->table()->StillReading(); });

    // Another program holds the file for four seconds, having changed a
    // price the window shows; the window is turned to meanwhile.
    exec(other, "begin exclusive");
    exec(other, "update StdItems set Price=4242 where rowid=1");
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    QTimer::singleShot(1000, window, [window] {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activate);
    });
    runEventLoop(4000);
    const qint64 longestLocked = longest;
    exec(other, "commit");
    longest = 0;
    bench::Stopwatch afterLock;
    const int price = window->table()->FieldByName("Price")->Index();
    const auto shown = [&] {
        return window->grid()->model()->index(0, price).data().toString() == QStringLiteral("4242");
    };
    runEventLoop(15000, shown);
    const double shownAfter = afterLock.seconds();
    runEventLoop(500); // the rest of the first rows' work
    tick.stop();
    sqlite3_close(other);
    std::printf("file locked 4 s: longest event-loop wait %.3f s while locked; the change shown %.2f s after the "
                "lock%s, the longest wait then %.3f s (the table read again)\n",
                double(longestLocked) / 1000, shownAfter, shown() ? "" : " (NOT shown)", double(longest) / 1000);
    bench::printRatio("file_watch_longest_wait_locked", double(longestLocked) / 1000, kLockedWaitGoal);
    return shown() ? 0 : 1;
}
