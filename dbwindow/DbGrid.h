#pragma once

// The editable grid of a database window, over the dataset of a data source:
// column titles from the display labels, a row indicator, resizable columns,
// Tab between cells, Enter moving one column right, confirmation before a row
// is deleted, several whole rows selectable at once, alternating shading.
//
// The grid's current row is always the dataset's current record: the grid
// follows the dataset (navigation, inserts, posts), and a move the user makes
// in the grid first posts the row being left — when that post is refused the
// grid stays where it is, the typed text still in the cell. An untouched new
// row is dropped when the grid loses the focus or the user moves off it.

#include "dbwindow/UserColumnWidths.h"
#include "dbwindow/ViewRowRange.h"

#include <QPointer>
#include <QTableView>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;

namespace torvik::dataset {
class DatasetTableModel;
class TDataSet;
class TDataSource;
} // namespace torvik::dataset

namespace torvik::dbwindow {

class TDbGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDbGrid(QWidget *parent = nullptr);
    ~TDbGrid() override;

    void setDataSource(dataset::TDataSource *source);
    dataset::TDataSource *DataSource() const;
    dataset::DatasetTableModel *datasetModel() const { return model_; }

    // The rows the user selected (Ctrl+click, Shift+click, Shift+arrows,
    // clicks on the row indicator) as bookmarks, in ascending id: the ids stay
    // with their rows while rows are inserted and deleted around them. The
    // current row is not selected by being current. A new row not yet posted
    // has no id and is not among them.
    std::vector<int32_t> SelectedRows() const;
    // The same rows as ranges of view rows, first to last, in order and
    // apart: as the selection keeps them, so that a selection of every row of
    // a large table is one range, counted and walked without a list of ids.
    std::vector<ViewRowRange> SelectedRowRanges() const;
    bool HasSelectedRows() const;
    // The column of the current cell; -1 without one.
    int SelectedIndex() const;

    // Enter: the editor's pending text goes into the field (the row is not
    // posted) and the current column moves one to the right, staying on the
    // last one. A refused text keeps the editor open where it is.
    // editor: the open in-place editor, if any.
    void enterPressed(QWidget *editor = nullptr);
    // Asks before the current row is deleted; deletes it on OK.
    void DeleteCurrentRow();

    // Pastes the clipboard's text from the current cell when no editor is
    // open: one value goes into the cell (the row is posted when left, as
    // typed text is); several lines or values separated by tabs or ";" fill a
    // block from that cell, each row posted in turn, new rows appended past
    // the last one. A refused value stops there, its row still in edit;
    // values past the last column are dropped with a message. Rows another
    // program changed since they were read ask once for all (PasteConflicts).
    void pasteClipboard();

    // Writes the open editor's text into the field of the current record,
    // putting the dataset into its edit state first. Throws when the text is
    // refused (the editor then keeps it).
    void writeEditorText();
    using QTableView::edit;

signals:
    // A mouse click on a cell, with its column.
    void cellClicked(int column);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    dataset::TDataSet *dataSet() const;
    std::optional<QModelIndex> leaveRowFor(const QModelIndex &target);
    void followCurrentRecord(int row);
    void editorOpened(QLineEdit *editor, const QModelIndex &index);
    void limitTypedLength(QLineEdit *editor, const QModelIndex &index);
    void closeEditorAfterPost();
    void measureValues();
    void sizeColumns();
    void rememberUserWidth(int column, int width);
    std::string tableName() const;
    void appendAfterLastRow();
    void focusMoved(QWidget *from, QWidget *to);
    // After a refused text the user goes on typing in the cell: the editor
    // gets the focus back once the error has been shown.
    void refocusEditorLater();

    dataset::DatasetTableModel *model_ = nullptr;
    QPointer<QLineEdit> editor_;
    QPersistentModelIndex editorIndex_;
    bool following_ = false;
    bool indicatorPressed_ = false;
    bool sizingQueued_ = false;
    std::vector<int> valueCharacters_; // per column, from the last open
    // A title divider is being dragged (or double-clicked): a width change
    // now is the user's.
    bool titleDividerHeld_ = false;
    UserColumnWidths userWidths_;
};

} // namespace torvik::dbwindow
