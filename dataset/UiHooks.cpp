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

} // namespace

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
    QMetaObject::invokeMethod(
        app,
        [error, text] {
            waiting.removeOne(text);
            reportError(error);
        },
        Qt::QueuedConnection);
}

void setBusyCursorHandler(std::function<void(bool)> handler)
{
    busyCursorHandler() = std::move(handler);
}

BusyCursor::BusyCursor(bool show) : shown_(show && busyCursorHandler())
{
    if (shown_)
        busyCursorHandler()(true);
}

BusyCursor::~BusyCursor()
{
    if (shown_ && busyCursorHandler())
        busyCursorHandler()(false);
}

} // namespace torvik::dataset
