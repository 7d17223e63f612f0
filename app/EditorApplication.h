#pragma once

// The editor's QApplication. Its notify() is the last net under the event
// handlers, which report their own failures (ui::guarded,
// dataset::reportingLater): an exception that still escapes one is reported
// the same way and the event counts as handled.

#include <QApplication>

namespace torvik::app {

class TEditorApplication : public QApplication {
    Q_OBJECT
public:
    TEditorApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace torvik::app
