#include "ui/LockWait.h"

#include "dataset/UiHooks.h"

#include <QApplication>
#include <QBackingStore>
#include <QPaintDevice>
#include <QCursor>
#include <QEvent>
#include <QMainWindow>
#include <QStatusBar>

namespace torvik::ui {

namespace {

QString foregroundNote()
{
    return QStringLiteral("另一个程序正在使用数据库文件，正在等待它释放……");
}

QString backgroundNote()
{
    return QStringLiteral("另一个程序正在使用数据库文件，其余的行稍后读取……");
}

// The status bars of the main windows: the note goes where the user looks.
void tellStatusBars(const QString &note, bool shown)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *main = qobject_cast<QMainWindow *>(top);
        if (!main)
            continue;
        QStatusBar *bar = main->statusBar();
        if (shown)
            bar->showMessage(note);
        else if (bar->currentMessage() == note)
            bar->clearMessage();
    }
}

// During a slice of a wait: timers of objects that are not windows (a
// QTimer, a single shot) are held back. Qt's timers repeat until their event
// is delivered, so a held-back tick comes again after the wait; the tick of a
// widget or a window (an update, a blinking cursor) goes on, as it paints.
class PaintOnly : public QObject {
protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        return event->type() == QEvent::Timer && !receiver->isWidgetType() && !receiver->isWindowType();
    }
};

// A top-level window's backing store is painted into while any of its
// widgets paints.
bool windowPainting()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        QBackingStore *store = top->backingStore();
        if (store && store->paintDevice() && store->paintDevice()->paintingActive())
            return true;
    }
    return false;
}

bool waitShown = false;

// Ends the note and the cursor once control is back in the event loop with
// no wait under way.
void endWaitWhenOver()
{
    dataset::runWhenNotWaiting(qApp, [] {
        if (!waitShown)
            return;
        waitShown = false;
        QApplication::restoreOverrideCursor();
        tellStatusBars(foregroundNote(), false);
    });
}

void paintWhileWaiting()
{
    if (!qApp)
        return;
    if (!waitShown) {
        waitShown = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        tellStatusBars(foregroundNote(), true);
        endWaitWhenOver();
    }
    // Painting from inside a paint is not Qt's to do: the wait then only
    // sleeps.
    if (windowPainting())
        return;
    PaintOnly paintOnly;
    qApp->installEventFilter(&paintOnly);
    // Posted events run here too: the program's own queued calls put
    // themselves back while a wait is under way (dataset::runWhenNotWaiting).
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    qApp->removeEventFilter(&paintOnly);
}

} // namespace

void installLockWaitHooks()
{
    dataset::setLockWaitHandler(&paintWhileWaiting);
    dataset::setPaintingCheck(&windowPainting);
    dataset::setReadWaitNoteHandler([](bool waiting) { tellStatusBars(backgroundNote(), waiting); });
}

} // namespace torvik::ui
