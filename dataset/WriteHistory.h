#pragma once

// TWriteHistory: undo and redo of what one connection wrote to its file.
//
// The engine's pre-update hook reports every row the connection inserts,
// deletes or updates, with the row before and after. While the caller holds
// a step open (one posted row, one delete of selected rows, a clear, a
// renumbering, an import, a bulk change) those rows are kept in the step's
// log (HistoryLog.h): inserted and deleted rows whole, updated rows only by
// the fields that changed, rows the write left as they were not at all.
// Writes outside a step (the codec's own, a re-key) are not kept.
//
// Undoing a step puts back, row for row, what the step wrote (same rowids,
// storage classes and bytes), in one savepoint; redoing it writes the step's
// values again the same way. Another program (a game server) may write the
// same file meanwhile: a field of a row it changed is left alone unless the
// step wrote that field too, which refuses the whole step with a message
// naming the row and the field, and nothing changes. A row the step inserted
// goes only while it is still as inserted; a deleted row comes back only
// while its rowid is free.
//
// The history is bounded by a number of steps and by the bytes of its logs;
// the oldest steps are dropped first. A step that alone would pass the bound
// is not kept (the steps before it are: what they wrote is checked field by
// field when they are undone, like another program's writes); a command can
// estimate that before it writes and let the user choose (planNextStep).
//
// A step's work should be one transaction: when it fails and is rolled back,
// the caller discards the step (TWriteStep does so), because the engine does
// not report the rows a rollback puts back.
//
// Owned by its TSqliteDB (TSqliteDB::setKeepWriteHistory), which attaches it
// to each connection it opens and clears it when the connection closes or
// the file is re-keyed.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dataset/HistoryLog.h"

struct sqlite3;

namespace torvik::dataset {

class TSqliteDB;

// A kept step as the menus name it: the command's description (GBK) and the
// rows it changed.
struct TStepSummary {
    std::string label;
    size_t rows = 0;
};

// What the history gave up since it was last asked.
struct THistoryNotice {
    size_t droppedSteps = 0;  // the oldest steps, past the bounds
    std::string unkeptStep;   // a step too large to keep: its label
    bool any() const { return droppedSteps > 0 || !unkeptStep.empty(); }
};

// Told by a command before its step begins.
struct TStepPlan {
    std::string stepLabel;   // the label the command's step begins with
    std::string description; // the step's name in the menus; empty: the label
    bool keep = true;        // false: the step is written but not kept
};

// How the messages of a refused undo name a row and a field (GBK).
struct TRowNaming {
    // The column whose value names a table's rows for the user (such as
    // Idx); empty: the rowid names them.
    std::function<std::string(const std::string &table)> keyColumn;
    // A column (its index and name) as the user sees it; unset: its name.
    std::function<std::string(const std::string &table, int column, const std::string &name)> fieldName;
};

class TWriteHistory {
public:
    static constexpr size_t kDefaultMaxSteps = 100;
    static constexpr size_t kDefaultMaxBytes = size_t(256) << 20;

    explicit TWriteHistory(TSqliteDB &db);
    ~TWriteHistory();
    TWriteHistory(const TWriteHistory &) = delete;
    TWriteHistory &operator=(const TWriteHistory &) = delete;

    // Steps: the label (GBK) names the step for the caller's menu texts. A
    // step that wrote nothing is not kept.
    //
    // A step begun while one is open joins it (the table's own post inside a
    // window command): its label is dropped, ending it keeps its rows in the
    // open step, and discarding it takes back only the rows it recorded, so
    // a statement that failed and was rolled back leaves no trace while the
    // outer step keeps what was committed before it.
    void beginStep(std::string label);
    void endStep();
    void discardStep();
    // How many steps are open, the outer one included.
    size_t openSteps() const { return recording_ ? marks_.size() + 1 : 0; }
    bool recording() const { return recording_; }

    // Before a command writes: the next outer step, when it begins with
    // plan.stepLabel, is named and kept as planned. Any other outer step
    // ends the plan, so a command that failed before its step cannot leave
    // it to a later one.
    void planNextStep(TStepPlan plan);
    // The bytes a step would keep that changes `rows` rows of `table`:
    // changedColumns of each, or whole rows (inserted or deleted) when none
    // are named; estimated from a sample of the table's rows.
    size_t estimateStepBytes(const std::string &table, int64_t rows,
                             const std::vector<std::string> &changedColumns) const;

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // The step an undo or redo would replay; empty when there is none.
    TStepSummary undoStep() const;
    TStepSummary redoStep() const;
    // Raise EDatabaseError when refused or when the engine fails; the file
    // and the history are then as before.
    void undo();
    void redo();

    // Ends the history: the window closes, the file is re-keyed.
    void clear();

    void setLimits(size_t maxSteps, size_t maxBytes);
    size_t maxBytes() const { return maxBytes_; }
    // The bytes the kept steps take (logs, labels, table names).
    size_t bytes() const;
    size_t undoCount() const { return undo_.size(); }
    // What was given up since the last call; answers once.
    THistoryNotice takeNotice();

    void setRowNaming(TRowNaming naming) { naming_ = std::move(naming); }

    // Told after each change of what can be undone or redone: a step kept or
    // given up, an undo, a redo, the history cleared. It must not write to
    // the file.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // Called by the owning connection.
    void attach(sqlite3 *connection);
    void detach();

private:
    struct Table {
        std::string schema;
        std::string name;
    };
    struct Step {
        std::string label;
        std::vector<Table> tables;
        THistoryLog log;
        size_t bytes() const;
    };
    enum class Direction { Undo, Redo };
    class Applier;

    // The engine's callback (its rowids are long long).
    static void onPreUpdate(void *self, sqlite3 *connection, int op, const char *schema, const char *table,
                            long long oldRowid, long long newRowid);
    void record(int op, const char *schema, const char *table, int64_t oldRowid, int64_t newRowid);
    uint32_t tableIndex(const char *schema, const char *table);
    // A new write: what was undone can no longer be redone.
    void endRedo();
    // The step being recorded is given up: too large, or out of memory.
    void loseCurrent();
    // Drops the oldest kept steps while over a bound.
    void enforceLimits();
    void apply(const Step &step, Direction direction);
    // Applies the last step of one list and moves it to the other.
    void replay(std::deque<Step> &from, std::deque<Step> &to, Direction direction);
    void changed();
    // clear() without telling: the connection closes, the owner may be going.
    void forget();

    TSqliteDB &db_;
    sqlite3 *connection_ = nullptr;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
    size_t keptBytes_ = 0; // of undo_ and redo_
    Step current_;
    // Where each joined step began in current_'s log, innermost last.
    std::vector<THistoryLog::Mark> marks_;
    std::optional<TStepPlan> plan_;
    std::string change_; // one change being encoded, its room reused
    std::string fields_; // its field changes or row image
    uint32_t lastTable_ = 0;
    bool recording_ = false;
    bool currentLost_ = false;
    bool currentWrote_ = false;
    bool changePending_ = false; // to tell once the step ends
    THistoryNotice notice_;
    TRowNaming naming_;
    std::function<void()> onChange_;
    size_t maxSteps_ = kDefaultMaxSteps;
    size_t maxBytes_ = kDefaultMaxBytes;
};

// The SQL function an undo's writes use to check a field; registered on each
// connection the history is attached to.
void registerHistoryFunctions(sqlite3 *connection);

// A step held open for a scope: kept by commit(), discarded when the scope
// ends without it (the work failed and was rolled back). Without a history
// it does nothing.
class TWriteStep {
public:
    TWriteStep(TWriteHistory *history, std::string label);
    ~TWriteStep();
    TWriteStep(const TWriteStep &) = delete;
    TWriteStep &operator=(const TWriteStep &) = delete;
    void commit();

private:
    TWriteHistory *history_;
};

} // namespace torvik::dataset
