#pragma once

// Long work on the interface's thread (export, import, renumbering, clearing,
// re-keying). The main window's progress pane shows how far it is and the
// wait cursor that it is busy. Whenever the shown percentage moves, pending
// events go through, so the window is drawn again (a dialog closed just
// before leaves no ghost on it) — but user input is held back meanwhile: the
// window must not be edited or closed under the work. Work that can stop
// between rows lets one thing through: Esc, or a click on the pane's cancel
// button, which asks it to stop.

#include <QObject>
#include <QPointer>

#include "dataset/UiHooks.h"

namespace torvik::ui {

class ProgressPane;

class ProgressRun : public QObject {
public:
    enum class Stop { Never, OnRequest };

    // pane may be null: the work then only keeps the window painted.
    ProgressRun(ProgressPane *pane, Stop stop);
    ~ProgressRun() override;
    ProgressRun(const ProgressRun &) = delete;
    ProgressRun &operator=(const ProgressRun &) = delete;

    void setTotal(int total);
    void step(); // one more part done
    // Whether long work runs now: what the event loop does meanwhile (a
    // timer) must leave the files and the windows to it.
    static bool anyRunning();
    // Whether the user asked the work to stop; the work decides where it can.
    bool stopRequested() const { return stopRequested_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void letEventsThrough();

    QPointer<ProgressPane> pane_;
    const Stop stop_;
    bool stopRequested_ = false;
    int shownPercent_ = -1;
    const dataset::BusyCursor busy_{true};
};

} // namespace torvik::ui
