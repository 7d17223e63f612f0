#include "cli/CliDatabase.h"

#include "cli/Failure.h"
#include "codec/EngineMessage.h"
#include "dataset/FailureText.h"
#include "dataset/SqliteDB.h"
#include "text/Gbk.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace torvik::cli {

namespace {

// The smallest database is one page of 512 bytes.
constexpr qint64 kSmallestDatabase = 512;

} // namespace

struct CliDatabase::Connection {
    dataset::TSqliteDB db;
};

CliDatabase::CliDatabase(const std::string &path, const std::optional<std::string> &utf8Password)
    : connection_(std::make_unique<Connection>()), path_(path)
{
    if (QFileInfo(QString::fromUtf8(path.c_str())).isDir())
        throw Failure(path + " 是一个文件夹，不是数据库文件");
    dataset::TSqliteDB &db = connection_->db;
    // Pass-through text, as in the editor: statements and stored values are
    // GBK bytes. The same busy time-out as the editor's window.
    db.setCharacterEncoding("STANDARD");
    db.setTimeOut(5000);
    db.setMustExist(true);
    // Relative names resolve against the current folder; unlike the editor's
    // connection, no ".DB" is added to a name without an extension.
    db.setDatabasePath(QFileInfo(QString::fromUtf8(path.c_str())).absoluteFilePath());
    try {
        db.Open();
    } catch (...) {
        fail(dataset::failureText(std::current_exception()).toStdString());
    }
    if (utf8Password && !utf8Password->empty() && !db.SetKey(text::utf8ToGbk(*utf8Password)))
        failWithEngineError();
}

CliDatabase::~CliDatabase() = default;

sqlite3 *CliDatabase::handle() const
{
    return connection_->db.Handle();
}

dataset::TSqliteDB &CliDatabase::connection() const
{
    return connection_->db;
}

void CliDatabase::requireReadable()
{
    const qint64 size = QFileInfo(QString::fromUtf8(path_.c_str())).size();
    if (size < kSmallestDatabase)
        throw Failure(path_ + " 不是数据库文件：它只有 " + std::to_string(size) + " 字节");
    if (connection_->db.NotADatabase())
        fail("file is encrypted or is not a database");
}

void CliDatabase::rekey(const std::string &utf8Password)
{
    if (!connection_->db.Rekey(text::utf8ToGbk(utf8Password)))
        failWithEngineError();
}

engine::StatementHandle CliDatabase::prepare(const char *sql, const char **tail) const
{
    engine::StatementHandle statement;
    if (engine::prepareStatement(handle(), sql, statement, tail) != SQLITE_OK)
        failWithEngineError();
    return statement;
}

bool CliDatabase::runToEnd(engine::StatementHandle statement, const std::function<void(sqlite3_stmt *)> &onRow) const
{
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        onRow(statement.get());
    return rc == SQLITE_DONE;
}

void CliDatabase::failWithEngineError() const
{
    // The engine's text holds the statement's names as given: GBK bytes.
    fail(text::gbkToUtf8(codec::engineErrorMessage(handle())));
}

void CliDatabase::fail(const std::string &message) const
{
    const std::string wal = path_ + "-wal";
    if (QFileInfo::exists(QString::fromUtf8(wal.c_str())))
        throw Failure(message + "\n" + wal +
                      " 在文件旁边：这是另一个程序留下的预写日志（write-ahead log），编辑器的文件不用它。\n"
                      "请等写下它的程序用完这个文件；日志若已过时，把它移开，然后再试。");
    throw Failure(message);
}

} // namespace torvik::cli
