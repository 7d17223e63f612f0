#include "dbwindow/DbGrid.h"

#include "dataset/DatasetTableModel.h"
#include "dataset/SqliteTable.h"
#include "dataset/UiHooks.h"
#include "dbwindow/ColumnTitles.h"
#include "dbwindow/ColumnWidths.h"
#include "dbwindow/GridDelegate.h"
#include "dbwindow/GridSelectionModel.h"
#include "dbwindow/PasteConflicts.h"
#include "dbwindow/RowDeleteQuestion.h"
#include "dbwindow/RowIndicator.h"
#include "dbwindow/TypedLengthLimit.h"
#include "text/Gbk.h"
#include "ui/ErrorReport.h"
#include "ui/ModalUi.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <cassert>

namespace torvik::dbwindow {

using dataset::TDataSetState;

namespace {

bool editing(const dataset::TDataSet &ds)
{
    return ds.Editing();
}

// Grid actions run from inside Qt's event handling: a failure is shown once
// the event is done, and the grid stays as the failure left it.
using dataset::reportingLater;

} // namespace

TDbGrid::TDbGrid(QWidget *parent) : QTableView(parent)
{
    // Room under the titles for the widgets of the columns (the filters).
    setHorizontalHeader(new ColumnTitles(this));
    setVerticalHeader(new RowIndicator(
        [this](int row) {
            const dataset::TDataSet *ds = dataSet();
            if (!ds || !ds->Active() || row != ds->ActiveViewRow())
                return RowMark::None;
            switch (ds->State()) {
            case TDataSetState::dsInsert: return RowMark::Inserting;
            case TDataSetState::dsEdit: return RowMark::Editing;
            default: return RowMark::Current;
            }
        },
        this));
    verticalHeader()->viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { rememberUserWidth(column, width); });
    setItemDelegate(new GridDelegate({[this](QWidget *editor) { enterPressed(editor); },
                                      [this] { return reportingLater([this] { writeEditorText(); }); },
                                      [this](QLineEdit *editor, const QModelIndex &index) { editorOpened(editor, index); }},
                                     this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setAlternatingRowColors(true);
    setShowGrid(true);
    setWordWrap(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setMinimumSectionSize(kMinimumColumnWidth);

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { emit cellClicked(index.column()); });
    connect(qApp, &QApplication::focusChanged, this, ui::guarded(this, &TDbGrid::focusMoved));
}

TDbGrid::~TDbGrid()
{
    disconnect(qApp, nullptr, this, nullptr);
}

void TDbGrid::setDataSource(dataset::TDataSource *source)
{
    auto *model = new dataset::DatasetTableModel(source, this);
    QItemSelectionModel *defaultSelection = nullptr;
    setModel(model);
    defaultSelection = selectionModel();
    setSelectionModel(new GridSelectionModel(
        model, [this](const QModelIndex &target) { return leaveRowFor(target); }, model));
    delete defaultSelection;
    // The view would submit the model whenever its current row changes, also
    // when it only follows the dataset onto a new row; the grid posts the row
    // being left itself, before it moves (leaveRowFor).
    // Qt makes that connection by signature, so it is undone the same way.
    disconnect(selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), model, SLOT(submit()));
    delete model_;
    model_ = model;
    connect(model_, &dataset::DatasetTableModel::currentRecordChanged, this, &TDbGrid::followCurrentRecord);
    connect(model_, &dataset::DatasetTableModel::editStateChanged, this, &TDbGrid::closeEditorAfterPost);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        measureValues();
        sizeColumns();
        if (const dataset::TDataSet *ds = dataSet(); ds && ds->Active())
            followCurrentRecord(ds->ActiveViewRow());
    });
    // A label change comes once per field; the columns are sized once, after
    // the last of them.
    connect(model_, &QAbstractItemModel::headerDataChanged, this, [this] {
        if (!sizingQueued_) {
            sizingQueued_ = true;
            QMetaObject::invokeMethod(this, [this] { sizingQueued_ = false; sizeColumns(); }, Qt::QueuedConnection);
        }
    });
    if (source) {
        connect(source, &dataset::TDataSource::dataEvent, verticalHeader()->viewport(),
                [this] { verticalHeader()->viewport()->update(); });
        // The widest number may be in the rows read after the open.
        connect(source, &dataset::TDataSource::dataEvent, this, [this](dataset::TDataEvent event, int) {
            if (event == dataset::TDataEvent::AllRowsRead) {
                measureValues();
                sizeColumns();
            }
        });
        source->addRecordWriter(this, [this] { writeEditorText(); });
    }
}

dataset::TDataSource *TDbGrid::DataSource() const
{
    return model_ ? model_->Source() : nullptr;
}

dataset::TDataSet *TDbGrid::dataSet() const
{
    return model_ ? model_->DataSet() : nullptr;
}

std::vector<int32_t> TDbGrid::SelectedRows() const
{
    std::vector<int32_t> ids;
    const dataset::TDataSet *ds = dataSet();
    if (!ds)
        return ids;
    for (const ViewRowRange &range : SelectedRowRanges()) {
        for (int row = range.first; row <= range.last; ++row)
            if (const dataset::TBookmark id = ds->ViewRowBookmark(row))
                ids.push_back(*id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<ViewRowRange> TDbGrid::SelectedRowRanges() const
{
    std::vector<ViewRowRange> ranges;
    if (!selectionModel() || !model_)
        return ranges;
    // Rows are selected whole (SelectRows), so each range spans every column.
    for (const QItemSelectionRange &range : selectionModel()->selection())
        if (range.isValid())
            ranges.push_back({range.top(), range.bottom()});
    std::sort(ranges.begin(), ranges.end(), [](const ViewRowRange &a, const ViewRowRange &b) { return a.first < b.first; });
    std::vector<ViewRowRange> merged;
    for (const ViewRowRange &range : ranges) {
        if (!merged.empty() && range.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, range.last);
        else
            merged.push_back(range);
    }
    return merged;
}

bool TDbGrid::HasSelectedRows() const
{
    return selectionModel() && selectionModel()->hasSelection();
}

int TDbGrid::SelectedIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

// The width of each column from its title and its values. The values are
// looked at when the rows change as a whole (an open); a title change only
// re-lays out the header.
void TDbGrid::measureValues()
{
    valueCharacters_.clear();
    const dataset::TDataSet *ds = dataSet();
    if (!ds || !ds->Active())
        return;
    for (int c = 0; c < ds->FieldCount(); ++c)
        valueCharacters_.push_back(valueCharacters(*ds, *ds->Fields()[c]));
}

void TDbGrid::sizeColumns()
{
    const dataset::TDataSet *ds = dataSet();
    if (!ds || !model_)
        return;
    QHeaderView *header = horizontalHeader();
    const QFontMetrics metrics = fontMetrics();
    const int columns = std::min({model_->columnCount(), ds->FieldCount(), int(valueCharacters_.size())});
    for (int c = 0; c < columns; ++c) {
        const dataset::TField &field = *ds->Fields()[c];
        const int title = header->fontMetrics().horizontalAdvance(text::fromGbk(field.DisplayName())) + 16;
        const int width = userWidths_.of(tableName(), field.FieldName())
                              .value_or(gridColumnWidth(metrics, title, valueCharacters_[size_t(c)]));
        if (header->sectionSize(c) != width)
            header->resizeSection(c, width);
    }
}

std::string TDbGrid::tableName() const
{
    const auto *table = dynamic_cast<const dataset::TSqliteTable *>(dataSet());
    return table ? table->TableName() : std::string();
}

void TDbGrid::rememberUserWidth(int column, int width)
{
    const dataset::TDataSet *ds = dataSet();
    if (!titleDividerHeld_ || !ds || !ds->Active() || column >= ds->FieldCount())
        return;
    userWidths_.remember(tableName(), ds->Fields()[column]->FieldName(), width);
}

// Before the current cell goes to another row: the row being left is posted
// (an untouched new row is dropped) and the dataset moves to the target. A
// refused post keeps the grid where it is.
std::optional<QModelIndex> TDbGrid::leaveRowFor(const QModelIndex &target)
{
    dataset::TDataSet *ds = dataSet();
    if (following_ || !model_ || !ds || !ds->Active())
        return target;
    if (target.row() == ds->ActiveViewRow()) {
        // Another cell of the same row: the typed text goes into its field
        // first, or the editor keeps it and the cell stays.
        if (!reportingLater([this] { writeEditorText(); })) {
            refocusEditorLater();
            return std::nullopt;
        }
        return target;
    }
    const int reached = model_->moveToRow(target.row());
    if (reached < 0) {
        refocusEditorLater();
        return std::nullopt;
    }
    return model_->index(reached, target.column());
}

// The view takes the focus from the editor before it tries a move (a key the
// editor passed on), and a modal error box gives it back to whatever had it
// when the box opened: without this the keys after the error would reach the
// grid, not the cell holding the refused text. Queued after the error report,
// it runs while the box is up and makes the editor its window's focus widget,
// which is what the box's closing gives the focus to.
void TDbGrid::refocusEditorLater()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (editor_ && editor_->isVisible())
                editor_->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void TDbGrid::followCurrentRecord(int row)
{
    if (!model_ || row < 0 || row >= model_->rowCount() || currentIndex().row() == row)
        return;
    const int column = std::clamp(SelectedIndex(), 0, model_->columnCount() - 1);
    following_ = true;
    // Following the dataset is not a selection by the user.
    selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::NoUpdate);
    following_ = false;
    scrollTo(currentIndex());
}

void TDbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row())
        viewport()->update(); // the tint of the current row moves with it
    verticalHeader()->viewport()->update();
}

QItemSelectionModel::SelectionFlags TDbGrid::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // Only the grid's multi-row gestures select: Ctrl or Shift with a click or
    // a key, and clicks on the row indicator. A plain click or arrow key moves
    // the current row and clears the selection; a move made by the program
    // leaves it alone.
    if (indicatorPressed_)
        return QTableView::selectionCommand(index, event);
    if (!event)
        return QItemSelectionModel::NoUpdate;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        modifiers = static_cast<const QInputEvent *>(event)->modifiers();
        break;
    default: return QItemSelectionModel::NoUpdate;
    }
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier))
        return QTableView::selectionCommand(index, event);
    if (event->type() == QEvent::MouseButtonRelease)
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::Clear;
}

void TDbGrid::mousePressEvent(QMouseEvent *event)
{
    // The right button opens the popup menu over the row under the mouse: on
    // a selected row the selection stays as it is, on any other row that row
    // becomes the current and the only selected one, so the menu's commands
    // act on what the user pointed at. A row that cannot be left (a refused
    // edit) keeps the grid where it is, and nothing is selected.
    if (event->button() == Qt::RightButton) {
        event->accept();
        const QModelIndex under = indexAt(event->position().toPoint());
        if (!under.isValid() || selectionModel()->isRowSelected(under.row()))
            return;
        selectionModel()->setCurrentIndex(under, QItemSelectionModel::NoUpdate);
        const QModelIndex reached = currentIndex();
        if (!reached.isValid() || reached.row() != under.row())
            return;
        selectionModel()->select(reached, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    QTableView::mousePressEvent(event);
}

bool TDbGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Whether a mouse button is held on a header: pressed until released.
    auto trackHeld = [event](bool &held) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            held = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            held = false;
        return false;
    };
    if (watched == verticalHeader()->viewport())
        return trackHeld(indicatorPressed_);
    if (watched == horizontalHeader()->viewport())
        return trackHeld(titleDividerHeld_);
    return QTableView::eventFilter(watched, event);
}

bool TDbGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The editor opens only on the dataset's current record: a double click
    // on a row the grid could not move to must not edit that row.
    const dataset::TDataSet *ds = dataSet();
    if (index.isValid() && (!ds || !ds->Active() || index.row() != ds->ActiveViewRow()))
        return false;
    return QTableView::edit(index, trigger, event);
}

void TDbGrid::editorOpened(QLineEdit *editor, const QModelIndex &index)
{
    editor_ = editor;
    editorIndex_ = index;
    limitTypedLength(editor, index);
    // The first key the user types puts the record into its edit state, as
    // the row indicator then shows; the text itself goes in when the row is
    // posted or Enter is pressed.
    connect(editor, &QLineEdit::textEdited, this, [this] {
        dataset::TDataSet *ds = dataSet();
        if (ds && ds->State() == TDataSetState::dsBrowse)
            reportingLater([ds] { ds->Edit(); });
    });
}

void TDbGrid::limitTypedLength(QLineEdit *editor, const QModelIndex &index)
{
    const dataset::TDataSet *ds = dataSet();
    if (!ds || index.column() >= ds->FieldCount())
        return;
    const dataset::TField &field = *ds->Fields()[index.column()];
    if (dataset::storageOf(field.DataType()) != dataset::TStorage::Text || field.Size() <= 0)
        return;
    // A value the file holds longer than the declared size can still be
    // edited without losing its end.
    const int current = int(field.TextIn(ds->ViewRecord(index.row())).size());
    new TypedLengthLimit(editor, std::max(field.Size(), current));
}

void TDbGrid::writeEditorText()
{
    if (!editor_ || !editor_->isModified() || !editorIndex_.isValid())
        return;
    // The editor only ever opens on the current row, which is the dataset's
    // current record (edit() sees to it).
    assert(!dataSet() || editorIndex_.row() == dataSet()->ActiveViewRow());
    if (model_->writeCell(editorIndex_, editor_->text()))
        editor_->setModified(false);
}

// A post or cancel from anywhere (the navigator, a leave, Esc) ends the edit:
// the editor shows nothing the record does not hold.
void TDbGrid::closeEditorAfterPost()
{
    const dataset::TDataSet *ds = dataSet();
    if (editor_ && (!ds || !editing(*ds)))
        closeEditor(editor_, QAbstractItemDelegate::NoHint);
}

void TDbGrid::enterPressed(QWidget *editor)
{
    if (editor) {
        if (!reportingLater([this] { writeEditorText(); })) {
            refocusEditorLater();
            return; // the editor keeps the refused text
        }
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    const QModelIndex current = currentIndex();
    if (!model_ || !current.isValid())
        return;
    const int next = std::min(current.column() + 1, model_->columnCount() - 1);
    if (next != current.column())
        setCurrentIndex(model_->index(current.row(), next));
}

void TDbGrid::DeleteCurrentRow()
{
    dataset::TDataSet *ds = dataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    if (confirmRowDelete(window()))
        ds->Delete();
}

// Down on the last row adds a row after it, once the last row is posted; an
// untouched new row stays the only one.
void TDbGrid::appendAfterLastRow()
{
    dataset::TDataSet *ds = dataSet();
    if (ds->InsertingUntouched())
        return;
    ds->CheckBrowseMode();
    ds->Append();
}

namespace {

// The clipboard's text as lines of values: a spreadsheet separates them by
// tabs, the copy command of the popup menu by ";". A line break at the end
// ends the last line, it adds no empty one.
QList<QStringList> pastedBlock(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    QList<QStringList> rows;
    for (const QString &line : text.split(QLatin1Char('\n')))
        rows.append(line.split(line.contains(QLatin1Char('\t')) ? QLatin1Char('\t') : QLatin1Char(';')));
    return rows;
}

} // namespace

bool TDbGrid::event(QEvent *event)
{
    // Ctrl+V on a cell is the grid's own paste, before any shortcut of the
    // frame's takes it.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void TDbGrid::pasteClipboard()
{
    dataset::TDataSet *ds = dataSet();
    const QModelIndex start = currentIndex();
    if (!ds || !ds->Active() || !model_ || (editor_ && editor_->isVisible()))
        return;
    const QList<QStringList> block = pastedBlock(QGuiApplication::clipboard()->text());
    const int firstColumn = start.isValid() ? start.column() : 0;
    int row = start.isValid() ? start.row() : 0;
    int dropped = 0;
    const bool oneCell = block.size() == 1 && block.front().size() == 1;
    PasteConflicts conflicts(window());
    for (qsizetype line = 0; line < block.size(); ++line, ++row) {
        if (line > 0 || ds->IsEmpty()) {
            if (row >= model_->rowCount()) {
                ds->CheckBrowseMode();
                ds->Append();
            } else if (model_->moveToRow(row) < 0) {
                return; // the row before could not be posted; its error is shown
            }
        }
        const int at = ds->ActiveViewRow();
        const QStringList &values = block[line];
        for (qsizetype i = 0; i < values.size(); ++i) {
            const int column = firstColumn + int(i);
            if (column >= model_->columnCount()) {
                ++dropped;
                continue;
            }
            model_->writeCell(model_->index(at, column), values[i]); // a refusal stops the paste here
        }
        if (!oneCell && !conflicts.postRow(*ds))
            return; // the user stopped on a row another program changed
    }
    if (dropped > 0)
        ui::modalUi().message({window(), QStringLiteral("粘贴"),
                               QStringLiteral("%1 个值超出最后一列，没有粘贴。").arg(dropped),
                               ui::MessageIcon::Information, ui::MessageButtons::Ok});
}

void TDbGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        // From the event loop: the paste may ask questions, which a key
        // event of the view must not.
        QMetaObject::invokeMethod(this, ui::guarded([this] { pasteClipboard(); }), Qt::QueuedConnection);
        return;
    }
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        enterPressed();
        event->accept();
        return;
    }
    dataset::TDataSet *ds = dataSet();
    const bool active = ds && ds->Active();
    if (key == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        ui::guarded([this] { DeleteCurrentRow(); })();
        event->accept();
        return;
    }
    if (key == Qt::Key_Insert && modifiers == Qt::NoModifier && active) {
        reportingLater([ds] { ds->Insert(); });
        event->accept();
        return;
    }
    if (key == Qt::Key_Down && modifiers == Qt::NoModifier && active &&
        (ds->IsEmpty() || currentIndex().row() == model_->rowCount() - 1)) {
        reportingLater([this] { appendAfterLastRow(); });
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && active && editing(*ds)) {
        ui::guarded([ds] { ds->Cancel(); })();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDbGrid::focusMoved(QWidget *from, QWidget *to)
{
    const auto inGrid = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
    // Only a move to another control of the same window leaves the grid; a
    // dialog or another application taking the focus does not.
    if (!inGrid(from) || inGrid(to) || !to || to->window() != window())
        return;
    if (dataset::TDataSet *ds = dataSet(); ds && ds->InsertingUntouched())
        ds->Cancel();
}

} // namespace torvik::dbwindow
