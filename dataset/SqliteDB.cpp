#include "dataset/SqliteDB.h"

#include "codec/CodecVfs.h"
#include "codec/EngineMessage.h"
#include "dataset/AsciiText.h"
#include "dataset/CharacterPos.h"
#include "dataset/ChineseCollation.h"
#include "dataset/RowFunction.h"
#include "dataset/Errors.h"
#include "dataset/Field.h"
#include "dataset/RecordValues.h"
#include "dataset/SqliteBaseQuery.h"
#include "dataset/StatementCache.h"
#include "dataset/StatementEnds.h"
#include "dataset/Transaction.h"
#include "dataset/UiHooks.h"
#include "dataset/WriteHistory.h"
#include "text/Gbk.h"

#include <QCollator>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cassert>

namespace torvik::dataset {

namespace {

int collateNoCase(void *connection, int aLength, const void *a, int bLength, const void *b)
{
    return static_cast<TSqliteDB *>(connection)->CompareText(static_cast<const char *>(a), aLength,
                                                               static_cast<const char *>(b), bLength, true);
}

int collateWithCase(void *connection, int aLength, const void *a, int bLength, const void *b)
{
    return static_cast<TSqliteDB *>(connection)->CompareText(static_cast<const char *>(a), aLength,
                                                               static_cast<const char *>(b), bLength, false);
}

bool hasExtension(const QString &value)
{
    const qsizetype dot = value.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator = std::max(value.lastIndexOf(QLatin1Char('/')), value.lastIndexOf(QLatin1Char('\\')));
    return dot >= 0 && dot > separator;
}

bool isMemory(const QString &value)
{
    return value.compare(QLatin1String(":memory:"), Qt::CaseInsensitive) == 0;
}

bool isWhiteSpaceOnly(const char *text)
{
    for (; text && *text; ++text) {
        if (!isAsciiSpace(*text))
            return false;
    }
    return true;
}

// Paths and other Unicode texts put into a message: what GBK cannot hold
// shows as "?" there; messages are never stored.
std::string gbkForMessage(const QString &text)
{
    std::string out;
    for (const QChar c : text) {
        const QString one(c);
        out += text::isGbkEncodable(one) ? text::toGbk(one) : std::string("?");
    }
    return out;
}

} // namespace

bool SkippedBySemicolonRule(const std::string &sql)
{
    // Every post comes here with a text that has no semicolon at all: a
    // plain count answers that before the scanner reads the text as the
    // engine does.
    if (std::count(sql.begin(), sql.end(), ';') < 2 || countStatementEnds(sql, 2) < 2)
        return false;
    size_t creates = 0;
    static const char word[] = "CREATE";
    for (size_t i = 0; i + 6 <= sql.size(); ++i) {
        size_t k = 0;
        while (k < 6 && asciiUpper(sql[i + k]) == word[k])
            ++k;
        if (k == 6)
            ++creates;
    }
    return creates < 2;
}

TSqliteDB::TSqliteDB(QObject *owner) : QObject(owner), statements_(std::make_unique<TStatementCache>()) {}

TSqliteDB::~TSqliteDB()
{
    // The owner is going away: its handlers must not run against it now.
    BeforeDisconnect = AfterDisconnect = nullptr;
    try {
        closeDatabase();
    } catch (...) {
        reportError(std::current_exception());
    }
    // A handle still open (a connect that failed half-way) closes with its
    // member, after the statement cache declared below it.
}

void TSqliteDB::setTimeOut(int milliseconds)
{
    timeOut_ = milliseconds;
    if (connected_ && handle_)
        applyTimeOut();
}

void TSqliteDB::applyTimeOut()
{
    // The engine's own busy_timeout sleeps in one piece as far as the user
    // sees: the window would not paint for the whole time-out.
    sqlite3_busy_handler(handle_.get(), timeOut_ > 0 ? &TSqliteDB::busyHandler : nullptr, this);
}

int TSqliteDB::busyHandler(void *self, int attempt)
{
    return static_cast<TSqliteDB *>(self)->waitForLock(attempt) ? 1 : 0;
}

bool TSqliteDB::waitForLock(int attempt)
{
    // Short enough that a window paints smoothly, long enough that the
    // engine does not spin on the lock.
    constexpr int64_t kSliceMs = 20;
    if (!waitsForLocks_ || inBusyHandler_)
        return false;
    const int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (attempt == 0)
        lockWaitStartMs_ = now;
    const int64_t left = timeOut_ - (now - lockWaitStartMs_);
    if (left <= 0)
        return false;
    inBusyHandler_ = true;
    QThread::msleep(static_cast<unsigned long>(std::min(left, kSliceMs)));
    try {
        lockWaitSlice();
    } catch (...) {
        // Painting failed; the wait goes on, and the engine must not be
        // unwound through.
        reportErrorLater(std::current_exception());
    }
    inBusyHandler_ = false;
    return true;
}

bool TSqliteDB::ReadWithoutWaiting(const std::function<void()> &read)
{
    assert(handle_);
    const TNoLockWait quickly(*this);
    try {
        read();
    } catch (const EDatasetLayerError &) {
        const int code = sqlite3_errcode(handle_.get()) & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return false;
        throw;
    }
    return true;
}

std::optional<int64_t> TSqliteDB::DataVersionNow()
{
    if (!handle_)
        return std::nullopt;
    int64_t version = -1;
    const bool read = ReadWithoutWaiting([&] {
        const engine::StatementHandle statement = CompileQuietly("pragma data_version");
        if (sqlite3_step(statement.get()) != SQLITE_ROW) {
            // The legacy interface names the failure once the statement is reset.
            sqlite3_reset(statement.get());
            RaiseEngineError();
        }
        version = sqlite3_column_int64(statement.get(), 0);
    });
    return read ? std::optional<int64_t>(version) : std::nullopt;
}

bool TSqliteDB::InUse() const
{
    if (!handle_)
        return false;
    if (inBusyHandler_ || !sqlite3_get_autocommit(handle_.get()))
        return true;
    for (sqlite3_stmt *s = sqlite3_next_stmt(handle_.get(), nullptr); s; s = sqlite3_next_stmt(handle_.get(), s)) {
        if (sqlite3_stmt_busy(s))
            return true;
    }
    return false;
}

void TSqliteDB::setDatabase(const QString &value)
{
    QString v = value.trimmed();
    if (!v.isEmpty() && !hasExtension(v) && !isMemory(v))
        v += DefaultExt();
    database_ = v;
}

QString TSqliteDB::DefaultExt() const
{
    return defaultExt_.isEmpty() ? QStringLiteral(".DB") : defaultExt_;
}

void TSqliteDB::setConnected(bool connected)
{
    if (connected) {
        if (!connected_)
            openDatabase();
    } else {
        closeDatabase();
    }
}

void TSqliteDB::selectEncoding()
{
    utf8Mode_ = characterEncoding_.empty() || equalsIgnoringCase(characterEncoding_, "utf8");
}

QString TSqliteDB::resolvePath()
{
    if (isMemory(database_))
        return QStringLiteral(":memory:");
    QString path;
    if (!defaultDir_.isEmpty()) {
        if (!defaultDir_.endsWith(QLatin1Char('/')))
            defaultDir_ += QLatin1Char('/');
        path = defaultDir_ + database_;
    } else if (database_.contains(QLatin1Char('/'))) {
        path = database_;
    } else {
        path = QDir::currentPath() + QLatin1Char('/') + database_;
    }
    if (mustExist_ && !QFileInfo::exists(path))
        throw EDatabaseError("Database " + gbkForMessage(path) + " does not exist");
    return path;
}

void TSqliteDB::openDatabase()
{
    // Every connection goes through the page codec, keyed or not.
    codec::installCodecVfs();
    selectEncoding();
    if (database_.isEmpty())
        throw ESqliteError("Missing database property");
    const QString path = resolvePath();

    connected_ = true;
    version_ = sqlite3_libversion();
    handle_.reset();
    if (BeforeConnect)
        BeforeConnect(*this);

    // A connection lives on the thread that opened it, so the engine's
    // per-call locking only costs time (a lock per column read).
    engine::openConnection(path.toUtf8().constData(), handle_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    if (!handle_) {
        connected_ = false;
        throw ESqliteError("Cannot open database");
    }
    sqlite3 *const db = handle_.get();
    // Filters and the password probe use double-quoted string literals.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 1, nullptr);

    collator_ = std::make_unique<QCollator>(QLocale::system());
    collator_->setCaseSensitivity(Qt::CaseSensitive);
    collatorNoCase_ = std::make_unique<QCollator>(QLocale::system());
    collatorNoCase_->setCaseSensitivity(Qt::CaseInsensitive);
    static uint64_t sessions = 0;
    session_ = ++sessions;
    tableWrites_.clear();
    toldWrites_ = 0;
    sqlite3_update_hook(
        db, [](void *self, int op, const char *d, const char *t, sqlite3_int64 r) { rowWritten(self, op, d, t, r); }, this);
    sqlite3_create_collation(db, "systemnocase", SQLITE_UTF8, this, collateNoCase);
    sqlite3_create_collation(db, "system", SQLITE_UTF8, this, collateWithCase);
    // Sorted views order text columns by it (COLLATE ZHCN).
    registerChineseCollation(db, utf8Mode_);
    // Searches and column filters match whole characters by it.
    registerCharacterPos(db, utf8Mode_);
    // Bulk changes compute their values inside one statement through it.
    registerRowFunction(db);
    // Before any statement is compiled: a delete compiled without the hook
    // would truncate the table unseen.
    if (history_)
        history_->attach(db);

    if (AfterConnect)
        AfterConnect(*this);
    if (pragma_)
        ApplyPragmas();
    if (executeInlineSQL_ && inlineSQL_)
        runInlineSQL();
    if (connected_ && timeOut_ > 0)
        applyTimeOut();
}

void TSqliteDB::setKeepWriteHistory(bool keep)
{
    if (!keep) {
        history_.reset();
        return;
    }
    if (history_)
        return;
    history_ = std::make_unique<TWriteHistory>(*this);
    if (connected_ && handle_) {
        history_->attach(handle_.get());
        // Statements compiled before the hook may truncate a table unseen.
        statements_->Clear();
    }
}

void TSqliteDB::runInlineSQL()
{
    executeInlineSQL_ = false;
    std::string text;
    for (const std::string &line : inlineSQL_->SQL())
        text += line + "\r\n";
    InTransaction(*this, std::string(), [&] { ExecSQL(text); });
}

void TSqliteDB::registerQuery(TSqliteBaseQuery &query)
{
    assert(std::find(queries_.begin(), queries_.end(), &query) == queries_.end());
    queries_.push_back(&query);
}

void TSqliteDB::unregisterQuery(TSqliteBaseQuery &query)
{
    const auto found = std::find(queries_.begin(), queries_.end(), &query);
    assert(found != queries_.end());
    queries_.erase(found);
}

void TSqliteDB::rowWritten(void *self, int, const char *, const char *table, int64_t)
{
    auto *db = static_cast<TSqliteDB *>(self);
    ++db->tableWrites_[toLowerAscii(table)];
    ++db->toldWrites_;
}

TWriteMark TSqliteDB::OwnWriteMark(const std::string &table, const TWriteMark &since) const
{
    TWriteMark mark = since;
    mark.connection = handle_ ? session_ : 0;
    const auto found = tableWrites_.find(toLowerAscii(engineText(table)));
    mark.tableWrites = found == tableWrites_.end() ? 0 : found->second;
    mark.untoldWrites = handle_ ? uint64_t(sqlite3_total_changes64(handle_.get())) - toldWrites_ : 0;
    return mark;
}

TWriteMark TSqliteDB::WriteMark(const std::string &table)
{
    TWriteMark mark;
    if (!handle_)
        return mark;
    // Asked without waiting for a lock; an unknown version equals no other,
    // so rows read before are read again rather than trusted.
    static int64_t unknownVersions = -1;
    mark.dataVersion = --unknownVersions;
    const TNoLockWait quickly(*this);
    const engine::StatementHandle statement = CompileQuietly("pragma data_version");
    if (sqlite3_step(statement.get()) == SQLITE_ROW)
        mark.dataVersion = sqlite3_column_int64(statement.get(), 0);
    sqlite3_reset(statement.get());
    return OwnWriteMark(table, mark);
}

void TSqliteDB::FinishPendingReads()
{
    // A query's read may close another query through its handlers; the list
    // is taken first and each one looked up again.
    std::vector<QPointer<TSqliteBaseQuery>> reading;
    for (TSqliteBaseQuery *q : queries_) {
        if (q->StillReading())
            reading.emplace_back(q);
    }
    for (const QPointer<TSqliteBaseQuery> &q : reading) {
        if (q)
            q->FinishReading();
    }
}

void TSqliteDB::closeDatabase()
{
    if (!connected_)
        return;
    selectEncoding();
    if (BeforeDisconnect)
        BeforeDisconnect(*this);
    // Only the datasets of this connection's own owner close with it; one of
    // another owner stays open on its cache. A handler run by a close may
    // drop a query, so the list is taken first and each one looked up again.
    if (QObject *owner = parent()) {
        std::vector<QPointer<TSqliteBaseQuery>> sameOwner;
        for (TSqliteBaseQuery *q : queries_) {
            if (q->parent() == owner)
                sameOwner.emplace_back(q);
        }
        for (const QPointer<TSqliteBaseQuery> &q : sameOwner) {
            if (q && q->Connection() == this)
                q->Close();
        }
    }
    statements_->Clear();
    if (history_)
        history_->detach();
    handle_.reset();
    collator_.reset();
    collatorNoCase_.reset();
    if (AfterDisconnect)
        AfterDisconnect(*this);
    connected_ = false;
}

bool TSqliteDB::connectFirst()
{
    if (!connected_)
        Open();
    return connected_;
}

std::string TSqliteDB::engineText(const std::string &sql) const
{
    return utf8Mode_ ? text::gbkToUtf8(sql) : sql;
}

std::string TSqliteDB::EngineMessage() const
{
    return handle_ ? codec::engineErrorMessage(handle_.get()) : "not connected";
}

bool TSqliteDB::FailedOnLock() const
{
    return handle_ && (sqlite3_errcode(handle_.get()) & 0xFF) == SQLITE_BUSY;
}

std::string TSqliteDB::UserEngineMessage() const
{
    return FailedOnLock() ? fileInUseMessage(EngineMessage()) : EngineMessage();
}

std::string TSqliteDB::engineErrorMessage() const
{
    if (FailedOnLock())
        return fileInUseMessage(EngineMessage());
    std::string message = EngineMessage();
    if (message.size() > 255)
        message.resize(255);
    return message + "\r\n" + kSqlStatementMarker + lastSQL_;
}

void TSqliteDB::RaiseEngineError()
{
    if (FailedOnLock())
        throw EFileInUse(engineErrorMessage());
    throw EDatabaseError(engineErrorMessage());
}

void TSqliteDB::RaiseEngineErrorFor(const std::string &sql)
{
    lastSQL_ = sql;
    RaiseEngineError();
}

int TSqliteDB::runStatement(sqlite3_stmt *statement, const std::vector<std::string> &parameterNames,
                            const TFields *fields, std::vector<int> *fieldOfParameter, bool resolved,
                            bool &abandoned)
{
    abandoned = false;
    std::vector<int> local;
    std::vector<int> &binding = fieldOfParameter ? *fieldOfParameter : local;
    if (!resolved) {
        binding.assign(parameterNames.size(), -1);
        for (size_t k = 0; k < parameterNames.size(); ++k) {
            const std::string &name = parameterNames[k];
            if (name.empty())
                continue; // a nameless "?" stays unbound, so NULL
            const TField *field = fields ? fields->FindField(name) : nullptr;
            if (!field) {
                showMessage(name + " not found");
                abandoned = true;
                return 0;
            }
            binding[k] = field->Index();
        }
    }
    // Every field of a list reads the same record: its owner's active one.
    const TRecordView record = fields && fields->Count() > 0 ? (*fields)[0]->OwnerRecord() : TRecordView();
    for (size_t k = 0; k < binding.size(); ++k) {
        if (binding[k] < 0)
            continue;
        const TField *field = (*fields)[binding[k]];
        if (record)
            BindParameter(statement, int(k) + 1, SlotParameterValue(record, field->Slot()));
        else
            field->BindTo(statement, int(k) + 1);
    }
    int stepResult;
    do {
        stepResult = sqlite3_step(statement);
    } while (stepResult == SQLITE_ROW);
    return stepResult;
}

int TSqliteDB::ExecSQL(const std::string &sql, const TFields *fields)
{
    lastSQL_ = sql;
    return execText(utf8Mode_ ? engineText(sql) : sql, fields, nullptr, std::nullopt);
}

int TSqliteDB::ExecTableStatement(const std::string &sql, const std::string &shape,
                                  const std::vector<int> &fieldOfParameter, const TFields &fields,
                                  std::optional<int64_t> rowid)
{
    lastSQL_ = sql;
    return execText(utf8Mode_ ? engineText(shape) : shape, &fields, &fieldOfParameter, rowid);
}

int TSqliteDB::execText(const std::string &text, const TFields *fields, const std::vector<int> *fixedBinding,
                        std::optional<int64_t> rowid)
{
    // A table's own statements are one statement each: the rule is for texts
    // of several.
    if (!fixedBinding && SkippedBySemicolonRule(text))
        return 0;
    if (!handle_)
        RaiseEngineError();
    if (inBusyHandler_)
        throw EFileInUse(fileInUseMessage({}));
    FinishPendingReads();

    int result = 0;
    bool recompiled = false;
    const char *rest = text.c_str();
    while (rest && *rest) {
        // A text that is one whole statement may already be compiled, and is
        // kept once it is.
        const bool whole = rest == text.c_str();
        TStatementCache::Entry *entry = whole ? statements_->Find(text) : nullptr;
        engine::StatementHandle own;
        const char *tail = nullptr;
        if (!entry) {
            own = Prepare(rest, &tail);
            if (!own)
                break; // white space or a comment: no statement
            if (whole && isWhiteSpaceOnly(tail))
                entry = statements_->Add(text, std::move(own));
        }
        sqlite3_stmt *statement = entry ? entry->statement.get() : own.get();
        const bool reuse = fixedBinding || (entry && entry->fieldsGeneration != 0 && fields &&
                                            entry->fieldsGeneration == fields->Generation());
        std::vector<std::string> ownNames;
        if (!entry)
            ownNames = ParameterNames(statement);
        bool abandoned = false;
        if (entry && !fixedBinding) {
            // Named parameters are bound again below; only nameless ones must
            // be cleared back to NULL.
            const auto nameless = std::count(entry->parameterNames.begin(), entry->parameterNames.end(), std::string());
            if (nameless > (rowid ? 1 : 0))
                sqlite3_clear_bindings(statement);
        }
        if (rowid)
            sqlite3_bind_int64(statement, sqlite3_bind_parameter_count(statement), *rowid);
        std::vector<int> fixed;
        if (fixedBinding) {
            assert(int(fixedBinding->size()) + (rowid ? 1 : 0) == sqlite3_bind_parameter_count(statement));
            fixed = *fixedBinding;
        }
        const int stepResult = runStatement(statement, entry ? entry->parameterNames : ownNames, fields,
                                            fixedBinding ? &fixed : entry ? &entry->fieldOfParameter : nullptr,
                                            reuse, abandoned);
        if (entry && !abandoned && !fixedBinding)
            entry->fieldsGeneration = fields ? fields->Generation() : 0;
        // The reset names the step's error and readies a kept statement for
        // its next run; an own one goes with its handle.
        int rc = sqlite3_reset(statement);
        if (abandoned)
            return 0;
        if (rc == SQLITE_OK && stepResult != SQLITE_DONE)
            rc = stepResult;
        if (rc != SQLITE_OK) {
            const std::string message = engineErrorMessage();
            const bool onLock = FailedOnLock();
            if (entry)
                statements_->Remove(entry);
            if (rc == SQLITE_SCHEMA && entry && !recompiled) {
                recompiled = true;
                // The kept statement predates a schema change: compile it anew.
                continue;
            }
            if (onLock)
                throw EFileInUse(message);
            throw EDatabaseError(message);
        }
        result = rc;
        rest = entry ? nullptr : tail;
    }
    return result;
}

void TSqliteDB::StartTransaction(const std::string &kind)
{
    const std::string k = kind.empty() ? transactionType_ : kind;
    if (equalsIgnoringCase(k, "DEFERRED"))
        BeginDeferred();
    else if (equalsIgnoringCase(k, "IMMEDIATE"))
        BeginImmediate();
    else if (equalsIgnoringCase(k, "EXCLUSIVE"))
        BeginExclusive();
    else
        BeginTransaction();
}

void TSqliteDB::BeginTransaction()
{
    if (connectFirst())
        ExecSQL("begin transaction");
}

void TSqliteDB::BeginDeferred()
{
    if (connectFirst())
        ExecSQL("begin deferred transaction");
}

void TSqliteDB::BeginImmediate()
{
    if (connectFirst())
        ExecSQL("begin immediate transaction");
}

void TSqliteDB::BeginExclusive()
{
    if (connectFirst())
        ExecSQL("begin exclusive transaction");
}

void TSqliteDB::Commit()
{
    if (connectFirst())
        ExecSQL("commit transaction");
}

void TSqliteDB::Rollback()
{
    if (connectFirst())
        ExecSQL("rollback transaction");
}

void TSqliteDB::GetColumnNames(const std::string &tableName, std::vector<std::string> &list)
{
    connectFirst();
    list.clear();
    if (!handle_)
        return;
    char **table = nullptr;
    int rows = 0;
    int columns = 0;
    const std::string sql = engineText("PRAGMA table_info(\"" + tableName + "\");");
    sqlite3_get_table(handle_.get(), sql.c_str(), &table, &rows, &columns, nullptr);
    if (table && columns >= 2) {
        for (int r = 1; r <= rows; ++r) {
            const char *name = table[r * columns + 1];
            list.emplace_back(name ? name : "");
        }
    }
    sqlite3_free_table(table);
}

bool TSqliteDB::NotADatabase()
{
    if (!handle_)
        return false;
    char **table = nullptr;
    int rows = 0;
    int columns = 0;
    const int rc = sqlite3_get_table(handle_.get(), "SELECT name FROM sqlite_master WHERE type=\"table\" ORDER BY name",
                                     &table, &rows, &columns, nullptr);
    sqlite3_free_table(table);
    return rc == SQLITE_NOTADB;
}

int TSqliteDB::CreateFunction(const std::string &name, int argCount, TSqliteScalarFunction impl)
{
    if (!handle_)
        return SQLITE_MISUSE;
    return sqlite3_create_function(handle_.get(), engineText(name).c_str(), argCount, SQLITE_UTF8, nullptr, impl, nullptr,
                                   nullptr);
}

void TSqliteDB::ApplyPragmas()
{
    if (!connectFirst() || !pragma_)
        return;
    for (const std::string &statement : pragma_->Statements())
        ExecSQL(statement);
}

int TSqliteDB::CompareText(const char *a, int aLength, const char *b, int bLength, bool ignoreCase) const
{
    auto decode = [this](const char *p, int n) {
        const std::string_view bytes(p, size_t(std::max(n, 0)));
        return utf8Mode_ ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size())) : text::fromGbk(bytes);
    };
    const QCollator *collator = ignoreCase ? collatorNoCase_.get() : collator_.get();
    const QString left = decode(a, aLength);
    const QString right = decode(b, bLength);
    const int r = collator ? collator->compare(left, right) : QString::compare(left, right);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

} // namespace torvik::dataset
