// The database window while another program writes its file: noticing the
// change, showing the file's rows again, and the question when a post would
// overwrite what the other program wrote.

#include "dbwindow/DBCUnitWin.h"

#include "dataset/FileRows.h"
#include "dataset/UiHooks.h"
#include "dbwindow/DbGrid.h"
#include "dbwindow/GamePages.h"
#include "text/Gbk.h"
#include "ui/ErrorReport.h"
#include "ui/ModalUi.h"
#include "ui/ProgressRun.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <algorithm>
#include <unordered_set>

namespace torvik::dbwindow {

namespace {

// Rows off screen are read again at most this often while changes go on: a
// game server writing other tables all the time must not keep a big table
// reading itself.
constexpr int kWholeTableEveryMs = 10000;
constexpr int kLockedRetryMs = 200;

} // namespace

void TFrmDBMain::followFile()
{
    connect(&fileWatch_, &FileWatch::changedElsewhere, this, ui::guarded(this, &TFrmDBMain::checkShownTable));
    shownTableRetry_.setSingleShot(true);
    shownTableRetry_.setInterval(kLockedRetryMs);
    connect(&shownTableRetry_, &QTimer::timeout, this, ui::guarded(this, &TFrmDBMain::checkShownTable));
    wholeTableCheck_.setSingleShot(true);
    connect(&wholeTableCheck_, &QTimer::timeout, this, ui::guarded(this, &TFrmDBMain::checkWholeTable));
    sinceWholeRead_.start();
    // A change seen while an edit was pending is looked at once the edit is
    // posted or cancelled, from the event loop (not inside the post).
    connect(&dataSource_, &dataset::TDataSource::dataEvent, this, [this](dataset::TDataEvent event, int) {
        if (event == dataset::TDataEvent::UpdateState && refreshWaiting_ && !table_.Editing())
            shownTableRetry_.start(0);
        if (event == dataset::TDataEvent::DataSetChange)
            highestRowid_.reset();
        // A row this window posted is no row added elsewhere.
        if (event == dataset::TDataEvent::RowChanged && highestRowid_ && table_.Active() && !table_.Editing())
            highestRowid_ = std::max(*highestRowid_, table_.RowidAt(table_.CurrentRecordIndex()));
    });
    table_.setChecksConflicts(true);
    table_.OnPostConflict = [this](const dataset::TPostConflict &conflict) { answerPostConflict(conflict); };
}

bool TFrmDBMain::event(QEvent *event)
{
    // Turning to the window looks at the file at once.
    if (event->type() == QEvent::WindowActivate)
        fileWatch_.pollSoon();
    return QMdiSubWindow::event(event);
}

std::vector<int> TFrmDBMain::rowsOnScreen() const
{
    std::vector<int> rows;
    const int count = grid_->model() ? grid_->model()->rowCount() : 0;
    if (count == 0)
        return rows;
    const int first = std::max(grid_->rowAt(0), 0);
    int last = grid_->rowAt(grid_->viewport()->height() - 1);
    if (last < 0)
        last = count - 1;
    for (int row = first; row <= last && row < table_.RowsInMemory(); ++row)
        rows.push_back(row);
    return rows;
}

std::optional<int64_t> TFrmDBMain::highestRowidRead() const
{
    if (view_.narrowed() || table_.StillReading())
        return std::nullopt;
    int64_t highest = 0;
    for (int row = 0; row < table_.RowsInMemory(); ++row)
        highest = std::max(highest, table_.RowidAt(row));
    return highest;
}

void TFrmDBMain::checkShownTable()
{
    refreshWaiting_ = false;
    if (!table_.Active() || !database_.Connected())
        return;
    if (table_.Editing()) {
        refreshWaiting_ = true;
        return;
    }
    if (database_.InUse() || ui::ProgressRun::anyRunning()) {
        shownTableRetry_.start();
        return;
    }
    if (!highestRowid_)
        highestRowid_ = highestRowidRead();
    const std::optional<int64_t> highestBefore = highestRowid_;
    const std::optional<int> changed = dataset::RowsChangedOnFile(table_, rowsOnScreen());
    const std::optional<int> added =
        highestBefore ? dataset::NewRowsOnFile(database_, table_.TableName(), *highestBefore) : std::optional<int>(0);
    if (!changed || !added) {
        shownTableRetry_.start(); // the file is locked: again in a moment
        return;
    }
    if (!highestBefore)
        highestRowid_ = dataset::HighestRowidOnFile(database_, table_.TableName());
    if (*changed + *added > 0) {
        showFileRowsAgain(*changed + *added);
        return;
    }
    // Nothing on screen changed; the rows off it may have.
    if (!wholeTableCheck_.isActive())
        wholeTableCheck_.start(std::max<qint64>(0, kWholeTableEveryMs - sinceWholeRead_.elapsed()));
}

void TFrmDBMain::checkWholeTable()
{
    if (!table_.Active() || !database_.Connected())
        return;
    if (table_.Editing() || database_.InUse() || ui::ProgressRun::anyRunning()) {
        // After the edit; the rows on screen are compared first again.
        refreshWaiting_ = table_.Editing();
        if (!refreshWaiting_)
            wholeTableCheck_.start(kLockedRetryMs);
        return;
    }
    // Not while another program holds the file: the read would wait for it.
    if (!database_.DataVersionNow()) {
        wholeTableCheck_.start(kLockedRetryMs);
        return;
    }
    showFileRowsAgain(std::nullopt);
}

void TFrmDBMain::showFileRowsAgain(std::optional<int> rows)
{
    wholeTableCheck_.stop();
    reopenKeepingView();
    sinceWholeRead_.restart();
    const QString table = QString::fromUtf16(gamePages()[size_t(currentPage())].caption);
    fileNote_ = rows ? QStringLiteral("另一个程序修改了%1表的 %2 行，已重新显示").arg(table).arg(*rows)
                     : QStringLiteral("另一个程序修改了文件，已重新读取%1表").arg(table);
    emit fileNote(fileNote_);
}

void TFrmDBMain::reopenKeepingView()
{
    const int column = grid_->SelectedIndex();
    std::unordered_set<int64_t> selected;
    if (QItemSelectionModel *selection = grid_->selectionModel())
        for (const QModelIndex &index : selection->selectedRows())
            selected.insert(table_.RowidAt(index.row()));
    const int top = grid_->verticalScrollBar()->value();
    const int left = grid_->horizontalScrollBar()->value();

    reopenView(true);

    if (!selected.empty() && grid_->selectionModel()) {
        QItemSelection rows;
        for (int row = 0; row < table_.RowsInMemory(); ++row)
            if (selected.count(table_.RowidAt(row)))
                rows.select(grid_->model()->index(row, 0), grid_->model()->index(row, 0));
        grid_->selectionModel()->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (column >= 0 && table_.RecordCount() > 0)
        grid_->selectionModel()->setCurrentIndex(grid_->model()->index(table_.ActiveViewRow(), column),
                                                 QItemSelectionModel::NoUpdate);
    grid_->verticalScrollBar()->setValue(top);
    grid_->horizontalScrollBar()->setValue(left);
}

void TFrmDBMain::answerPostConflict(const dataset::TPostConflict &conflict)
{
    // The edit may have gone another way since the post was refused.
    const dataset::TPostConflict *pending = table_.PendingConflict();
    if (!pending || pending->rowid != conflict.rowid)
        return;
    const QString question = text::fromGbk(dataset::ConflictText(conflict)) +
                             QStringLiteral("\n\n是：写入您输入的值\n否：保留另一个程序的值\n取消：返回修改");
    const ui::MessageResult answer = ui::modalUi().message(
        {this, QStringLiteral("数据已被修改"), question, ui::MessageIcon::Question, ui::MessageButtons::YesNoCancel});
    if (answer != ui::MessageResult::Yes && answer != ui::MessageResult::No) {
        // Back to the first field in question, the typed value still there.
        const int row = table_.ActiveViewRow();
        grid_->selectionModel()->setCurrentIndex(grid_->model()->index(row, conflict.fields.front().field),
                                                 QItemSelectionModel::NoUpdate);
        grid_->setFocus();
        return;
    }
    try {
        table_.AnswerConflict(answer == ui::MessageResult::Yes);
        // Checked again: the other program may have written once more.
        table_.Post();
    } catch (...) {
        dataset::reportErrorLater(std::current_exception());
    }
}

} // namespace torvik::dbwindow
