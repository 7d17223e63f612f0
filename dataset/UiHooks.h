#pragma once

// The few places where the dataset layer must reach the user. The layer has
// no widgets; the application installs handlers that show real dialogs and
// cursors. Until then messages go to stderr and cursors are ignored.

#include <exception>
#include <functional>
#include <string>
#include <type_traits>

class QObject;

namespace torvik::dataset {

// A modal message box with the given text (GBK bytes).
void setMessageHandler(std::function<void(const std::string &gbkText)> handler);
void showMessage(const std::string &gbkText);

// The one route from a failure to the user, in two forms. reportError shows
// it now (a modal box): for a slot, a command, a close; what Qt calls from
// its event loop. reportErrorLater shows it once control is back in the
// event loop: for a failure inside a Qt virtual (a model's setData, a view's
// event), where a modal box would run a nested event loop in the middle of
// the view's own work. A failure with the same message as one still waiting
// to be shown is not shown twice. The application installs the presenter
// (the error box); until then failures go to stderr.
void setErrorReporter(std::function<void(std::exception_ptr)> reporter);
void reportError(std::exception_ptr error);
void reportErrorLater(std::exception_ptr error);

// Runs an action from inside a Qt virtual: a failure is reported later and
// the answer is false; otherwise the action's own answer (true for one that
// answers nothing). Qt's frames above a virtual are not exception-safe, so
// nothing is let through.
template <class F>
bool reportingLater(F &&action)
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F &>>) {
            action();
            return true;
        } else {
            return action();
        }
    } catch (...) {
        reportErrorLater(std::current_exception());
        return false;
    }
}

// Waiting for another program's lock on a file. A connection's busy handler
// sleeps in short slices and calls lockWaitSlice() after each; the
// application's handler lets the windows paint there and say that they wait,
// and runs nothing else: the engine forbids any use of a connection from
// inside its own busy handler, and user input waits with the command that
// met the lock. waitingForLock() is true during a slice, for what runs from
// the event loop (a timer, a queued call) to leave the connection alone.
void setLockWaitHandler(std::function<void()> handler);
void lockWaitSlice();
bool waitingForLock();

// Whether a window is painting now: rows a view asks for while it paints
// are read without waiting for a lock (a wait would paint inside the paint);
// what is not read yet shows empty until the background read brings it.
void setPaintingCheck(std::function<bool()> check);
bool paintingNow();

// Runs an action once control is back in the event loop and no connection
// waits for a lock: a queued call delivered while windows paint during a
// wait is put back until the wait is over.
void runWhenNotWaiting(QObject *context, std::function<void()> action);

// A background read that meets a lock tries again later; it says so (true)
// while it waits longer than a moment, and that it reads on (false).
void setReadWaitNoteHandler(std::function<void(bool waiting)> handler);
void noteReadWaiting(bool waiting);

// The wait cursor while a query runs: called with true before, false after.
void setBusyCursorHandler(std::function<void(bool busy)> handler);

// Shows the wait cursor for the lifetime of the object, when asked to.
class BusyCursor {
public:
    explicit BusyCursor(bool show);
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool shown_;
};

} // namespace torvik::dataset
