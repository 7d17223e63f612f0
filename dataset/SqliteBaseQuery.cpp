#include "dataset/SqliteBaseQuery.h"

#include "dataset/AsciiText.h"
#include "dataset/ChunkedRead.h"
#include "dataset/DataSource.h"
#include "dataset/Errors.h"
#include "dataset/KeptReads.h"
#include "dataset/RecordValues.h"
#include "dataset/SqliteBlobStream.h"
#include "dataset/SqliteDB.h"
#include "dataset/UiHooks.h"
#include "text/Gbk.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace torvik::dataset {

namespace {

// The class name without its namespace: the check against "TSqlite" is about
// the class itself.
std::string plainClassName(const QObject *object)
{
    std::string name = object->metaObject()->className();
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Rows read before the open returns: more than any screen shows.
constexpr int kFirstRows = 512;
// Rows per statement run when reading on; a run is cut short by nothing, so
// it stays well under what a user notices.
constexpr int kChunkRows = 4096;
// How long one turn of the event loop reads on.
constexpr int kReadTurnMs = 20;
// A read from the event loop that meets another program's lock tries again
// this often, quietly at first, then with a note in the status bar.
constexpr int kLockRetryMs = 100;
constexpr int kQuietLockTries = 10;

} // namespace

TSqliteBaseQuery::TSqliteBaseQuery(QObject *owner) : TDataSet(owner)
{
    moreRows_.setInterval(0);
    connect(&moreRows_, &QTimer::timeout, this, [this] { readMoreRows(); });
}

TSqliteBaseQuery::~TSqliteBaseQuery()
{
    // The owner is going away: its handlers must not run against it now.
    BeforeClose = AfterClose = nullptr;
    try {
        Close();
    } catch (...) {
    }
    if (connection_)
        connection_->unregisterQuery(*this);
}

void TSqliteBaseQuery::setConnection(TSqliteDB *connection)
{
    if (connection_ == connection)
        return;
    if (connection_) {
        disconnect(connection_, nullptr, this, nullptr);
        connection_->unregisterQuery(*this);
    }
    connection_ = connection;
    if (connection_) {
        connection_->registerQuery(*this);
        connect(connection_, &QObject::destroyed, this, [this] { connectionGone(); });
    }
}

void TSqliteBaseQuery::connectionGone()
{
    // The engine handle is closing with its connection; a statement still
    // open keeps it from being freed until the statement goes.
    statement_.reset();
    Close();
    connection_ = nullptr;
}

TDataSet *TSqliteBaseQuery::MasterDataSet() const
{
    return masterSource_ ? masterSource_->DataSet() : nullptr;
}

void TSqliteBaseQuery::setMasterSource(TDataSource *source)
{
    for (TDataSource *s = source; s;) {
        TDataSet *ds = s->DataSet();
        if (ds == this)
            throw EDatabaseError("circular references are not allowed");
        auto *query = qobject_cast<TSqliteBaseQuery *>(ds);
        s = query ? query->MasterSource() : nullptr;
    }
    masterSource_ = source;
}

std::vector<TSqliteBaseQuery *> TSqliteBaseQuery::Details() const
{
    std::vector<TSqliteBaseQuery *> out;
    for (const auto &d : details_) {
        if (d)
            out.push_back(d);
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> TSqliteBaseQuery::MasterPairs() const
{
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string &part : splitList(masterFields_)) {
        const size_t eq = part.find('=');
        if (eq == std::string::npos)
            throw ESqliteError("Syntax error: Masterfields not build of a=b;... pairs");
        pairs.emplace_back(trimmedSqlText(part.substr(0, eq)), trimmedSqlText(part.substr(eq + 1)).substr(0, 99));
    }
    return pairs;
}

std::string TSqliteBaseQuery::buildMasterCondition() const
{
    TDataSet *master = MasterDataSet();
    std::string condition;
    for (const auto &[detail, masterField] : MasterPairs()) {
        if (!condition.empty())
            condition += " and ";
        condition += detail + "=" + quotedSqlLiteral(master ? master->FieldByName(masterField)->AsString() : std::string());
    }
    return condition;
}

void TSqliteBaseQuery::checkMaster() const
{
    TDataSet *master = MasterDataSet();
    if (!master)
        throw ESqliteError("master dataset undefined");
    const std::string name = plainClassName(master);
    if (!equalsIgnoringCase(name.substr(0, 7), "TSqlite"))
        throw ESqliteError("master dataset " + name + " is not of TSqliteBaseQuery type");
}

void TSqliteBaseQuery::InternalOpen()
{
    reader_.Clear();
    layout_.Clear();
    if (!connection_)
        throw ESqliteError("no database connection");
    if (!connection_->Connected())
        connection_->Open();

    std::string sql = statementText_;
    if (connection_->Connected() && masterSource_) {
        checkMaster();
        setMasterSource(masterSource_); // a chain may have closed into a circle since
        auto *master = static_cast<TSqliteBaseQuery *>(MasterDataSet());
        masterCondition_ = buildMasterCondition();
        if (!masterCondition_.empty())
            sql += (StatementHasWhere() ? " and " : " where ") + masterCondition_;
        if (std::find(master->details_.begin(), master->details_.end(), this) == master->details_.end())
            master->details_.push_back(this);
    }
    const std::string orderBy = OrderByClause();
    if (!orderBy.empty())
        sql += " order by " + orderBy;
    if (maxResults_ != 0)
        sql += " limit " + std::to_string(maxResults_);
    if (startResult_ != 0)
        sql += " offset " + std::to_string(startResult_);
    openedSQL_ = sql;

    cache_ = std::make_unique<TFResult>(1, &layout_);
    if (uniDirectional_) {
        statement_ = connection_->PrepareQuery(sql, reader_);
        uniRow_.Reset(layout_);
        uniHasRow_ = false;
        uniMoved_ = false;
        fetchUniRow();
    } else if (connection_->Connected()) {
        const std::string table = ChunkedTable();
        const bool allRows = !table.empty() && masterCondition_.empty() && maxResults_ == 0 && startResult_ == 0 &&
                             params_.Count() == 0;
        std::optional<TWriteMark> mark;
        if (allRows && kept_) {
            mark = connection_->WriteMark(table);
            if (adoptKeptRead(sql, table, orderBy, *mark))
                return;
        }
        if (allRows && orderBy.empty())
            openInChunks(sql, table);
        else
            RunQuery(sql);
        if (allRows) {
            readMark_ = mark;
            readTable_ = table;
        }
    }
    if (layout_.Count() == 0 && fieldDefs_.Count() > 0)
        layout_.Build(fieldDefs_);
    // A statement that was not run (the semicolon rule) leaves an empty cache
    // that must still hold records of the fields' size.
    if (cache_->Count() == 0 && cache_->RecordSize() != std::max(layout_.DataSize(), 1))
        cache_ = std::make_unique<TFResult>(layout_.DataSize(), &layout_);
}

bool TSqliteBaseQuery::adoptKeptRead(const std::string &sql, const std::string &table, const std::string &orderBy,
                                     const TWriteMark &mark)
{
    std::optional<TKeptRead> read = kept_->Take(sql, mark);
    // The same rows in another order are put in this one: the engine sorts
    // rowids only, a fraction of reading every row again.
    const bool reorder = !read;
    if (reorder)
        read = kept_->TakeOfTable(table, mark);
    if (!read)
        return false;
    if (reorder && !read->rows->ReorderByRowids(rowidsInOrder(table, orderBy)))
        return false; // the rows are not the table's as the order finds them: read anew
    fieldDefs_ = std::move(read->defs);
    layout_ = std::move(read->layout);
    cache_ = std::move(read->rows);
    readMark_ = mark;
    readTable_ = table;
    return true;
}

std::vector<int64_t> TSqliteBaseQuery::rowidsInOrder(const std::string &table, const std::string &orderBy)
{
    const engine::StatementHandle statement = connection_->CompileQuietly(
        "select rowid from " + quotedSqlName(table) + " order by " + (orderBy.empty() ? std::string("rowid") : orderBy));
    std::vector<int64_t> rowids;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        rowids.push_back(sqlite3_column_int64(statement.get(), 0));
    if (rc != SQLITE_DONE) {
        sqlite3_reset(statement.get());
        connection_->RaiseEngineError();
    }
    return rowids;
}

void TSqliteBaseQuery::InternalClose()
{
    moreRows_.stop();
    moreRows_.setInterval(0);
    if (lockTries_ >= kQuietLockTries)
        noteReadWaiting(false);
    lockTries_ = 0;
    if (kept_ && readMark_ && !pending_ && cache_)
        kept_->Keep({openedSQL_, readTable_, fieldDefs_, layout_, std::move(cache_), *readMark_});
    readMark_.reset();
    pending_.reset();
    if (connection_)
        connection_->CloseStatement(std::move(statement_));
    statement_.reset();
    uniRow_.clear();
    uniHasRow_ = false;
    cache_.reset();
}

void TSqliteBaseQuery::fetchUniRow()
{
    uniHasRow_ = statement_ && connection_->FetchRow(statement_.get(), reader_);
    if (uniHasRow_)
        std::swap(uniRow_, reader_.Record());
}

void TSqliteBaseQuery::RunQuery(const std::string &sql)
{
    // The statement takes over the row reader a table's read goes on with.
    FinishReading();
    BusyCursor cursor(sqlCursor_);
    connection_->RunQuery(sql, reader_, params_);
}

void TSqliteBaseQuery::setKeepsReads(bool keep)
{
    if (!keep)
        kept_.reset();
    else if (!kept_)
        kept_ = std::make_unique<TKeptReads>();
}

bool TSqliteBaseQuery::writeMarkHolds() const
{
    return readMark_ && connection_ && connection_->Connected() &&
           connection_->OwnWriteMark(readTable_, *readMark_) == *readMark_;
}

void TSqliteBaseQuery::settleWriteMark(bool held)
{
    if (held && connection_ && connection_->Connected())
        readMark_ = connection_->OwnWriteMark(readTable_, *readMark_);
    else
        readMark_.reset();
}

void TSqliteBaseQuery::openInChunks(const std::string &sql, const std::string &table)
{
    BusyCursor cursor(sqlCursor_);
    ++opens_;
    auto read = std::make_unique<TChunkedRead>(*connection_, reader_, sql, quotedSqlName(table));
    read->Start(kFirstRows);
    if (!read->Done()) {
        pending_ = std::move(read);
        moreRows_.start();
    }
}

void TSqliteBaseQuery::readMoreRows()
{
    // Not while a connection waits for a lock (the windows only paint) nor
    // inside a read of this dataset.
    if (!pending_ || reading_ || waitingForLock())
        return;
    const ReadingScope reading(reading_);
    QElapsedTimer turn;
    turn.start();
    bool stopped = false;
    try {
        // From the event loop the read must not hold up the user for the
        // connection's time-out: it tries again later.
        const TNoLockWait noWait(*connection_);
        while (!stopped && pending_ && !pending_->Done() && turn.elapsed() < kReadTurnMs)
            stopped = !pending_->ReadMore(kChunkRows);
        // What the column widths need of the new rows, while the user waits
        // for nothing.
        cache_->SpanNewRows();
    } catch (...) {
        endChunkedRead();
        reportErrorLater(std::current_exception());
        return;
    }
    settleLockRetry(stopped);
    if (pending_ && pending_->Done())
        endChunkedRead();
}

void TSqliteBaseQuery::settleLockRetry(bool stopped) const
{
    if (stopped) {
        if (++lockTries_ == kQuietLockTries)
            noteReadWaiting(true);
        moreRows_.setInterval(kLockRetryMs);
        return;
    }
    if (lockTries_ >= kQuietLockTries)
        noteReadWaiting(false);
    lockTries_ = 0;
    moreRows_.setInterval(0);
}

void TSqliteBaseQuery::FinishReading()
{
    readUpTo(INT_MAX);
    // Whoever asked goes on as if every row were here: a read that could
    // not run now (inside a lock wait) must not pass for a finished one.
    if (pending_)
        throw EFileInUse(fileInUseMessage({}));
}

void TSqliteBaseQuery::readUpTo(int index) const
{
    if (!pending_ || index < cache_->Count())
        return;
    // A window painting while a connection waits for a lock, or while this
    // read waits, shows what is read; the rest comes after the wait.
    if (reading_ || waitingForLock())
        return;
    const ReadingScope reading(reading_);
    // A view that paints reads what it can now; a lock leaves the rest to
    // the background read.
    const bool painting = paintingNow();
    std::optional<TNoLockWait> noWait;
    if (painting)
        noWait.emplace(*connection_);
    BusyCursor cursor(!painting && sqlCursor_ && index - cache_->Count() > kChunkRows);
    try {
        while (!pending_->Done() && index >= cache_->Count()) {
            if (!pending_->ReadMore(index == INT_MAX ? kChunkRows * 4
                                                     : std::max(kChunkRows, index - cache_->Count() + 1))) {
                if (painting)
                    return;
                // The lock outlasted the connection's wait: the caller hears
                // it, and the read goes on from the event loop, so the rows
                // read so far are never taken for the whole table.
                connection_->RaiseEngineErrorFor(openedSQL_);
            }
        }
    } catch (const EFileInUse &) {
        throw;
    } catch (...) {
        endChunkedRead();
        throw;
    }
    settleLockRetry(false);
    if (pending_->Done())
        endChunkedRead();
}

void TSqliteBaseQuery::endChunkedRead() const
{
    if (!pending_)
        return;
    const int announced = std::max(pending_->Expected(), cache_->Count());
    pending_.reset();
    moreRows_.stop();
    // When another program changed the table while it was read, the rows
    // there are now are the ones shown. The views hear it once back in the
    // event loop, as this may run inside one of them.
    const bool changed = cache_->Count() != announced;
    if (lockTries_ >= kQuietLockTries)
        noteReadWaiting(false);
    lockTries_ = 0;
    moreRows_.setInterval(0);
    auto *self = const_cast<TSqliteBaseQuery *>(this);
    if (changed && self->CurrentIndex >= cache_->Count())
        self->CurrentIndex = cache_->Count() - 1;
    QPointer<TSqliteBaseQuery> alive(self);
    runWhenNotWaiting(self, [alive, changed, opened = opens_] {
        if (alive && alive->Active() && alive->opens_ == opened)
            alive->Notify(changed ? TDataEvent::DataSetChange : TDataEvent::AllRowsRead);
    });
}

std::optional<TIntegerSpan> TSqliteBaseQuery::IntegerSpanOf(int field) const
{
    return cache_ && !uniDirectional_ ? cache_->IntegerSpanOf(field) : std::nullopt;
}

int TSqliteBaseQuery::CachedCount() const
{
    if (!cache_)
        return 0;
    return pending_ ? std::max(pending_->Expected(), cache_->Count()) : cache_->Count();
}

TRecordView TSqliteBaseQuery::CachedRecord(int index) const
{
    if (!cache_)
        return {};
    readUpTo(index);
    // A row not read yet, while a lock wait paints the window: shown empty.
    if (index >= cache_->Count())
        return {};
    return {cache_->RowAt(index), cache_->SideValuesAt(index)};
}

int32_t TSqliteBaseQuery::CachedBookmark(int index) const
{
    if (!cache_)
        return -1;
    readUpTo(index);
    return index < cache_->Count() ? cache_->BookmarkAt(index) : -1;
}

int TSqliteBaseQuery::CachedIndexOfBookmark(int32_t id) const
{
    return cache_ ? cache_->IndexOfBookmark(id) : -1;
}

int64_t TSqliteBaseQuery::RowidAt(int index) const
{
    if (!cache_)
        return -1;
    readUpTo(index);
    return index < cache_->Count() ? cache_->RowidAt(index) : -1;
}

TRecordView TSqliteBaseQuery::BrowseRecord() const
{
    if (uniDirectional_)
        return uniHasRow_ ? uniRow_.view() : TRecordView();
    return CachedRecord(CurrentIndex);
}

uint8_t *TSqliteBaseQuery::BlobStoreRecord()
{
    switch (State()) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
        return EditRecord().data();
    case TDataSetState::dsBrowse:
        if (uniDirectional_)
            return uniHasRow_ ? uniRow_.data() : nullptr;
        return cache_ ? cache_->RowAt(CurrentIndex) : nullptr;
    default:
        return nullptr;
    }
}

bool TSqliteBaseQuery::Utf8Mode() const
{
    return connection_ && connection_->Utf8Mode();
}

const TField *TSqliteBaseQuery::ValueSource(const TField &field) const
{
    if (masterFields_.empty() || !masterSource_)
        return nullptr;
    TDataSet *master = MasterDataSet();
    if (!master || master == this || !master->Active())
        return nullptr;
    const std::string text = toLowerAscii(masterFields_);
    if (text.find(toLowerAscii(field.FieldName())) == std::string::npos)
        return nullptr;
    for (int i = 0; i < master->FieldCount(); ++i) {
        const TField *candidate = master->Fields()[i];
        if (text.find(toLowerAscii(candidate->DisplayName())) != std::string::npos)
            return candidate;
    }
    return nullptr;
}

void TSqliteBaseQuery::UnknownBookmark()
{
    if (!uniDirectional_)
        TDataSet::UnknownBookmark();
}

void TSqliteBaseQuery::CheckCanModify()
{
    if (uniDirectional_)
        throw ESqliteError(text::toGbk(QStringLiteral("无法修改单向数据集")));
    // A write comes after every row is read: a row it adds or renumbers
    // must not be read again as one of the table's.
    FinishReading();
}

bool TSqliteBaseQuery::InternalPost()
{
    // A plain query has no table to write to.
    throw ESqliteError("Cannot post into a read-only dataset");
}

void TSqliteBaseQuery::InternalDelete()
{
    throw ESqliteError("Cannot delete from a read-only dataset");
}

void TSqliteBaseQuery::First()
{
    if (!uniDirectional_) {
        TDataSet::First();
        return;
    }
    CheckActive();
    if (uniMoved_)
        throw ESqliteError(text::toGbk(QStringLiteral("单向数据集不允许FIRST操作")));
}

void TSqliteBaseQuery::Last()
{
    if (!uniDirectional_) {
        FinishReading();
        TDataSet::Last();
        return;
    }
    CheckActive();
    while (uniHasRow_) {
        uniMoved_ = true;
        fetchUniRow();
    }
    eof_ = true;
}

void TSqliteBaseQuery::Next()
{
    if (!uniDirectional_) {
        TDataSet::Next();
        return;
    }
    CheckActive();
    if (eof_)
        return;
    scroll([this] {
        uniMoved_ = true;
        fetchUniRow();
        bof_ = false;
        eof_ = !uniHasRow_;
    });
}

void TSqliteBaseQuery::Prior()
{
    if (uniDirectional_)
        throw ESqliteError("operation PRIOR not allowed on unidirectional dataset");
    TDataSet::Prior();
}

int TSqliteBaseQuery::RecordCount() const
{
    return uniDirectional_ ? 0 : TDataSet::RecordCount();
}

int TSqliteBaseQuery::RecNo()
{
    const int n = TDataSet::RecNo();
    for (TSqliteBaseQuery *detail : Details())
        detail->RequeryDetail();
    return n;
}

void TSqliteBaseQuery::InsertRecord(const std::vector<std::string> &values)
{
    if (readOnly_)
        throw ESqliteError("Cannot write to a read-only dataset");
    TDataSet::InsertRecord(values);
}

void TSqliteBaseQuery::AppendRecord(const std::vector<std::string> &values)
{
    if (readOnly_)
        throw ESqliteError("Cannot write to a read-only dataset");
    TDataSet::AppendRecord(values);
}

void TSqliteBaseQuery::RequeryDetail()
{
    if (requerying_)
        return;
    requerying_ = true;
    try {
        Close();
        masterCondition_ = buildMasterCondition();
        if (!masterCondition_.empty())
            Open();
    } catch (...) {
        requerying_ = false;
        throw;
    }
    requerying_ = false;
}

void TSqliteBaseQuery::DataEventForDetails(TDataEvent event)
{
    if (details_.empty() || (event != TDataEvent::DataSetChange && event != TDataEvent::DataSetScroll))
        return;
    for (TSqliteBaseQuery *detail : Details()) {
        const bool masterHasRow = Active() && ActiveRecord() && FieldCount() > 0;
        if (!masterHasRow || Fields()[0]->IsNull())
            detail->Close();
        else
            detail->RequeryDetail();
    }
}

void TSqliteBaseQuery::CacheInsertActive(int64_t rowid)
{
    cache_->InsertRow(CurrentIndex, std::move(EditRecord()), rowid);
}

void TSqliteBaseQuery::CacheUpdateActive()
{
    cache_->ReplaceRow(CurrentIndex, std::move(EditRecord()));
}

void TSqliteBaseQuery::CacheDeleteCurrent()
{
    const int row = CurrentIndex;
    Notify(TDataEvent::RowsAboutToBeRemoved, row);
    cache_->DeleteRow(row);
    if (CurrentIndex >= cache_->Count())
        CurrentIndex -= 1;
    Notify(TDataEvent::RowsRemoved, row);
}

std::unique_ptr<TSqliteBlobStream> TSqliteBaseQuery::CreateBlobStream(TField &field, TBlobStreamMode mode)
{
    if (!field.IsBlob())
        throw EInvalidCast(text::toGbk(QStringLiteral("无效的类型转换")));
    return std::make_unique<TSqliteBlobStream>(field, mode, *this);
}

} // namespace torvik::dataset
