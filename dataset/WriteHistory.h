#pragma once

// TWriteHistory: undo and redo of what one connection wrote to its file.
//
// The engine's pre-update hook reports every row the connection inserts,
// deletes or updates, with the row before and after. While the caller holds
// a step open (one posted row, one delete of selected rows, a clear, a
// renumbering, an import, a bulk change) those rows are kept as compact row
// images; writes outside a step (the codec's own, a re-key) are not kept.
//
// Undoing a step restores the rows as they were, row for row (same rowids,
// storage classes and bytes), in one savepoint; redoing it writes the after
// rows again the same way. Before each row is written back the row in the
// file must still be the one the step left (another program, such as a game
// server, may have written the same file since); otherwise the whole step is
// refused with a message naming the row, and nothing changes.
//
// The history is bounded by a number of steps and by the bytes of its
// images; the oldest steps are dropped first, and the caller can ask whether
// that happened so the user can be told.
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
#include <string>
#include <vector>

struct sqlite3;

namespace torvik::dataset {

class TSqliteDB;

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

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    const std::string &undoLabel() const;
    const std::string &redoLabel() const;
    // Raise EDatabaseError when refused or when the engine fails; the file
    // and the history are then as before.
    void undo();
    void redo();

    // Ends the history: the window closes, the file is re-keyed.
    void clear();

    void setLimits(size_t maxSteps, size_t maxBytes);
    // The bytes the kept steps take (images, their index, labels).
    size_t bytes() const;
    size_t undoCount() const { return undo_.size(); }
    // Whether steps were dropped (or a step could not be kept) since the last
    // call; answers once.
    bool takeDroppedNotice();

    // Told after each change of what can be undone or redone: a step kept,
    // an undo, a redo, the history cleared. It must not write to the file.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // Called by the owning connection.
    void attach(sqlite3 *connection);
    void detach();

private:
    struct Table {
        std::string schema;
        std::string name;
    };
    // A step's changes as one byte log (kind, table, rowids, images) and the
    // start of each change in it, for walking it backwards.
    struct Step {
        std::string label;
        std::vector<Table> tables;
        std::string log;
        std::vector<uint64_t> starts;
        size_t bytes() const;
    };
    enum class Direction { Undo, Redo };
    class Applier;

    // The engine's callback (its rowids are long long).
    static void onPreUpdate(void *self, sqlite3 *connection, int op, const char *schema, const char *table,
                            long long oldRowid, long long newRowid);
    void record(int op, const char *schema, const char *table, int64_t oldRowid, int64_t newRowid);
    uint32_t tableIndex(const char *schema, const char *table);
    // Drops the oldest steps while over a bound; the step being recorded
    // counts too, and is given up when it alone is over.
    void enforceLimits();
    void dropOldest();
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
    // Where each joined step began in current_ (its log and change starts),
    // innermost last.
    struct Mark {
        size_t log = 0;
        size_t starts = 0;
    };
    std::vector<Mark> marks_;
    std::string scratch_; // one row image being built, its room reused
    uint32_t lastTable_ = 0;
    bool recording_ = false;
    bool currentLost_ = false;
    bool dropped_ = false;
    std::function<void()> onChange_;
    size_t maxSteps_ = kDefaultMaxSteps;
    size_t maxBytes_ = kDefaultMaxBytes;
};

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
