#pragma once

// The few places where the dataset layer must reach the user. The layer has
// no widgets; the application installs handlers that show real dialogs and
// cursors. Until then messages go to stderr and cursors are ignored.

#include <exception>
#include <functional>
#include <string>
#include <type_traits>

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
