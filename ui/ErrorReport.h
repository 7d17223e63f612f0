#pragma once

// The application's general error handler. An error that escapes a command
// is shown as its message text in a message box (through the modal seam) and
// the state reached before the error stays. Qt's own frames are not
// exception-safe, so every entry point of ours that Qt calls (a slot, a timer)
// is wrapped with guarded(), which reports through dataset::reportError; a Qt
// virtual reports through dataset::reportingLater instead. The application's
// notify() override stays as the last net under both.

#include "dataset/UiHooks.h"

#include <concepts>
#include <exception>
#include <functional>
#include <utility>

namespace torvik::ui {

// Wraps a callable so that an exception it throws is reported now instead of
// unwinding through Qt. The wrapper takes exactly the arguments the callable
// takes, so Qt's connect() can match it against a signal.
template <class F>
auto guarded(F f)
{
    return [f = std::move(f)]<class... Args>(Args &&...args) -> void
        requires std::invocable<F &, Args...>
    {
        try {
            std::invoke(f, std::forward<Args>(args)...);
        } catch (...) {
            dataset::reportError(std::current_exception());
        }
    };
}

// The same for a member function of an object: guarded(this, &T::Slot).
template <class T, class M>
auto guarded(T *object, M member)
{
    return guarded([object, member]<class... Args>(Args &&...args) -> void
                       requires std::invocable<M, T *, Args...>
                   { std::invoke(member, object, std::forward<Args>(args)...); });
}

} // namespace torvik::ui
