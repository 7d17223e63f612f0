#pragma once

// TSqliteBaseQuery: a dataset over one SQL statement, run through its
// Connection. Opening reads the whole result into the result cache (a whole
// table: the first rows, the rest from the event loop, see TChunkedRead);
// then navigation, bookmarks and field reads work on memory. It writes nothing
// itself: TSqliteTable posts and deletes, then updates the cache through the
// protected operations here.

#include "dataset/DataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Params.h"
#include "dataset/ResultCache.h"
#include "dataset/RowReader.h"
#include "dataset/SqliteDB.h"
#include "engine/Handles.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace torvik::dataset {

class TChunkedRead;
class TKeptReads;
class TSqliteDB;
class TDataSource;
class TSqliteBlobStream;

enum class TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

class TSqliteBaseQuery : public TDataSet {
    Q_OBJECT
public:
    explicit TSqliteBaseQuery(QObject *owner = nullptr);
    ~TSqliteBaseQuery() override;

    TSqliteDB *Connection() const { return connection_; }
    void setConnection(TSqliteDB *connection);
    bool AutoCommit() const { return autoCommit_; }
    void setAutoCommit(bool v) { autoCommit_ = v; }
    const std::string &TransactionType() const { return transactionType_; }
    void setTransactionType(const std::string &v) { transactionType_ = v; }
    bool SQLiteDateFormat() const { return sqliteDateFormat_; }
    void setSQLiteDateFormat(bool v) { sqliteDateFormat_ = v; }
    const std::string &TableDateFormat() const { return tableDateFormat_; }
    void setTableDateFormat(const std::string &v) { tableDateFormat_ = v; }
    int MaxResults() const { return maxResults_; }
    void setMaxResults(int v) { maxResults_ = v; }
    int StartResult() const { return startResult_; }
    void setStartResult(int v) { startResult_ = v; }
    bool TypeLess() const { return reader_.TypeLess(); }
    void setTypeLess(bool v) { reader_.setTypeLess(v); }
    const std::string &MasterFields() const { return masterFields_; }
    void setMasterFields(const std::string &v) { masterFields_ = v; }
    TDataSource *MasterSource() const { return masterSource_; }
    // EDatabaseError "circular references are not allowed" when the source
    // leads back to this dataset.
    void setMasterSource(TDataSource *source);
    bool SQLCursor() const { return sqlCursor_; }
    void setSQLCursor(bool v) { sqlCursor_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; }
    bool UniDirectional() const { return uniDirectional_; }
    void setUniDirectional(bool v) { uniDirectional_ = v; }

    TParams &Params() { return params_; }
    // The SQL run at the next open (the table builds it before each open).
    const std::string &StatementText() const { return statementText_; }
    void setStatementText(const std::string &sql) { statementText_ = sql; }
    // The statement of the last open, with master condition and clauses.
    const std::string &OpenedSQL() const { return openedSQL_; }
    const std::string &MasterCondition() const { return masterCondition_; }
    std::vector<TSqliteBaseQuery *> Details() const;

    // Close, rebuild the master condition, and open again when there is one.
    virtual void RequeryDetail();

    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    int RecordCount() const override;
    int RecNo() override;
    void InsertRecord(const std::vector<std::string> &values) override;
    void AppendRecord(const std::vector<std::string> &values) override;

    // The row id of the cached row at index, -1 outside.
    int64_t RowidAt(int index) const;

    // While a table's rows are still being read from the event loop; every
    // row is there as soon as it is asked for, and the count is the table's.
    bool StillReading() const { return bool(pending_); }
    // Reads the rows still unread now (with the wait cursor).
    void FinishReading();
    int RowsInMemory() const override { return cache_ ? cache_->Count() : 0; }
    std::optional<TIntegerSpan> IntegerSpanOf(int field) const override;
    // Whether the rows of a whole table are kept when the dataset closes and
    // shown again by an open of the same statement, as long as nothing was
    // written to the table since (a window turning its pages).
    void setKeepsReads(bool keep);
    int CurrentRecordIndex() const { return CurrentIndex; }

    std::unique_ptr<TSqliteBlobStream> CreateBlobStream(TField &field, TBlobStreamMode mode);
    // The record a closing blob stream stores into: the record being edited
    // or inserted, else the current cached row itself; none without one.
    uint8_t *BlobStoreRecord();

    bool Utf8Mode() const override;
    // In a detail, a field whose name occurs (ignoring case) in MasterFields
    // reads the first master field whose display name occurs there.
    const TField *ValueSource(const TField &field) const override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int CachedCount() const override;
    TRecordView CachedRecord(int index) const override;
    int32_t CachedBookmark(int index) const override;
    int CachedIndexOfBookmark(int32_t id) const override;
    bool InternalPost() override;
    void InternalDelete() override;
    void UnknownBookmark() override;
    void CheckCanModify() override;
    TRecordView BrowseRecord() const override;
    void DataEventForDetails(TDataEvent event) override;

    // Runs a statement through the connection, its rows (if any) into the cache.
    void RunQuery(const std::string &sql);

    // Clause hooks of descendants.
    virtual std::string OrderByClause() const { return {}; }
    // The table whose rows, all of them, the statement reads (in chunks
    // when unsorted); empty for anything else.
    virtual std::string ChunkedTable() const { return {}; }
    virtual bool StatementHasWhere() const { return false; }

    // Runs a write of the dataset's own rows (a post, a delete), whose result
    // the cache takes over: kept rows stay valid through it when nothing else
    // wrote to the table before.
    template <typename Fn>
    auto WritingOwnRows(Fn &&fn) -> decltype(fn());

    // Cache updates after a statement succeeded.
    void CacheInsertActive(int64_t rowid);
    void CacheUpdateActive();
    void CacheDeleteCurrent();
    // The detail columns named in MasterFields, each with its master field.
    std::vector<std::pair<std::string, std::string>> MasterPairs() const;
    TDataSet *MasterDataSet() const;

private:
    std::string buildMasterCondition() const;
    void checkMaster() const;
    void connectionGone();
    void fetchUniRow();
    void openInChunks(const std::string &sql, const std::string &table);
    // Reads from the event loop for a short while, then lets it run.
    void readMoreRows();
    // Makes the row at index read (all of them for INT_MAX).
    void readUpTo(int index) const;
    void endChunkedRead() const;
    // After a turn of reading: stopped by another program's lock, it tries
    // again later (the status bar told after a while), else it reads on.
    void settleLockRetry(bool stopped) const;
    // Shows a kept read of the statement, or of the same table's rows in
    // another order put in this one; false when there is none that holds.
    bool adoptKeptRead(const std::string &sql, const std::string &table, const std::string &orderBy,
                       const TWriteMark &mark);
    std::vector<int64_t> rowidsInOrder(const std::string &table, const std::string &orderBy);
    // After a write of the dataset's own rows; held: the mark held before it.
    void settleWriteMark(bool held);
    bool writeMarkHolds() const;

    QPointer<TSqliteDB> connection_;
    bool autoCommit_ = false;
    std::string transactionType_;
    bool sqliteDateFormat_ = true;
    std::string tableDateFormat_;
    int maxResults_ = 0;
    int startResult_ = 0;
    std::string masterFields_;
    QPointer<TDataSource> masterSource_;
    bool sqlCursor_ = true;
    bool readOnly_ = false;
    bool uniDirectional_ = false;

    TParams params_;
    std::string statementText_;
    std::string openedSQL_;
    std::string masterCondition_;
    std::vector<QPointer<TSqliteBaseQuery>> details_;
    bool requerying_ = false;

    std::unique_ptr<TFResult> cache_;
    TRowReader reader_{fieldDefs_, layout_, cache_};
    // The table's rows still to read. Reading a row that is asked for changes
    // nothing a caller sees (the count already is the table's), so const
    // reads may do it.
    mutable std::unique_ptr<TChunkedRead> pending_;
    mutable QTimer moreRows_;
    // Turns of the event loop in a row that met another program's lock.
    mutable int lockTries_ = 0;
    // While rows are being read: a window painting meanwhile reads none.
    mutable bool reading_ = false;
    class ReadingScope {
    public:
        explicit ReadingScope(bool &flag) : flag_(flag) { flag_ = true; }
        ~ReadingScope() { flag_ = false; }
        ReadingScope(const ReadingScope &) = delete;
        ReadingScope &operator=(const ReadingScope &) = delete;

    private:
        bool &flag_;
    };
    uint64_t opens_ = 0; // tells a late notice of a read's end from a newer open
    std::unique_ptr<TKeptReads> kept_;
    // The mark of the rows read from a whole table while the cache still
    // shows that table as it is; none once it may not.
    std::optional<TWriteMark> readMark_;
    std::string readTable_;
    // Unidirectional reading: the statement being stepped.
    engine::StatementHandle statement_;
    // Unidirectional reading: the one row fetched last.
    TRecord uniRow_;
    bool uniHasRow_ = false;
    bool uniMoved_ = false;
};

template <typename Fn>
auto TSqliteBaseQuery::WritingOwnRows(Fn &&fn) -> decltype(fn())
{
    const bool held = writeMarkHolds();
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            settleWriteMark(held);
        } else {
            auto result = fn();
            settleWriteMark(held);
            return result;
        }
    } catch (...) {
        settleWriteMark(false);
        throw;
    }
}

} // namespace torvik::dataset
