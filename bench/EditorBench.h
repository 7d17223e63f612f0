#pragma once

// What a benchmark of the editor's windows starts from: the offscreen
// platform, the application, the page codec every file goes through, and a
// shown frame to put database windows in, as the editor has them.

#include "codec/CodecVfs.h"
#include "dbwindow/DBCUnitWin.h"

#include <QApplication>
#include <QMdiArea>

namespace torvik::bench {

class EditorBench {
public:
    EditorBench(int &argc, char **argv) : app_(argc, argv)
    {
        codec::installCodecVfs();
        frame.resize(1200, 800);
        frame.show();
    }

    // A new database window in the frame, shown; the frame owns it.
    dbwindow::TFrmDBMain *addWindow()
    {
        auto *window = new dbwindow::TFrmDBMain;
        frame.addSubWindow(window);
        window->show();
        return window;
    }

private:
    struct Offscreen {
        Offscreen()
        {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    } platform_; // before the application reads it
    QApplication app_;

public:
    QMdiArea frame;
};

} // namespace torvik::bench
