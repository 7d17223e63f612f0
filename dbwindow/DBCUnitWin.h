#pragma once

// A database window: one open database file in a child window of the main
// frame. It owns its connection and one table dataset; five pages choose the
// game table that the grid shows.
//
// Its widgets are private. What the rest of the program (and its tests) use
// is the small API below, named by what it is for; tools find the widgets by
// their object names ("RzEdit1", "pm1", "N4" ...), which never change.

#include "dataset/DataSource.h"
#include "dataset/SqliteComponents.h"
#include "dataset/SqliteDB.h"
#include "dataset/SqliteTable.h"
#include "dbwindow/BalancingControls.h"
#include "dbwindow/FileWatch.h"
#include "dbwindow/GamePages.h"
#include "dbwindow/TableView.h"
#include "dbwindow/ViewRowRange.h"
#include "query/BulkChange.h"
#include "query/SqlValue.h"
#include "ui/ModalUi.h"

#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTabWidget;

namespace torvik::dataset {
struct TStepSummary;
}

namespace torvik::dbwindow {

class ColumnFilterRow;
class TDbGrid;
class TDbNavigator;

class TFrmDBMain : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TFrmDBMain(QWidget *parent = nullptr);
    ~TFrmDBMain() override;

    // Opens the file: connects, asks for the password while the file needs
    // one (Cancel closes the window), registers "Pos" and shows StdItems.
    void openDatabase(const QString &path);

    // What the window shows and edits.
    dataset::TSqliteDB *database() { return &database_; }
    const dataset::TSqliteDB *database() const { return &database_; }
    dataset::TSqliteTable *table() { return &table_; } // the table of the current page
    const dataset::TSqliteTable *table() const { return &table_; }
    dataset::TDataSource *dataSource() { return &dataSource_; }
    const dataset::TDataSource *dataSource() const { return &dataSource_; }
    TDbGrid *grid() const { return grid_.get(); }
    TDbNavigator *navigator() const { return navigator_.get(); }
    // The current game page (0 items ... 4 pets).
    int currentPage() const;

    // Whether the open file is enciphered under a password: set by the open
    // and by the encryption commands, for what they tell the user.
    bool isEnciphered() const { return enciphered_; }
    void setEnciphered(bool enciphered) { enciphered_ = enciphered; }

    // Where the export asks for its file.
    ui::FileRequest &saveRequest() { return saveRequest_; }

    // Settles the edit pending in the grid as leaving the row would: what is
    // still in the cell editor goes into its field (the grid is one of the
    // data source's record writers), a modified record is posted and an
    // untouched one dropped. Throws when the post is refused.
    void postPendingEdit();

    // The commands behind the window's controls; each throws what it cannot
    // do (the controls report it). page: a game page index.
    void pageChanged();
    // The page's field-name box was clicked: field names or labels as titles.
    void toggleFieldNames(int page);
    // Shows the page's column labels as the grid's titles.
    void showColumnLabels(int page);
    // Filters the items by the category at index of the list (0: all).
    void filterByCategory(int index);
    // Filters the page's table by the name typed on the page; an empty name
    // shows every row again.
    void searchByName(int page);
    // key: the key pressed in the page's name field; Enter searches.
    void nameKeyPressed(int page, int key);
    // A click on a column's title: sorted by it ascending, descending, then
    // in the file's order again.
    void sortByColumn(int column);
    // The texts of the column filter fields as the table's filter; a text a
    // column cannot compare with is marked at its field (and, entered, told
    // in a box) and the rows stay as they were.
    void applyColumnFilters(bool entered);
    // Every row again: the page's name search and category and every column
    // filter are cleared with their controls; the sort and the current row
    // stay. The navigator's refresh and 清除所有筛选和查找 (Ctrl+Shift+L).
    void showAllRows();
    // Whether a search, a category or a column filter hides rows, and
    // whether a sort orders them.
    bool rowsNarrowed() const { return view_.narrowed(); }
    bool rowsSorted() const { return view_.sorted(); }

    // The row menu: enables and shows its entries for the table and the
    // selection, then the entries' commands.
    void prepareRowMenu();
    void copySelectedRows();
    void deleteSelectedRows();
    void clearTable();
    void renumberItems();
    // Sets one column of the selected rows (all shown rows when none is
    // selected) to a value or an expression the user types in a dialog.
    void bulkChange();

    // Undo and redo of what this window wrote to its file, one step at a
    // time: the edit pending in the grid is posted first, the grid shows the
    // file's rows afterwards. A step refused (a field it wrote, or a row it
    // inserted or deleted, was changed since) throws the history's message,
    // naming the row by its key, and changes nothing.
    bool canUndo() const;
    bool canRedo() const;
    // The step an undo or redo would replay, as "批量修改 Price（25 行）";
    // empty when there is none.
    QString undoDescription() const;
    QString redoDescription() const;
    // Answer the step replayed, named as above; empty when there was none.
    QString undo();
    QString redo();
    // What the history gave up since the last call (steps dropped past its
    // bounds, a step too large to keep), for the status bar; empty when
    // nothing. Answers once.
    QString takeHistoryNotice();
    // Before a command writes `rows` rows of the table as one undo step
    // that begins with stepLabel: names the step (description; by default
    // the label and the changed column) and, when the history could not
    // keep its rows, asks whether to write without undo. changedColumn: the
    // one column an update changes; none: rows inserted or deleted whole.
    // False: declined, write nothing.
    bool planUndoStep(const QString &stepLabel, int64_t rows, const std::string &changedColumn = {},
                      const QString &description = {});
    // The file's rows again after a write (bulk change, undo, redo, delete,
    // clear, the comparison's copy), as the window's view shows them, on the
    // same row while it is still there.
    void showRowsAgain();

    // What the window last told of another program's change to its table
    // (empty until then).
    const QString &lastFileNote() const { return fileNote_; }
    // Whether the window follows its file (from the open on).
    bool followsFile() const { return fileWatch_.watching(); }

signals:
    // What can be undone or redone changed.
    void historyChanged();
    // Another program changed the shown table and the window shows the
    // file's rows again: the note for the status bar.
    void fileNote(const QString &note);

public:
    // The balancing aids: the power test's inputs show the current skill
    // (on the skills page), the test runs, the slider recolours the monster.
    void showCurrentSkill();
    void runPowerTest();
    void nameColourChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Before the window closes: a row left with changes is posted, as leaving
    // the row would; when that fails the error is shown and the window stays.
    bool mayClose();

    void buildPages();
    QWidget *buildPageAid(PageAid aid, QWidget *page);
    void buildGridArea();
    void buildRowMenu();
    void fillCategoryList();

    void connectHandlers();
    void connectSearchHandlers();
    void connectRowCommands();
    void connectBalancingAids();
    // The filter row under the grid's titles, and the titles' clicks.
    void buildColumnFilters();
    // The command that shows every row again, in the row menu, beside the
    // search controls and behind the navigator's refresh.
    void buildViewCommands();

    void tableOpened();
    // The skill power test's inputs and the name-colour slider follow the
    // current row of their page; nothing is written.
    void followCurrentRow();
    void previewNameColour(int v);
    // The row count beside the navigator. opened: the rows were read anew,
    // so the table's own count is taken again.
    void showRowCount(bool opened);
    // The page's category or name search, with the column filters and the sort.
    void applyFilter(query::SqlCondition filter);
    // The one way the window reads its rows again: the table opens with the
    // window's view, after posting the row being edited.
    // keepRow: the current row stays current while it is still shown (a
    // sort, a write), or the row at its place; otherwise the first row is (a
    // search).
    void reopenView(bool keepRow);
    // The page's name field empty and its category list on "无".
    void clearSearchControls(int page);
    // The view goes with the page's table.
    void resetColumnView();
    // The filter row follows the fields, the title arrow the sort.
    void showColumnView();
    query::ColumnInfo columnInfo(int column) const;
    QString replayHistory(dataset::TStepSummary (dataset::TWriteHistory::*step)() const,
                          void (dataset::TWriteHistory::*replay)());
    // Keeps what the window writes for undo, from the connection's open on.
    void keepWriteHistory();
    // The bulk change's rows: the selected view rows, or every row shown;
    // none when the user stopped the gathering.
    std::optional<query::BulkRows> bulkChangeRows(const std::vector<ViewRowRange> &selected, bool allShown);
    std::vector<int64_t> firstRowids(const std::vector<ViewRowRange> &ranges, int count) const;
    // Where the bulk change's write begins and ends, as one step of the
    // history, with progress and a note of what it did.
    void writeBulkChange(const query::BulkChange &change, const query::BulkRows &rows, int64_t rowCount);

    // Following the file while another program writes it: a change the
    // watch noticed is looked for in the shown table (the rows on screen at
    // once, the rest at most every ten seconds), and the file's rows shown
    // again when no edit is pending (once it is posted or cancelled).
    void followFile();
    void checkShownTable();
    void checkWholeTable();
    // rows: how many rows another program changed, where known.
    void showFileRowsAgain(std::optional<int> rows);
    // The table's rows again, its view kept: sort, filters, search, current
    // row and selection by rowid, scroll position.
    void reopenKeepingView();
    // The view rows the grid shows now.
    std::vector<int> rowsOnScreen() const;
    // The highest rowid among the rows read, by which rows added elsewhere
    // show: known when every row of the table is in memory; otherwise the
    // file's highest at the first look.
    std::optional<int64_t> highestRowidRead() const;
    // The question about a post another program's change stopped, and the
    // answer carried out.
    void answerPostConflict(const dataset::TPostConflict &conflict);

    // The parts of the window that hold data, in the order each needs the
    // one before: C++ destroys them backwards, so the views go before the
    // data source, the data source before the table, the table before its
    // connection. All are children of the window, found by object name.
    dataset::TSqliteInlineSQL startupSql_{this};
    dataset::TSqliteDB database_{this};
    dataset::TSqliteTable table_{this};
    dataset::TDataSource dataSource_{this};

    QTabWidget *pages_ = nullptr;
    std::array<FilterGroup, kGamePageCount> filters_{}; // the filter group heading each page
    NameColourControls nameColour_;                 // monsters
    PowerTestControls powerTest_;                   // skills
    QGroupBox *adjustmentGroup_ = nullptr;          // inner demons

    std::unique_ptr<TDbGrid> grid_;
    std::unique_ptr<TDbNavigator> navigator_;
    QLabel *rowCountLabel_ = nullptr; // "共 25 行", after a search "2 / 25 行"
    ColumnFilterRow *columnFilters_ = nullptr; // under the grid's titles, owned by them
    TableView view_;

    QMenu *rowMenu_ = nullptr;
    QAction *copyRowsAction_ = nullptr;
    QAction *deleteRowsAction_ = nullptr;
    QAction *clearTableAction_ = nullptr;
    QAction *renumberAction_ = nullptr;
    QAction *bulkChangeAction_ = nullptr;
    QAction *clearFiltersAction_ = nullptr;

    ui::FileRequest saveRequest_;
    bool enciphered_ = false;
    // The generator the balancing aids draw from; seeded when the window is created.
    std::mt19937 random_;

    FileWatch fileWatch_{database_, this};
    QTimer shownTableRetry_;      // the file was locked when the rows were compared
    QTimer wholeTableCheck_;      // the rows off screen, at most every ten seconds
    QElapsedTimer sinceWholeRead_;
    bool refreshWaiting_ = false; // a change seen while an edit was pending
    std::optional<int64_t> highestRowid_;
    QString fileNote_;
};

} // namespace torvik::dbwindow
