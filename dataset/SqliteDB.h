#pragma once

// TSqliteDB: the connection component. It owns the engine handle of one
// database file, runs SQL with parameters bound from a field list, begins and
// ends transactions, and turns engine failures into exceptions that carry the
// engine's message and the SQL text.
//
// Properties are read with PropertyName() and written with setPropertyName().
// Texts are the system's 8-bit (GBK) bytes; file paths are QString.

#include "dataset/SqliteComponents.h"
#include "engine/Handles.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;
class QCollator;

namespace torvik::dataset {

class TFields;
class TParams;
class TRowReader;
class TStatementCache;
class TSqliteBaseQuery;
class TSqliteDB;
class TWriteHistory;

using TSqliteNotifyEvent = std::function<void(TSqliteDB &)>;

// What rows read from a table are checked against before they are shown
// again: the connection they were read through, the commits of every other
// connection (the engine's data version), and this connection's own rows
// written to the table and written where no table was told (the engine's
// quick clearing of a whole table).
struct TWriteMark {
    uint64_t connection = 0;
    int64_t dataVersion = -1;
    uint64_t tableWrites = 0;
    uint64_t untoldWrites = 0;
    bool operator==(const TWriteMark &) const = default;
};
using TSqliteScalarFunction = void (*)(sqlite3_context *, int, sqlite3_value **);

class TSqliteDB : public QObject {
    Q_OBJECT
public:
    explicit TSqliteDB(QObject *owner = nullptr);
    ~TSqliteDB() override;

    int TimeOut() const { return timeOut_; }
    void setTimeOut(int milliseconds);
    const std::string &CharacterEncoding() const { return characterEncoding_; }
    void setCharacterEncoding(const std::string &v) { characterEncoding_ = v; }
    const std::string &TransactionType() const { return transactionType_; }
    void setTransactionType(const std::string &v) { transactionType_ = v; }
    const QString &Database() const { return database_; }
    void setDatabase(const QString &value);
    // The file exactly as given: no default extension, nothing trimmed (for
    // tools that were handed a path).
    void setDatabasePath(const QString &path) { database_ = path; }
    QString DefaultExt() const;
    void setDefaultExt(const QString &v) { defaultExt_ = v; }
    const QString &DefaultDir() const { return defaultDir_; }
    void setDefaultDir(const QString &v) { defaultDir_ = v; }
    const std::string &Version() const { return version_; }
    bool Connected() const { return connected_; }
    void setConnected(bool connected);
    void Open() { setConnected(true); }
    void Close() { setConnected(false); }
    bool MustExist() const { return mustExist_; }
    void setMustExist(bool v) { mustExist_ = v; }
    TSqliteInlineSQL *InlineSQL() const { return inlineSQL_; }
    void setInlineSQL(TSqliteInlineSQL *v) { inlineSQL_ = v; }
    bool ExecuteInlineSQL() const { return executeInlineSQL_; }
    void setExecuteInlineSQL(bool v) { executeInlineSQL_ = v; }
    TSqlitePragma *Pragma() const { return pragma_; }
    void setPragma(TSqlitePragma *v) { pragma_ = v; }
    TSqliteLog *Log() const { return log_; }
    void setLog(TSqliteLog *v) { log_ = v; }

    TSqliteNotifyEvent BeforeConnect;
    TSqliteNotifyEvent AfterConnect;
    TSqliteNotifyEvent BeforeDisconnect;
    TSqliteNotifyEvent AfterDisconnect;
    TSqliteNotifyEvent OnBusy;

    // Whether a statement that meets another program's lock waits for it
    // (up to TimeOut, the windows painting meanwhile) or fails at once: a
    // read from the event loop tries again later instead of holding up the
    // user, and a question the answer of which may be unknown does not wait.
    bool WaitsForLocks() const { return waitsForLocks_; }
    void setWaitsForLocks(bool wait) { waitsForLocks_ = wait; }

    sqlite3 *Handle() const { return handle_.get(); }
    bool Utf8Mode() const { return utf8Mode_; }
    const std::string &LastSQL() const { return lastSQL_; }

    // Runs the statement(s) of sql, binding ":name" parameters from fields.
    // Answers the last engine result code (0 on success).
    int ExecSQL(const std::string &sql, const TFields *fields = nullptr);
    // Runs a statement a table built. `sql` is the statement as written
    // (quoted in errors); `shape` is the text compiled, once for every row:
    // its k-th "?" binds field fieldOfParameter[k], and when a rowid is given
    // its last "?" takes it.
    int ExecTableStatement(const std::string &sql, const std::string &shape, const std::vector<int> &fieldOfParameter,
                           const TFields &fields, std::optional<int64_t> rowid);

    void StartTransaction(const std::string &kind = {});
    void BeginTransaction();
    void BeginDeferred();
    void BeginImmediate();
    void BeginExclusive();
    void Commit();
    void Rollback();

    void GetColumnNames(const std::string &tableName, std::vector<std::string> &list);
    bool NotADatabase();
    // Defined with the page codec (dataset/SqliteDBKeys.cpp).
    bool SetKey(const std::string &password);
    bool Rekey(const std::string &password);
    int CreateFunction(const std::string &name, int argCount, TSqliteScalarFunction impl);
    void ApplyPragmas();
    // Resets a statement of a dataset's query run; the handle finalizes it.
    void CloseStatement(engine::StatementHandle statement);
    [[noreturn]] void RaiseEngineError();
    // The same for a statement run outside ExecSQL, named in the message.
    [[noreturn]] void RaiseEngineErrorFor(const std::string &sql);
    // The text RaiseEngineError raises: engine message, CR LF, "SQL语句:",
    // LastSQL; when the file stayed locked past the time-out, the lock
    // message instead (EFileInUse), which says that nothing changed.
    std::string engineErrorMessage() const;
    // Whether the last failure was another program's lock outlasting the
    // time-out.
    bool FailedOnLock() const;
    // The engine's message for a user: the lock message for a busy file.
    std::string UserEngineMessage() const;
    // The engine's (or the codec's) message about the last failure alone.
    std::string EngineMessage() const;

    // The dataset side, over the query's row reader: compile a query's
    // statement and describe its columns (none under the semicolon rule);
    // step once, reading a row (false at the end); run it and cache all rows.
    engine::StatementHandle PrepareQuery(const std::string &sql, TRowReader &reader);
    // Compiles one statement of our own (GBK text, converted in UTF-8 mode),
    // raising the engine's error with the text.
    engine::StatementHandle CompileStatement(const std::string &sql);
    // The same for a statement a dataset runs on the side of the query the
    // user opened: an error still names that query.
    engine::StatementHandle CompileQuietly(const std::string &sql);
    // The mark of a table now (its name as the user gives it); Connected().
    TWriteMark WriteMark(const std::string &table);
    // The same without asking the engine for its data version, which only
    // the commits of other connections change.
    TWriteMark OwnWriteMark(const std::string &table, const TWriteMark &since) const;

    // Runs a read that must not wait for another program's lock (a poll, a
    // check of kept rows): the connection does not wait for locks while it runs (TNoLockWait), so a
    // statement meeting the lock fails at once, and back afterwards. Answers
    // false when the file was locked (try again later); other failures pass.
    bool ReadWithoutWaiting(const std::function<void()> &read);
    // The engine's data version now, which every commit of another
    // connection to the file changes; none while the file is locked.
    std::optional<int64_t> DataVersionNow();
    // Whether a statement of this connection is being stepped (also while it
    // waits in the busy handler) or a transaction is open: nothing else may
    // use the connection then.
    bool InUse() const;

    // Reads the rows every query of this connection still has to read, so a
    // write finds each query's rows whole (a row it adds is not read twice).
    void FinishPendingReads();
    bool FetchRow(sqlite3_stmt *statement, TRowReader &reader);
    void RunQuery(const std::string &sql, TRowReader &reader, const TParams &params);

    // The undo history of what this connection writes: none until asked
    // for; it follows the connection across reconnects and ends when it
    // closes or the file is re-keyed.
    TWriteHistory *WriteHistory() const { return history_.get(); }
    void setKeepWriteHistory(bool keep);

    // For the collations: texts as the engine holds them, compared with the
    // user's locale rules.
    int CompareText(const char *a, int aLength, const char *b, int bLength, bool ignoreCase) const;

private:
    // A query registers while its Connection is this one, so that closing
    // the connection finds the datasets it must close.
    friend class TSqliteBaseQuery;
    void registerQuery(TSqliteBaseQuery &query);
    void unregisterQuery(TSqliteBaseQuery &query);

    // The engine's busy handler: sleeps in short slices up to TimeOut, the
    // windows painting between them (dataset/UiHooks lockWaitSlice).
    static int busyHandler(void *self, int attempt);
    bool waitForLock(int attempt);
    void applyTimeOut();
    [[noreturn]] void raiseFailure(const std::string &sql);
    void openDatabase();
    void closeDatabase();
    void selectEncoding();
    QString resolvePath();
    void runInlineSQL();
    bool connectFirst();
    // The text handed to the engine: converted to UTF-8 in UTF-8 mode.
    std::string engineText(const std::string &sql) const;
    // Compiles the first statement of an engine text, raising the engine's
    // error; none for white space or a comment. `tail` receives the rest of
    // the same text.
    engine::StatementHandle Prepare(const char *engineText, const char **tail);
    int execText(const std::string &text, const TFields *fields, const std::vector<int> *fixedBinding,
                 std::optional<int64_t> rowid);
    int runStatement(sqlite3_stmt *statement, const std::vector<std::string> &parameterNames,
                     const TFields *fields, std::vector<int> *fieldOfParameter, bool resolved, bool &abandoned);

    int timeOut_ = 0;
    bool waitsForLocks_ = true;
    bool inBusyHandler_ = false;
    int64_t lockWaitStartMs_ = 0;
    std::string characterEncoding_;
    std::string transactionType_;
    QString database_;
    QString defaultExt_ = QStringLiteral(".DB");
    QString defaultDir_;
    std::string version_;
    bool connected_ = false;
    bool mustExist_ = false;
    QPointer<TSqliteInlineSQL> inlineSQL_;
    bool executeInlineSQL_ = false;
    QPointer<TSqlitePragma> pragma_;
    QPointer<TSqliteLog> log_;

    // Declared before the statement cache: the cached statements are
    // finalized before the handle closes.
    engine::ConnectionHandle handle_;
    bool utf8Mode_ = true;
    std::string lastSQL_;
    std::unique_ptr<TStatementCache> statements_;
    std::unique_ptr<QCollator> collator_;
    std::unique_ptr<QCollator> collatorNoCase_;
    std::vector<TSqliteBaseQuery *> queries_;
    // Rows written through this connection, by table (lower-case name).
    static void rowWritten(void *self, int operation, const char *database, const char *table, int64_t rowid);
    uint64_t session_ = 0;
    std::map<std::string, uint64_t> tableWrites_;
    uint64_t toldWrites_ = 0;
    std::unique_ptr<TWriteHistory> history_;
};

// Lets a connection's statements fail at once on another program's lock
// for the lifetime of the object.
class TNoLockWait {
public:
    explicit TNoLockWait(TSqliteDB &db) : db_(db), before_(db.WaitsForLocks()) { db_.setWaitsForLocks(false); }
    ~TNoLockWait() { db_.setWaitsForLocks(before_); }
    TNoLockWait(const TNoLockWait &) = delete;
    TNoLockWait &operator=(const TNoLockWait &) = delete;

private:
    TSqliteDB &db_;
    bool before_;
};

// The semicolon rule: a text with two or more statement-ending ";" (not those
// in literals, quoted names or comments) and fewer than two "CREATE"
// (upper-cased) is not run at all.
bool SkippedBySemicolonRule(const std::string &sql);

} // namespace torvik::dataset
