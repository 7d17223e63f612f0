#include "dataset/SqliteTable.h"

#include "dataset/AsciiText.h"
#include "dataset/ColumnDefaults.h"
#include "dataset/DataSource.h"
#include "dataset/Errors.h"
#include "dataset/FileRows.h"
#include "dataset/RecordValues.h"
#include "dataset/SqliteDB.h"
#include "dataset/Transaction.h"
#include "dataset/WriteHistory.h"
#include "text/Gbk.h"

#include <sqlite3.h>

#include <QPointer>
#include <QString>

#include <algorithm>
#include <cassert>
#include <cstring>

namespace torvik::dataset {

namespace {

// A posted or deleted row is a step of the undo history of its own; a window
// command that posts or deletes many rows holds its own step open around
// them, and these join it.
enum class RowStep { Update, Insert, Delete };

const std::string &stepLabel(RowStep step)
{
    static const std::string labels[] = {text::toGbk(QStringLiteral("修改")), text::toGbk(QStringLiteral("插入")),
                                         text::toGbk(QStringLiteral("删除"))};
    return labels[int(step)];
}

} // namespace

TSqliteTable::TSqliteTable(QObject *owner) : TSqliteBaseQuery(owner) {}

void TSqliteTable::setTableName(const std::string &name)
{
    Close();
    tableName_ = name;
}

void TSqliteTable::setView(TRowView view)
{
    if (view == view_)
        return;
    Close();
    view_ = std::move(view);
}

std::string TSqliteTable::joinLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

void TSqliteTable::InternalOpen()
{
    if (tableName_.empty())
        throw ESqliteError("no table specified");
    defaults_.reset();
    defaultsRecord_.reset();
    conflict_.reset();
    sqlLines_ = {"select *, rowid as rowid from " + quotedSqlName(tableName_)};
    if (carriesFilter() && view_.narrowed())
        sqlLines_.push_back(" where (" + Filter() + ") and (" + view_.where + ")");
    else if (StatementHasWhere())
        sqlLines_.push_back(" where " + (carriesFilter() ? Filter() : view_.where));
    // The table's statement has no placeholders but the view's.
    Params() = view_.values;
    if (MaxResults() == 0 && StartResult() != 0)
        setMaxResults(-1);
    lastTableSQL_ = joinLines(sqlLines_);
    setStatementText(trimmedSqlText(lastTableSQL_));
    TSqliteBaseQuery::InternalOpen();
}

std::string TSqliteTable::ChunkedTable() const
{
    return StatementHasWhere() ? std::string() : tableName_;
}

template <typename Fn>
void TSqliteTable::inAutoCommit(const std::string &transactionKind, bool plainBegin, Fn &&fn)
{
    if (!AutoCommit()) {
        fn();
        return;
    }
    // A plain begin is the kind that names no other.
    InTransaction(*Connection(), plainBegin ? std::string("DEFAULT") : transactionKind, std::forward<Fn>(fn));
}

void TSqliteTable::InternalDelete()
{
    if (ReadOnly())
        throw ESqliteError("Cannot delete from a read-only dataset");
    TSqliteDB *db = Connection();
    if (!db || !db->Connected())
        return;
    WritingOwnRows([&] {
        TWriteStep step(db->WriteHistory(), stepLabel(RowStep::Delete));
        inAutoCommit(TransactionType(), false, [&] {
            lastTableSQL_.clear();
            currentRowid_ = RowidAt(CurrentRecordIndex());
            sqlLines_ = {"delete from " + quotedSqlName(tableName_) + " where rowid=" +
                         quotedSqlLiteral(std::to_string(currentRowid_))};
            lastTableSQL_ = joinLines(sqlLines_);
            RunQuery(lastTableSQL_);
        });
        step.commit();
        CacheDeleteCurrent();
    });
}

const std::vector<TColumnDefault> &TSqliteTable::columnDefaults()
{
    if (!defaults_) {
        // The defaults by field, read once per open.
        std::vector<TColumnDefault> byField(static_cast<size_t>(FieldCount()));
        TSqliteDB *db = Connection();
        if (db && db->Connected()) {
            for (const TNamedDefault &d : ReadColumnDefaults(*db, tableName_)) {
                if (const TField *f = FindField(d.column))
                    byField[size_t(f->Index())] = d.value;
            }
        }
        defaults_ = std::move(byField);
    }
    return *defaults_;
}

void TSqliteTable::FillNewRecord(TRecord &record)
{
    if (!defaultsRecord_) {
        // The literal defaults as a record of their own, made once per open:
        // an import's million new rows copy slots instead of parsing texts.
        const std::vector<TColumnDefault> &defaults = columnDefaults();
        TRecord values;
        InitNewRecord(values, Layout());
        defaultShown_.assign(defaults.size(), false);
        for (size_t i = 0; i < defaults.size(); ++i) {
            if (defaults[i].kind != TColumnDefault::Kind::Literal)
                continue;
            const TField *field = Fields()[int(i)];
            try {
                AssignSlotText(values, field->Slot(), defaults[i].text, Utf8Mode(), field->DisplayName());
                defaultShown_[i] = true;
            } catch (const EDatabaseError &) {
                // The field's type cannot show this default (1.5 in an
                // integer column); the engine stores it, and the posted row
                // is read back.
            }
        }
        defaultsRecord_ = std::move(values);
        defaultsUnshown_ = false;
        for (size_t i = 0; i < defaults.size(); ++i)
            defaultsUnshown_ = defaultsUnshown_ || (defaults[i].kind != TColumnDefault::Kind::None && !defaultShown_[i]);
    }
    const TRecordView defaults = defaultsRecord_->view();
    for (size_t i = 0; i < defaultShown_.size(); ++i) {
        if (!defaultShown_[i])
            continue;
        const TSlot &slot = Layout().slot(int(i));
        if (isBlobType(slot.type) || FindSide(defaults.side, slot.index)) {
            // Bytes beside the slot (a blob, a long text) are the record's own.
            AssignSlotText(record, slot, Fields()[int(i)]->TextIn(defaults), Utf8Mode(), Fields()[int(i)]->DisplayName());
            continue;
        }
        std::memcpy(record.data() + slot.offset, defaults.bytes + slot.offset, size_t(slot.slotSize));
        TRecordLayout::SetHasValue(record.data(), slot, TRecordLayout::HasValue(defaults.bytes, slot));
    }
}

bool TSqliteTable::InternalPost()
{
    if (ReadOnly())
        throw ESqliteError("Cannot post into a read-only dataset");
    for (int i = 0; i < FieldCount(); ++i) {
        const TField *f = Fields()[i];
        if (f->Required() && f->IsNull())
            throw EDatabaseError(formatMessage("%s is required.", {f->DisplayName()}));
    }
    TSqliteDB *db = Connection();
    if (!db || !db->Connected())
        return false;
    return WritingOwnRows([&] {
        const bool update = State() == TDataSetState::dsEdit && RecordCount() > 0;
        bool readBack = false;
        TWriteStep step(db->WriteHistory(), stepLabel(update ? RowStep::Update : RowStep::Insert));
        inAutoCommit(std::string(), true, [&] {
            if (update && checksConflicts_)
                postUpdateChecked();
            else if (update)
                postUpdate();
            else
                readBack = postInsert();
        });
        step.commit();
        conflict_.reset();
        // The cache changes only once the database has.
        if (update) {
            CacheUpdateActive();
        } else {
            const int64_t rowid = sqlite3_last_insert_rowid(db->Handle());
            if (readBack)
                readRowBack(rowid);
            if (RecordCount() == 0)
                CurrentIndex += 1;
            if (CurrentIndex < 0)
                CurrentIndex = 0;
            CacheInsertActive(rowid);
        }
        return true;
    });
}

// The fields a post writes: those assigned since the edit or insert began.
const std::vector<int> &TSqliteTable::assignedFields()
{
    assigned_.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        if (FieldAssigned(i))
            assigned_.push_back(i);
    }
    return assigned_;
}

void TSqliteTable::postUpdate()
{
    currentRowid_ = RowidAt(CurrentRecordIndex());
    const std::vector<int> &assigned = assignedFields();
    // Only what the user changed is written: a field nobody touched keeps
    // what the file holds, also when another program wrote it since.
    if (assigned.empty())
        return;
    if (!update_.matches(assigned, Fields().Generation(), tableName_, false)) {
        const std::string head = "update " + quotedSqlName(tableName_) + " set ";
        std::string shown;
        std::string compiled;
        for (int i : assigned) {
            const std::string &name = Fields()[i]->FieldName();
            shown += quotedSqlName(name) + "=:" + name + ",";
            compiled += quotedSqlName(name) + "=?,";
        }
        shown.back() = ' ';
        compiled.pop_back();
        update_ = {assigned, Fields().Generation(), tableName_, false, head + "\r\n" + shown + "\r\n",
                   head + compiled + " where rowid=?", assigned};
    }
    lastTableSQL_ = update_.shown + " where rowid=" + quotedSqlLiteral(std::to_string(currentRowid_)) + "\r\n";
    Connection()->ExecTableStatement(lastTableSQL_, update_.compiled, update_.binding, Fields(), currentRowid_);
}

void TSqliteTable::postUpdateChecked()
{
    TSqliteDB *db = Connection();
    const auto checkThenWrite = [this] {
        refuseOnConflict();
        postUpdate();
    };
    // Inside a transaction of the caller the check and the write are part
    // of it; otherwise they get one of their own, begun as a write so that
    // nothing changes the row between them.
    if (!sqlite3_get_autocommit(db->Handle())) {
        checkThenWrite();
        return;
    }
    InTransaction(*db, TBegin::Immediate, checkThenWrite);
}

void TSqliteTable::refuseOnConflict()
{
    const std::vector<int> &written = assignedFields();
    if (written.empty())
        return;
    const int64_t rowid = RowidAt(CurrentRecordIndex());
    const std::optional<TRecord> onFile = ReadFileRow(*Connection(), tableName_, Layout(), rowid);
    if (!onFile)
        throw EDatabaseError(text::toGbk(
            QStringLiteral("另一个程序已删除第 %1 行（rowid %2），修改没有保存。").arg(RecNo()).arg(rowid)));
    // After an answer the row as it was when asked is what was read.
    const bool answered = conflict_ && conflict_->conflict.rowid == rowid;
    const TRecordView read = answered ? conflict_->onFile.view() : CachedRecord(CurrentRecordIndex());
    const std::vector<int> fields = FieldsInConflict(read, EditRecord().view(), onFile->view(), Layout(), written);
    if (fields.empty())
        return;
    TPostConflict conflict =
        DescribeConflict(rowid, RecNo(), fields, Fields(), read, EditRecord().view(), onFile->view());
    const std::string message = ConflictText(conflict);
    std::function<void()> ask;
    if (OnPostConflict)
        ask = [self = QPointer<TSqliteTable>(this), conflict] {
            if (self && self->OnPostConflict)
                self->OnPostConflict(conflict);
        };
    conflict_ = FileConflict{std::move(conflict), TRecord::CopyOf(Layout(), onFile->view().bytes, onFile->view().side)};
    throw EAnswerNeeded(message, std::move(ask));
}

const TPostConflict *TSqliteTable::PendingConflict() const
{
    if (!conflict_ || State() != TDataSetState::dsEdit || RowidAt(CurrentIndex) != conflict_->conflict.rowid)
        return nullptr;
    return &conflict_->conflict;
}

void TSqliteTable::AnswerConflict(bool writeTyped)
{
    const TPostConflict *conflict = PendingConflict();
    assert(conflict);
    std::vector<int> typedWins;
    std::vector<int> theirs;
    for (int i : assignedFields()) {
        const bool inConflict = std::any_of(conflict->fields.begin(), conflict->fields.end(),
                                            [i](const TConflictField &f) { return f.field == i; });
        (inConflict && !writeTyped ? theirs : typedWins).push_back(i);
    }
    EditRecord() = RebasedOnFile(conflict_->onFile.view(), EditRecord().view(), Layout(), typedWins);
    for (int i : theirs)
        setFieldAssigned(i, false);
    Notify(TDataEvent::RowChanged, CurrentIndex);
}

bool TSqliteTable::postInsert()
{
    const std::vector<int> &assigned = assignedFields();
    const bool autoIncFirst = primaryAutoInc_ && fieldDefs_.Count() > 0 && fieldDefs_[0].DataType == ftInteger;
    // A detail's INSERT carries its master's values; any other is the same
    // text for every row with the same assigned fields (an import's rows).
    if (MasterSource() || !insert_.matches(assigned, Fields().Generation(), tableName_, autoIncFirst))
        insert_ = insertShape(assigned, autoIncFirst);
    lastTableSQL_ = insert_.shown;
    Connection()->ExecTableStatement(lastTableSQL_, insert_.compiled, insert_.binding, Fields(), std::nullopt);
    if (autoIncFirst && FieldCount() > 0)
        Fields()[0]->setAsInteger(sqlite3_last_insert_rowid(Connection()->Handle()));
    // A column left to a default the new record could not show (an
    // expression) holds what the engine made of it: the row is read back.
    if (!defaultsUnshown_)
        return false;
    const std::vector<TColumnDefault> &defaults = columnDefaults();
    for (size_t i = 0; i < defaults.size(); ++i) {
        const bool shown = i < defaultShown_.size() && defaultShown_[i];
        if (defaults[i].kind != TColumnDefault::Kind::None && !shown && !FieldAssigned(int(i)))
            return true;
    }
    return false;
}

TSqliteTable::StatementShape TSqliteTable::insertShape(const std::vector<int> &assigned, bool autoIncFirst) const
{
    const auto pairs = MasterSource() ? MasterPairs() : std::vector<std::pair<std::string, std::string>>();
    TDataSet *master = MasterDataSet();
    auto masterFieldOf = [&](const std::string &name) -> const std::string * {
        for (const auto &[detail, masterName] : pairs) {
            if (equalsIgnoringCase(detail, name))
                return &masterName;
        }
        return nullptr;
    };
    // The INSERT names the fields the user gave a value, a detail's link
    // columns and an engine-assigned key; every other column takes its
    // default, as the engine gives it.
    StatementShape shape{assigned, Fields().Generation(), tableName_, autoIncFirst, {}, {}, {}};
    std::string names, shownValues, compiledValues;
    for (int i = 0; i < FieldCount(); ++i) {
        const std::string &name = Fields()[i]->FieldName();
        const std::string *masterField = master ? masterFieldOf(name) : nullptr;
        std::string shown, compiled;
        if (i == 0 && autoIncFirst) {
            shown = compiled = "null";
        } else if (masterField) {
            shown = compiled = quotedSqlLiteral(master->FieldByName(*masterField)->AsString());
        } else if (std::binary_search(assigned.begin(), assigned.end(), i)) {
            shown = ":" + name;
            compiled = "?";
            shape.binding.push_back(i);
        } else {
            continue;
        }
        names += quotedSqlName(name) + ",";
        shownValues += shown + ",";
        compiledValues += compiled + ",";
    }
    const std::string head = "insert into " + quotedSqlName(tableName_);
    if (names.empty()) {
        shape.shown = shape.compiled = head + " default values";
        return shape;
    }
    names.back() = ')';
    shownValues.back() = ')';
    compiledValues.back() = ')';
    shape.shown = head + " (" + names + " values (" + shownValues;
    shape.compiled = head + " (" + names + " values (" + compiledValues;
    return shape;
}

void TSqliteTable::readRowBack(int64_t rowid)
{
    // A trigger may have taken the row away: the cache then keeps what was posted.
    if (std::optional<TRecord> fresh = ReadFileRow(*Connection(), tableName_, Layout(), rowid))
        EditRecord() = std::move(*fresh);
}

} // namespace torvik::dataset
