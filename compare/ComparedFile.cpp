/*
 * Opens one side of a comparison. The file is checked for existence and for being a folder, then
 * opened read-only by its absolute path, with a busy timeout and with double-quoted strings
 * allowed in both DML and DDL. It is keyed when a password is given and then probed. The borrowed
 * form skips all of this. fail turns the engine's GBK message into UTF-8 and puts the path in
 * front of it.
 */
#include "compare/ComparedFile.h"

#include "codec/EngineMessage.h"
#include "codec/SqliteKey.h"
#include "compare/CompareErrors.h"
#include "text/Gbk.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace torvik::compare {

namespace {

constexpr int kBusyTimeoutMs = 5000;

} // namespace

ComparedFile::ComparedFile(std::string path, const std::optional<std::string> &gbkPassword) : path_(std::move(path))
{
    const QFileInfo info(QString::fromUtf8(path_.c_str()));
    if (!info.exists())
        throw CompareError(path_ + ": 文件不存在 (no such file)");
    if (info.isDir())
        throw CompareError(path_ + ": 是一个文件夹，不是数据库文件 (a folder, not a database file)");
    const std::string absolute = info.absoluteFilePath().toStdString();
    // When no connection handle comes back, fail reports "out of memory".
    if (engine::openConnection(absolute.c_str(), connection_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        fail("cannot open");
    sqlite3_busy_timeout(handle(), kBusyTimeoutMs);
    sqlite3_db_config(handle(), SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
    sqlite3_db_config(handle(), SQLITE_DBCONFIG_DQS_DDL, 1, nullptr);
    // An empty password is not used as a key, so the file is read as plain.
    if (gbkPassword && !gbkPassword->empty() &&
        sqlite3_key(handle(), gbkPassword->data(), int(gbkPassword->size())) != SQLITE_OK)
        fail("cannot key");
    // Reading the schema reads the first page: a wrong password or a file
    // that is no database fails here.
    const int rc = sqlite3_exec(handle(), "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    // Only SQLITE_NOTADB means a password may help; any other failure goes through fail.
    if (rc == SQLITE_NOTADB)
        throw CompareNeedsPassword(path_ + ": " + codec::engineErrorMessage(handle()));
    if (rc != SQLITE_OK)
        fail("cannot read");
}

// The borrowed connection is taken as it is. The destructor does not close it, because a raw
// pointer is never freed.
ComparedFile::ComparedFile(std::string path, sqlite3 *borrowed) : path_(std::move(path)), borrowed_(borrowed) {}

void ComparedFile::fail(const std::string &what) const
{
    const char *message = handle() ? codec::engineErrorMessage(handle()) : "out of memory";
    throw CompareError(path_ + ": " + what + ": " + text::gbkToUtf8(message));
}

} // namespace torvik::compare
