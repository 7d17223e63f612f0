/*
 * Compares the tables listed by gamePages between a database window's file and another file, one
 * ComparePage per table. Pages start stale and are compared, current page first, when the window
 * activates, when its tab changes, or when the database window reports a history change while this
 * window is active. compareTable runs one comparison under the main progress pane and can be
 * stopped. copyToThisDatabase turns the current page's chosen rows into a copy request under one
 * undo step, then marks every page stale so they are compared again.
 */
#include "comparewindow/CompareWindow.h"

#include "compare/CompareErrors.h"
#include "compare/ComparedFile.h"
#include "compare/RowCopy.h"
#include "compare/TableDifference.h"
#include "compare/TableScan.h"
#include "comparewindow/ComparePage.h"
#include "dataset/SqliteDB.h"
#include "dbwindow/DBCUnitWin.h"
#include "dbwindow/GamePages.h"
#include "text/Gbk.h"
#include "ui/ErrorReport.h"
#include "ui/ModalUi.h"
#include "ui/ProgressPane.h"
#include "ui/ProgressRun.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace torvik::comparewindow {

namespace {

// The progress pane counts in thousandths of the rows both sides hold.
constexpr int kProgressParts = 1000;

} // namespace

CompareWindow::CompareWindow(dbwindow::TFrmDBMain &here, std::unique_ptr<compare::ComparedFile> there, QWidget *parent)
    : QMdiSubWindow(parent), here_(&here), there_(std::move(there))
{
    setObjectName(QStringLiteral("CompareWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // This side reads through the database window's own connection handle, the same one it edits
    // through.
    hereFile_ = std::make_unique<compare::ComparedFile>(here.windowTitle().toStdString(), here.database()->Handle());
    setWindowTitle(QStringLiteral("比较：%1 ↔ %2").arg(here.windowTitle(), QString::fromStdString(there_->path())));

    auto *body = new QWidget(this);
    copyAction_ = new QAction(QStringLiteral("复制到本库"), this);
    copyAction_->setObjectName(QStringLiteral("CopyToThisDatabase1"));
    copyAction_->setToolTip(QStringLiteral("把选中的行（没有选中时：显示的全部行）从对方文件复制到本库"));
    auto *copyButton = new QToolButton(body);
    copyButton->setObjectName(QStringLiteral("CopyToThisDatabaseButton"));
    copyButton->setDefaultAction(copyAction_);
    copyButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *files = new QLabel(QStringLiteral("本库：%1    对方：%2")
                                 .arg(here.windowTitle(), QString::fromStdString(there_->path())),
                             body);
    files->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tabs_ = new QTabWidget(body);
    tabs_->setObjectName(QStringLiteral("CompareTabs"));
    // Each tab starts with its bare caption; tabText adds a count once the page has been compared.
    for (const dbwindow::GamePageSpec &spec : dbwindow::gamePages()) {
        auto *page = new ComparePage(spec.tableName, QString::fromUtf16(spec.caption), *hereFile_, *there_, tabs_);
        pages_.push_back(page);
        tabs_->addTab(page, page->tabText());
    }
    auto *bar = new QHBoxLayout;
    bar->addWidget(copyButton);
    bar->addWidget(files, 1);
    auto *layout = new QVBoxLayout(body);
    layout->addLayout(bar);
    layout->addWidget(tabs_, 1);
    setWidget(body);
    resize(900, 520);

    connect(copyAction_, &QAction::triggered, this, ui::guarded(this, &CompareWindow::copyToThisDatabase));
    // This file changed (an edit, an undo): the comparison is read again
    // when it is looked at.
    connect(&here, &dbwindow::TFrmDBMain::historyChanged, this, [this] {
        markStale();
        // Only an active window compares right away; otherwise the stale pages wait for
        // aboutToActivate. The zero timer defers the work until the current event has finished.
        if (mdiArea() && mdiArea()->activeSubWindow() == this)
            QTimer::singleShot(0, this, ui::guarded(this, &CompareWindow::compareStalePages));
    });
    // The rows shown are read through the database window's connection:
    // they go with it.
    connect(&here, &QObject::destroyed, this, [this] {
        for (ComparePage *page : pages_)
            page->showFailure(QStringLiteral("本库的窗口已关闭。"));
        close();
    });
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] {
        // Deferred so the activation completes before a possibly long comparison starts.
        QTimer::singleShot(0, this, ui::guarded(this, &CompareWindow::compareStalePages));
    });
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        QTimer::singleShot(0, this, ui::guarded(this, &CompareWindow::compareStalePages));
    });
}

CompareWindow::~CompareWindow() = default;

ComparePage *CompareWindow::currentPage() const
{
    return static_cast<ComparePage *>(tabs_->currentWidget());
}

void CompareWindow::markStale()
{
    for (ComparePage *page : pages_)
        page->stale = true;
}

void CompareWindow::compareStalePages()
{
    // comparing_ is set for the whole of compareTable, so any call that arrives during a
    // comparison does nothing. The second test stops work once the database window is gone.
    if (comparing_ || !here_)
        return;
    // The page shown first, so that it is ready first.
    std::vector<ComparePage *> order{currentPage()};
    for (ComparePage *page : pages_)
        if (page != currentPage())
            order.push_back(page);
    // A stop stops them all: each page is compared when it is looked at.
    for (ComparePage *page : order)
        if (page->stale && !compareTable(*page))
            return;
}

bool CompareWindow::compareTable(ComparePage &page)
{
    comparing_ = true;
    // The guard clears comparing_ on every exit, including exceptions other than the two caught
    // below.
    const struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{comparing_};
    // Pending edits are posted first so the comparison reads the window's latest values.
    here_->postPendingEdit();
    try {
        const compare::ComparePlan plan = compare::planComparison(compare::readTableShape(*hereFile_, page.table()),
                                                                  compare::readTableShape(*there_, page.table()),
                                                                  std::nullopt);
        ui::ProgressRun run(ui::mainProgressPane(), ui::ProgressRun::Stop::OnRequest);
        run.setTotal(kProgressParts);
        compare::ScanProgress progress;
        int shown = 0;
        compare::CompareWork work;
        work.betweenChunksOfA = [&] {
            // The expected total is clamped to at least 1, so the division below never divides by
            // zero.
            const int64_t expected = std::max<int64_t>(1, progress.rowsExpected);
            // Progress is counted in thousandths; e.g. 2,500 of 10,000 rows gives 250 parts,
            // capped at 1000. The loop steps only the parts not yet shown, so the pane never moves
            // back.
            const int parts = int(std::min<int64_t>(kProgressParts, progress.rowsRead * kProgressParts / expected));
            for (; shown < parts; ++shown)
                run.step();
            // A stop asked for in the pane is passed to the scan, which ends at its next chunk and
            // throws CompareStopped.
            if (run.stopRequested())
                progress.stop = true;
        };
        page.showDifference(compare::compareTable(*hereFile_, *there_, plan, work, progress));
    } catch (const compare::CompareStopped &) {
        page.showFailure(QStringLiteral("比较已停止。切换到这一页或再打开窗口时重新比较。"));
        // A stopped page stays stale, and false makes compareStalePages skip the remaining pages
        // too. Each is compared when it is looked at again.
        page.stale = true;
        tabs_->setTabText(tabs_->indexOf(&page), page.tabText());
        return false;
    } catch (const compare::CompareError &e) {
        // Any other error leaves the page not stale, so it is not compared again until the file
        // changes.
        page.showFailure(QStringLiteral("无法比较这个表：") + QString::fromUtf8(e.what()));
    }
    tabs_->setTabText(tabs_->indexOf(&page), page.tabText());
    return true;
}

void CompareWindow::copyToThisDatabase()
{
    ComparePage *page = currentPage();
    // Nothing is copied unless the current page holds a comparison.
    if (!here_ || !page || !page->compared())
        return;
    compare::RowCopyRequest request;
    for (const DifferingRow &row : page->chosenRows()) {
        switch (row.kind) {
        case RowKind::OnlyHere:
            request.onlyHere.push_back(row.rowidHere);
            break;
        case RowKind::OnlyThere:
            request.onlyThere.push_back(row.rowidThere);
            break;
        case RowKind::Changed:
            request.changed.push_back({row.rowidHere, row.rowidThere, false});
            break;
        }
    }
    if (!request.onlyHere.empty()) {
        // Making this file match for rows found only here means deleting them. Yes deletes them,
        // No drops them from the request, and Cancel copies nothing.
        const ui::MessageResult answer = ui::modalUi().message(
            {this, QStringLiteral("复制到本库"),
             QStringLiteral("选中的行中有 %1 行只在本库中，对方文件没有。\n要在本库中删除这些行吗？\n"
                            "（选“否”只复制其余的行。）")
                 .arg(request.onlyHere.size()),
             ui::MessageIcon::Question, ui::MessageButtons::YesNoCancel});
        if (answer == ui::MessageResult::Cancel)
            return;
        if (answer == ui::MessageResult::No)
            request.onlyHere.clear();
    }
    const int64_t rows = int64_t(request.onlyHere.size() + request.onlyThere.size() + request.changed.size());
    // The request can be empty, e.g. when only rows found only here were chosen and the answer was
    // No.
    if (rows == 0)
        return;
    here_->postPendingEdit();
    // The undo step is planned with its row count before any write; a false result abandons the
    // copy.
    if (!here_->planUndoStep(QStringLiteral("复制到本库"), rows))
        return;
    {
        // The step's own history notice would compare again midway.
        const QSignalBlocker quiet(here_.data());
        compare::copyRowsHere(*here_->database(), *there_, page->plan(), request,
                              text::toGbk(QStringLiteral("复制到本库")));
    }
    here_->showRowsAgain();
    // Every page is marked stale, and the history notice blocked during the copy is sent now.
    // compareStalePages then compares again at once, because the blocker has ended.
    markStale();
    emit here_->historyChanged();
    compareStalePages();
}

} // namespace torvik::comparewindow
