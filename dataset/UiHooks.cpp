/*
 * Holds the handlers the application installs for messages, errors, busy cursors, lock waits and
 * paint checks; each lives in a function-local static that its setter replaces. Each caller tests
 * its handler first and falls back to stderr, or does nothing, when none is installed. A depth
 * counter raised for the length of each lock-wait slice lets waitingForLock and runWhenNotWaiting
 * keep queued work out of a wait. reportErrorLater routes failures through that queue and drops
 * repeats of a text still waiting.
 */
#include "dataset/UiHooks.h"

#include "dataset/Errors.h"
#include "dataset/FailureText.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace torvik::dataset {

namespace {

std::function<void(const std::string &)> &messageHandler()
{
    static std::function<void(const std::string &)> handler;
    return handler;
}

std::function<void(std::exception_ptr)> &errorReporter()
{
    static std::function<void(std::exception_ptr)> reporter;
    return reporter;
}

std::function<void(bool)> &busyCursorHandler()
{
    static std::function<void(bool)> handler;
    return handler;
}

std::function<void()> &lockWaitHandler()
{
    static std::function<void()> handler;
    return handler;
}

std::function<void(bool)> &readWaitNoteHandler()
{
    static std::function<void(bool)> handler;
    return handler;
}

std::function<bool()> &paintingCheck()
{
    static std::function<bool()> check;
    return check;
}

// Counts the slices in progress; a value above zero means a busy handler is between its sleeps.
int lockWaitDepth = 0;

// The depth of waits the current slice runs inside, for waitingForLock().
class SliceScope {
public:
    SliceScope() { ++lockWaitDepth; }
    ~SliceScope() { --lockWaitDepth; }
    SliceScope(const SliceScope &) = delete;
    SliceScope &operator=(const SliceScope &) = delete;
};

} // namespace

void setLockWaitHandler(std::function<void()> handler)
{
    lockWaitHandler() = std::move(handler);
}

void lockWaitSlice()
{
    // The scope lowers the depth again even if the handler throws.
    const SliceScope slice;
    if (lockWaitHandler())
        lockWaitHandler()();
}

bool waitingForLock()
{
    return lockWaitDepth > 0;
}

void setPaintingCheck(std::function<bool()> check)
{
    paintingCheck() = std::move(check);
}

bool paintingNow()
{
    // With no check installed, nothing counts as painting.
    return paintingCheck() && paintingCheck()();
}

void runWhenNotWaiting(QObject *context, std::function<void()> action)
{
    QMetaObject::invokeMethod(
        context,
        [context, action = std::move(action)]() mutable {
            // A call delivered during a slice queues itself again, so it runs only after the wait
            // ends, at the cost of one more trip through the event loop per turn.
            if (waitingForLock())
                runWhenNotWaiting(context, std::move(action));
            else
                action();
        },
        Qt::QueuedConnection);
}

void setReadWaitNoteHandler(std::function<void(bool)> handler)
{
    readWaitNoteHandler() = std::move(handler);
}

void noteReadWaiting(bool waiting)
{
    if (readWaitNoteHandler())
        readWaitNoteHandler()(waiting);
}

void setMessageHandler(std::function<void(const std::string &)> handler)
{
    messageHandler() = std::move(handler);
}

void showMessage(const std::string &gbkText)
{
    if (messageHandler())
        messageHandler()(gbkText);
    else
        std::fprintf(stderr, "%s\n", gbkText.c_str());
}

void setErrorReporter(std::function<void(std::exception_ptr)> reporter)
{
    errorReporter() = std::move(reporter);
}

void reportError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAnswerNeeded &question) {
        // An EAnswerNeeded that carries an Ask callback is answered by running that callback
        // instead of being shown. One without it falls through to the reporter like any other
        // failure.
        if (question.Ask()) {
            question.Ask()();
            return;
        }
    } catch (...) {
    }
    if (errorReporter())
        errorReporter()(error);
    else
        std::fprintf(stderr, "%s\n", failureText(error).toLocal8Bit().constData());
}

void reportErrorLater(std::exception_ptr error)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no event loop to queue to, so the failure is shown at
    // once.
    if (!app) {
        reportError(error);
        return;
    }
    // A view asks its model again for every cell it paints: one failing
    // record would otherwise queue a box per cell.
    static QStringList waiting;
    const QString text = failureText(error);
    if (waiting.contains(text))
        return;
    waiting.append(text);
    // A box shown from inside a lock wait would take user input there.
    runWhenNotWaiting(app, [error, text] {
        // The text leaves the list before the box shows, so the same failure raised while the box
        // is open is queued again.
        waiting.removeOne(text);
        reportError(error);
    });
}

void setBusyCursorHandler(std::function<void(bool)> handler)
{
    busyCursorHandler() = std::move(handler);
}

// The cursor is shown only if a handler exists at construction, so a handler installed later never
// receives an unmatched false.
BusyCursor::BusyCursor(bool show) : shown_(show && busyCursorHandler())
{
    if (shown_)
        busyCursorHandler()(true);
}

BusyCursor::~BusyCursor()
{
    // The handler is checked again because it may have been replaced by an empty one while the
    // cursor was shown.
    if (shown_ && busyCursorHandler())
        busyCursorHandler()(false);
}

} // namespace torvik::dataset
