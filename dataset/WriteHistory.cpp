// The recording side of the undo history: the pre-update hook, the steps and
// their bounds. Undo and redo themselves are in WriteHistoryApply.cpp.

#include "dataset/WriteHistory.h"

#include "dataset/AsciiText.h"
#include "dataset/Errors.h"
#include "dataset/HistoryLog.h"
#include "dataset/RowImage.h"
#include "dataset/SqliteDB.h"
#include "engine/Handles.h"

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

// The image of the old or new row the hook offers.
void appendHookRow(std::string &image, sqlite3 *connection, bool newRow)
{
    const int count = sqlite3_preupdate_count(connection);
    for (int i = 0; i < count; ++i) {
        sqlite3_value *value = nullptr;
        const int rc = newRow ? sqlite3_preupdate_new(connection, i, &value) : sqlite3_preupdate_old(connection, i, &value);
        if (rc != SQLITE_OK)
            throw std::runtime_error(sqlite3_errstr(rc));
        appendImageValue(image, value);
    }
}

// The fields an update changes, each before and after; a field written with
// the value it had is not one.
void appendHookFieldChanges(std::string &fields, sqlite3 *connection)
{
    const int count = sqlite3_preupdate_count(connection);
    for (int i = 0; i < count; ++i) {
        sqlite3_value *before = nullptr;
        sqlite3_value *after = nullptr;
        int rc = sqlite3_preupdate_old(connection, i, &before);
        if (rc == SQLITE_OK)
            rc = sqlite3_preupdate_new(connection, i, &after);
        if (rc != SQLITE_OK)
            throw std::runtime_error(sqlite3_errstr(rc));
        const TImageValue old = imageValueOf(before);
        const TImageValue now = imageValueOf(after);
        if (!sameValue(old, now, false))
            appendFieldChange(fields, i, old, now);
    }
}

// The encoded size of a sample value, as a field change or image keeps it.
size_t encodedSize(sqlite3_value *value)
{
    std::string encoded;
    appendImageValue(encoded, value);
    return encoded.size();
}

} // namespace

size_t TWriteHistory::Step::bytes() const
{
    size_t names = 0;
    for (const Table &t : tables)
        names += t.schema.size() + t.name.size() + sizeof t;
    return sizeof(Step) + label.size() + names + log.bytes();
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
    registerHistoryFunctions(connection_);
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
    if (!history->recording_)
        return;
    history->currentWrote_ = true;
    if (history->currentLost_) {
        history->endRedo();
        return;
    }
    try {
        history->record(op, schema, table, oldRowid, newRowid);
    } catch (...) {
        // Nothing may leave the engine's callback. A step that cannot be
        // kept whole is not kept; the caller learns of it through
        // takeNotice.
        history->loseCurrent();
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

void TWriteHistory::endRedo()
{
    if (redo_.empty())
        return;
    for (const Step &s : redo_)
        keptBytes_ -= s.bytes();
    redo_.clear();
    changePending_ = true;
}

void TWriteHistory::record(int op, const char *schema, const char *table, int64_t oldRowid, int64_t newRowid)
{
    endRedo();
    TLoggedChange change;
    fields_.clear();
    switch (op) {
    case SQLITE_INSERT:
        change.kind = TChangeKind::Insert;
        change.rowid = change.newRowid = newRowid;
        appendHookRow(fields_, connection_, true);
        break;
    case SQLITE_DELETE:
        change.kind = TChangeKind::Delete;
        change.rowid = change.newRowid = oldRowid;
        appendHookRow(fields_, connection_, false);
        break;
    default:
        change.kind = TChangeKind::Update;
        change.rowid = oldRowid;
        change.newRowid = newRowid;
        appendHookFieldChanges(fields_, connection_);
        if (fields_.empty() && oldRowid == newRowid)
            return; // the row is as it was
        break;
    }
    change.table = tableIndex(schema, table);
    change.values = fields_;
    change_.clear();
    encodeChange(change_, change);
    current_.log.append(change_);
    if (current_.bytes() > maxBytes_)
        loseCurrent();
}

void TWriteHistory::loseCurrent()
{
    std::string label = std::move(current_.label);
    current_ = Step();
    current_.label = std::move(label);
    currentLost_ = true;
}

void TWriteHistory::enforceLimits()
{
    while (!undo_.empty() && (keptBytes_ > maxBytes_ || undo_.size() > maxSteps_)) {
        keptBytes_ -= undo_.front().bytes();
        undo_.pop_front();
        ++notice_.droppedSteps;
        changePending_ = true;
    }
    // Steps undone are worth less than steps done: past the bytes, the
    // oldest of them go too.
    while (!redo_.empty() && keptBytes_ > maxBytes_) {
        keptBytes_ -= redo_.front().bytes();
        redo_.pop_front();
        changePending_ = true;
    }
}

void TWriteHistory::planNextStep(TStepPlan plan)
{
    plan_ = std::move(plan);
}

void TWriteHistory::beginStep(std::string label)
{
    if (recording_) {
        marks_.push_back(current_.log.mark());
        return;
    }
    const std::optional<TStepPlan> plan = std::exchange(plan_, std::nullopt);
    const bool planned = plan && plan->stepLabel == label;
    current_ = Step();
    current_.label = planned && !plan->description.empty() ? plan->description : std::move(label);
    currentLost_ = planned && !plan->keep;
    currentWrote_ = false;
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
    if (currentLost_) {
        currentLost_ = false;
        if (currentWrote_) {
            notice_.unkeptStep = step.label;
            changePending_ = true;
        }
    } else if (!step.log.empty()) {
        step.log.shrink();
        keptBytes_ += step.bytes();
        undo_.push_back(std::move(step));
        changePending_ = true;
        enforceLimits();
    }
    changed();
}

void TWriteHistory::discardStep()
{
    assert(recording_);
    if (!marks_.empty()) {
        const THistoryLog::Mark mark = marks_.back();
        marks_.pop_back();
        // A lost step has no rows to take back; one that was cleared since
        // the mark is lost too.
        if (!currentLost_ && mark.count <= current_.log.count())
            current_.log.truncate(mark);
        return;
    }
    recording_ = false;
    currentLost_ = false;
    current_ = Step();
    changed();
}

size_t TWriteHistory::estimateStepBytes(const std::string &table, int64_t rows,
                                        const std::vector<std::string> &changedColumns) const
{
    if (!connection_ || rows <= 0)
        return 0;
    // The head of a change, its rowid and its two lengths, as a row of a
    // large table has them.
    constexpr size_t kChangeOverhead = 8;
    constexpr int kSampleRows = 64;
    std::string columns;
    for (const std::string &column : changedColumns) {
        if (!columns.empty())
            columns += ',';
        columns += quotedSqlName(column);
    }
    const std::string sql = "select " + (columns.empty() ? std::string("*") : columns) + " from " +
                            quotedSqlName(table) + " limit " + std::to_string(kSampleRows);
    engine::StatementHandle sample;
    if (engine::prepareStatement(connection_, sql.c_str(), sample) != SQLITE_OK || !sample)
        throw EDatabaseError(db_.EngineMessage() + "\r\n" + kSqlStatementMarker + sql);
    size_t sampled = 0;
    size_t valueBytes = 0;
    const int count = sqlite3_column_count(sample.get());
    int rc;
    while ((rc = sqlite3_step(sample.get())) == SQLITE_ROW) {
        ++sampled;
        for (int i = 0; i < count; ++i)
            valueBytes += encodedSize(sqlite3_column_value(sample.get(), i));
    }
    if (rc != SQLITE_DONE)
        throw EDatabaseError(db_.EngineMessage() + "\r\n" + kSqlStatementMarker + sql);
    // A field change keeps its column and the value twice, before and after.
    const size_t copies = changedColumns.empty() ? 1 : 2;
    const size_t columnBytes = changedColumns.empty() ? 0 : changedColumns.size();
    const size_t perRow = sampled == 0 ? size_t(count) * 2 * copies : (valueBytes * copies + sampled - 1) / sampled;
    return size_t(rows) * (kChangeOverhead + columnBytes + perRow);
}

TStepSummary TWriteHistory::undoStep() const
{
    return undo_.empty() ? TStepSummary{} : TStepSummary{undo_.back().label, undo_.back().log.count()};
}

TStepSummary TWriteHistory::redoStep() const
{
    return redo_.empty() ? TStepSummary{} : TStepSummary{redo_.back().label, redo_.back().log.count()};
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
    changePending_ = true;
    changed();
}

void TWriteHistory::clear()
{
    forget();
    changePending_ = true;
    changed();
}

void TWriteHistory::forget()
{
    undo_.clear();
    redo_.clear();
    keptBytes_ = 0;
    plan_.reset();
    std::string label = std::move(current_.label);
    current_ = Step();
    current_.label = std::move(label);
    // A step open now is no longer whole.
    currentLost_ = recording_;
}

void TWriteHistory::changed()
{
    if (std::exchange(changePending_, false) && onChange_)
        onChange_();
}

void TWriteHistory::setLimits(size_t maxSteps, size_t maxBytes)
{
    assert(maxSteps > 0);
    maxSteps_ = maxSteps;
    maxBytes_ = maxBytes;
    enforceLimits();
    changed();
}

size_t TWriteHistory::bytes() const
{
    return keptBytes_;
}

THistoryNotice TWriteHistory::takeNotice()
{
    return std::exchange(notice_, THistoryNotice{});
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
