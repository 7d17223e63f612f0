// The recording side of the undo history: the pre-update hook, the steps and
// their bounds. Undo and redo themselves are in WriteHistoryApply.cpp.

#include "dataset/WriteHistory.h"

#include "dataset/HistoryLog.h"
#include "dataset/RowImage.h"

// The system library is built with the hook; its header declares it only
// when told so.
#define SQLITE_ENABLE_PREUPDATE_HOOK
#include <sqlite3.h>

#include <cassert>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace torvik::dataset {

namespace {

const std::string kNoLabel;

// The image of the old or new row the hook offers.
void appendHookRow(std::string &log, std::string &scratch, sqlite3 *connection, int64_t rowid, bool newRow)
{
    scratch.clear();
    const int count = sqlite3_preupdate_count(connection);
    for (int i = 0; i < count; ++i) {
        sqlite3_value *value = nullptr;
        const int rc = newRow ? sqlite3_preupdate_new(connection, i, &value) : sqlite3_preupdate_old(connection, i, &value);
        if (rc != SQLITE_OK)
            throw std::runtime_error(sqlite3_errstr(rc));
        appendImageValue(scratch, value);
    }
    appendRowState(log, rowid, scratch);
}

} // namespace

size_t TWriteHistory::Step::bytes() const
{
    size_t names = 0;
    for (const Table &t : tables)
        names += t.schema.size() + t.name.size() + sizeof t;
    return sizeof(Step) + label.size() + names + log.size() + starts.size() * sizeof(uint64_t);
}

TWriteHistory::TWriteHistory(TSqliteDB &db) : db_(db) {}

TWriteHistory::~TWriteHistory()
{
    detach();
}

void TWriteHistory::attach(sqlite3 *connection)
{
    assert(connection);
    detach();
    connection_ = connection;
    // A registered hook also turns off the engine's truncation of a
    // "delete from T" without a condition, so a clear reports every row.
    sqlite3_preupdate_hook(connection_, &TWriteHistory::onPreUpdate, this);
}

void TWriteHistory::detach()
{
    if (connection_)
        sqlite3_preupdate_hook(connection_, nullptr, nullptr);
    connection_ = nullptr;
    recording_ = false;
    marks_.clear();
    forget();
}

void TWriteHistory::onPreUpdate(void *self, sqlite3 *, int op, const char *schema, const char *table,
                                long long oldRowid, long long newRowid)
{
    auto *history = static_cast<TWriteHistory *>(self);
    if (!history->recording_ || history->currentLost_)
        return;
    try {
        history->record(op, schema, table, oldRowid, newRowid);
    } catch (...) {
        // Nothing may leave the engine's callback. A step that cannot be
        // kept whole is not kept, and the steps before it go too: they
        // would be undone over rows whose later change is unknown. The
        // caller learns of it through takeDroppedNotice.
        history->current_ = Step();
        history->currentLost_ = true;
        history->undo_.clear();
        history->redo_.clear();
        history->keptBytes_ = 0;
        history->dropped_ = true;
    }
}

uint32_t TWriteHistory::tableIndex(const char *schema, const char *table)
{
    auto matches = [&](const Table &t) { return t.name == table && t.schema == schema; };
    std::vector<Table> &tables = current_.tables;
    if (lastTable_ < tables.size() && matches(tables[lastTable_]))
        return lastTable_;
    for (uint32_t i = 0; i < tables.size(); ++i) {
        if (matches(tables[i]))
            return lastTable_ = i;
    }
    tables.push_back(Table{schema, table});
    return lastTable_ = uint32_t(tables.size() - 1);
}

void TWriteHistory::record(int op, const char *schema, const char *table, int64_t oldRowid, int64_t newRowid)
{
    if (current_.starts.empty() && !redo_.empty()) {
        // A new write: what was undone can no longer be redone.
        for (const Step &s : redo_)
            keptBytes_ -= s.bytes();
        redo_.clear();
    }
    const bool hasBefore = op != SQLITE_INSERT;
    const bool hasAfter = op != SQLITE_DELETE;
    std::string &log = current_.log;
    current_.starts.push_back(log.size());
    appendChangeHead(log, tableIndex(schema, table), hasBefore, hasAfter);
    if (hasBefore)
        appendHookRow(log, scratch_, connection_, oldRowid, false);
    if (hasAfter)
        appendHookRow(log, scratch_, connection_, newRowid, true);
    enforceLimits();
}

void TWriteHistory::dropOldest()
{
    assert(!undo_.empty());
    keptBytes_ -= undo_.front().bytes();
    undo_.pop_front();
    dropped_ = true;
}

void TWriteHistory::enforceLimits()
{
    const size_t currentBytes = recording_ ? current_.bytes() : 0;
    while (!undo_.empty() && (keptBytes_ + currentBytes > maxBytes_ || undo_.size() > maxSteps_))
        dropOldest();
    if (currentBytes > maxBytes_) {
        current_ = Step();
        currentLost_ = true;
        dropped_ = true;
    }
}

void TWriteHistory::beginStep(std::string label)
{
    if (recording_) {
        marks_.push_back(Mark{current_.log.size(), current_.starts.size()});
        return;
    }
    current_ = Step();
    current_.label = std::move(label);
    currentLost_ = false;
    recording_ = true;
}

void TWriteHistory::endStep()
{
    assert(recording_);
    if (!marks_.empty()) {
        marks_.pop_back();
        return;
    }
    recording_ = false;
    Step step = std::exchange(current_, Step());
    if (currentLost_ || step.starts.empty()) {
        currentLost_ = false;
        return;
    }
    step.log.shrink_to_fit();
    step.starts.shrink_to_fit();
    keptBytes_ += step.bytes();
    undo_.push_back(std::move(step));
    enforceLimits();
    changed();
}

void TWriteHistory::discardStep()
{
    assert(recording_);
    if (!marks_.empty()) {
        const Mark mark = marks_.back();
        marks_.pop_back();
        // A lost step has no rows to take back; one that was cleared since
        // the mark is lost too.
        if (!currentLost_ && mark.starts <= current_.starts.size()) {
            current_.log.resize(mark.log);
            current_.starts.resize(mark.starts);
        }
        return;
    }
    recording_ = false;
    currentLost_ = false;
    current_ = Step();
}

const std::string &TWriteHistory::undoLabel() const
{
    return undo_.empty() ? kNoLabel : undo_.back().label;
}

const std::string &TWriteHistory::redoLabel() const
{
    return redo_.empty() ? kNoLabel : redo_.back().label;
}

void TWriteHistory::undo()
{
    replay(undo_, redo_, Direction::Undo);
}

void TWriteHistory::redo()
{
    replay(redo_, undo_, Direction::Redo);
}

void TWriteHistory::replay(std::deque<Step> &from, std::deque<Step> &to, Direction direction)
{
    assert(!recording_);
    if (from.empty())
        return;
    apply(from.back(), direction);
    to.push_back(std::move(from.back()));
    from.pop_back();
    changed();
}

void TWriteHistory::clear()
{
    forget();
    changed();
}

void TWriteHistory::forget()
{
    undo_.clear();
    redo_.clear();
    keptBytes_ = 0;
    current_ = Step();
    // A step open now is no longer whole.
    currentLost_ = recording_;
}

void TWriteHistory::changed()
{
    if (onChange_)
        onChange_();
}

void TWriteHistory::setLimits(size_t maxSteps, size_t maxBytes)
{
    assert(maxSteps > 0);
    maxSteps_ = maxSteps;
    maxBytes_ = maxBytes;
    enforceLimits();
}

size_t TWriteHistory::bytes() const
{
    return keptBytes_;
}

bool TWriteHistory::takeDroppedNotice()
{
    return std::exchange(dropped_, false);
}

TWriteStep::TWriteStep(TWriteHistory *history, std::string label) : history_(history)
{
    if (history_)
        history_->beginStep(std::move(label));
}

TWriteStep::~TWriteStep()
{
    if (history_)
        history_->discardStep();
}

void TWriteStep::commit()
{
    if (history_)
        std::exchange(history_, nullptr)->endStep();
}

} // namespace torvik::dataset
