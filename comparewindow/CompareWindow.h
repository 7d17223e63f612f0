#pragma once

// The comparison of a database window's file ("本库") with another file
// ("对方"): a page per game table with its counts and the rows that differ,
// and 复制到本库, which brings the chosen rows of the other file into this
// one as one undoable step of the database window. The other file is opened
// read-only and never written; this file is read through the database
// window's own connection (keyed already), so no password is asked twice.

#include "dbwindow/DBCUnitWin.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QTabWidget;

namespace torvik::compare {
class ComparedFile;
}

namespace torvik::comparewindow {

class ComparePage;

class CompareWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    CompareWindow(dbwindow::TFrmDBMain &here, std::unique_ptr<compare::ComparedFile> there, QWidget *parent = nullptr);
    ~CompareWindow() override;

    // The database window whose file this compares; null once it closed.
    dbwindow::TFrmDBMain *databaseWindow() const { return here_; }

    // Compares every page that is not up to date; the progress pane shows
    // how far it is, and Esc or its cancel button stops it.
    void compareStalePages();
    // Brings the chosen rows of the current page into this file (复制到本库).
    void copyToThisDatabase();

private:
    ComparePage *currentPage() const;
    // False when the user stopped it.
    bool compareTable(ComparePage &page);
    void markStale();

    QPointer<dbwindow::TFrmDBMain> here_;
    std::unique_ptr<compare::ComparedFile> hereFile_;
    std::unique_ptr<compare::ComparedFile> there_;
    QTabWidget *tabs_ = nullptr;
    std::vector<ComparePage *> pages_;
    QAction *copyAction_ = nullptr;
    bool comparing_ = false;
};

} // namespace torvik::comparewindow
