#include "ui/ProgressRun.h"

#include "ui/ProgressPane.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QStatusBar>

namespace torvik::ui {

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod: return true;
    default: return false;
    }
}

} // namespace

namespace {

int liveRuns = 0;

} // namespace

bool ProgressRun::anyRunning()
{
    return liveRuns > 0;
}

ProgressRun::ProgressRun(ProgressPane *pane, Stop stop) : pane_(pane), stop_(stop)
{
    ++liveRuns;
    qApp->installEventFilter(this);
    if (pane_) {
        // A message in the status bar would hide the pane.
        if (auto *bar = qobject_cast<QStatusBar *>(pane_->parentWidget()))
            bar->clearMessage();
        pane_->show();
        pane_->setPartsComplete(0);
        if (QAbstractButton *cancel = pane_->cancelButton(); cancel && stop_ == Stop::OnRequest) {
            connect(cancel, &QAbstractButton::clicked, this, [this] { stopRequested_ = true; });
            cancel->show();
        }
    }
    letEventsThrough();
}

ProgressRun::~ProgressRun()
{
    --liveRuns;
    qApp->removeEventFilter(this);
    if (pane_) {
        pane_->hide();
        if (QAbstractButton *cancel = pane_->cancelButton())
            cancel->hide();
    }
}

void ProgressRun::setTotal(int total)
{
    if (pane_)
        pane_->setTotalParts(total);
}

void ProgressRun::step()
{
    if (!pane_)
        return;
    pane_->stepIt();
    // A repaint per row would cost more than the row; a hundred per run do not.
    const int percent = pane_->percentComplete();
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        letEventsThrough();
    }
}

void ProgressRun::letEventsThrough()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool ProgressRun::eventFilter(QObject *watched, QEvent *event)
{
    // Input reaches a widget through the window system's window first: it is
    // held back at the widget, where the cancel button can be told apart.
    if (!watched->isWidgetType())
        return event->type() == QEvent::Shortcut;
    if (event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    if (!isUserInput(event->type()))
        return false;
    if (stop_ == Stop::OnRequest) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            stopRequested_ = true;
            return true;
        }
        if (pane_ && watched == pane_->cancelButton())
            return false;
    }
    return true;
}

} // namespace torvik::ui
