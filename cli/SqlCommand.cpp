// torvik-db sql: runs one statement and prints its rows, or runs a script of
// statements in one transaction.

#include "cli/CliDatabase.h"
#include "cli/Command.h"
#include "cli/Failure.h"
#include "cli/TextOutput.h"
#include "text/Gbk.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <utility>

namespace torvik::cli {

namespace {

// A null pointer counts as blank, as do "" and " \n\t", so the end of a script or a trailing
// remainder after one statement both read as blank.
bool onlyBlanks(const char *text)
{
    for (; text && *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// Fields are joined by ';'. NULL makes sqlite3_column_text return null, so it prints nothing: a
// row (1, NULL, 'x') prints "1;;x". The length comes from sqlite3_column_bytes, so bytes after an
// embedded NUL are kept.
void printRow(sqlite3_stmt *stmt, bool raw)
{
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            std::fputc(';', stdout);
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
        if (!text)
            continue;
        const std::string_view stored(text, size_t(sqlite3_column_bytes(stmt, c)));
        const std::string shown = raw ? std::string(stored) : printableUtf8(stored);
        std::fwrite(shown.data(), 1, shown.size(), stdout);
    }
    std::fputc('\n', stdout);
}

// The script's bytes as they are: its texts reach the file as stored.
std::string readScript(const std::optional<std::string> &path)
{
    // With no --script, all of standard input is read before the database is opened.
    if (!path)
        return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        throw Failure(*path + ": 无法读取脚本文件 (cannot read the script)");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The message for a script containing BEGIN, COMMIT or ROLLBACK; runStatements raises it when the
// authorizer denied one.
const char *const kOwnTransaction =
    "a script runs in one transaction of its own: BEGIN, COMMIT and ROLLBACK are refused "
    "(SAVEPOINT and RELEASE work); nothing was changed";

// Refuses the statements that would end or begin the script's transaction,
// while the script's statements are compiled.
class TransactionGuard {
public:
    // The authorizer is installed for the guard's lifetime and removed in the destructor. Copying
    // is deleted because the callback holds this object's address.
    explicit TransactionGuard(sqlite3 *db) : db_(db) { sqlite3_set_authorizer(db_, &TransactionGuard::authorize, this); }
    ~TransactionGuard() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;
    bool refused() const { return refused_; }

private:
    // SQLite calls this while compiling each statement. SQLITE_TRANSACTION covers BEGIN, COMMIT
    // and ROLLBACK, which are denied, so prepare fails. SAVEPOINT and RELEASE come under a
    // different action code and pass.
    static int authorize(void *self, int action, const char *, const char *, const char *, const char *)
    {
        if (action != SQLITE_TRANSACTION)
            return SQLITE_OK;
        static_cast<TransactionGuard *>(self)->refused_ = true;
        return SQLITE_DENY;
    }

    sqlite3 *db_;
    bool refused_ = false;
};

// Compiles one statement at a time from next, runs it to the end printing rows, and continues at
// the remainder that prepare reports. Each statement runs before the next one is compiled.
void runStatements(CliDatabase &db, const std::string &script, bool raw)
{
    const TransactionGuard guard(db.handle());
    const char *next = script.c_str();
    while (!onlyBlanks(next)) {
        const char *rest = nullptr;
        engine::StatementHandle statement;
        try {
            // A denied transaction statement makes prepare throw Failure. refused() tells that
            // case apart from a syntax error, so it gets kOwnTransaction instead.
            statement = db.prepare(next, &rest);
        } catch (const Failure &) {
            if (guard.refused())
                throw Failure(kOwnTransaction);
            throw;
        }
        next = rest;
        // A stretch holding only a comment or a trailing semicolon yields no statement and is
        // skipped.
        if (!statement)
            continue;
        if (!db.runToEnd(std::move(statement), [raw](sqlite3_stmt *row) { printRow(row, raw); }))
            db.failWithEngineError();
    }
}

// Every statement of the script, rows printed as for one statement, inside
// one write transaction: all of it is written or, on the first failure,
// nothing.
void runScript(CliDatabase &db, const std::string &script, bool raw)
{
    // c_str() would stop at a NUL and silently drop the rest of the script, so the whole script is
    // refused instead.
    if (script.find('\0') != std::string::npos)
        throw Failure("the script holds a NUL byte");
    // IMMEDIATE takes the write lock before the first statement, so the script does not start when
    // another writer holds the file.
    if (sqlite3_exec(db.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        db.failWithEngineError();
    try {
        runStatements(db, script, raw);
        if (sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            db.failWithEngineError();
    } catch (...) {
        // Rows already printed are flushed before the error is reported.
        std::fflush(stdout);
        // A ROLLBACK is sent only while a transaction is still open, since SQLite can end one on
        // its own after some errors.
        if (!sqlite3_get_autocommit(db.handle()))
            sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    std::fflush(stdout);
}

class SqlCommand : public Command {
public:
    std::string name() const override { return "sql"; }
    std::string synopsis() const override
    {
        return "sql FILE [--password P] [--raw] [\"STATEMENT\" | --script PATH]";
    }
    std::string description() const override
    {
        return "Runs one SQL statement and prints each result row as its column texts joined\n"
               "by \";\", one line per row (NULL prints as nothing). The statement is taken as\n"
               "UTF-8 and handed to the engine in GBK, the encoding of the stored texts, which\n"
               "are printed in UTF-8; a byte that is not part of a GBK character prints as\n"
               "\\xNN. With --raw, texts are printed as stored (GBK bytes), for scripts.\n"
               "With --script PATH, or with no statement (standard input), runs every\n"
               "statement of the file, its bytes as they are (texts as stored: GBK), in one\n"
               "transaction: all of it is written, or nothing when a statement fails.";
    }
    std::vector<OptionSpec> options() const override
    {
        return {passwordOption(),
                {"raw", "", "print texts as stored (GBK bytes)"},
                {"script", "PATH", "run the statements of this file in one transaction"}};
    }
    int run(const Arguments &args) override
    {
        const std::optional<std::string> script = args.option("script");
        // A script runs when --script is given or when only FILE is given (statements then come
        // from standard input). expectPositional(1) then applies, so --script with a statement as
        // well is a usage error.
        if (script || args.positional().size() == 1) {
            args.expectPositional(1, synopsis());
            const std::string statements = readScript(script);
            CliDatabase db(args.positional()[0], args.option("password"));
            runScript(db, statements, args.flag("raw"));
            return 0;
        }
        args.expectPositional(2, synopsis());
        CliDatabase db(args.positional()[0], args.option("password"));
        // The statement arrives as UTF-8 and is converted to GBK before it is compiled.
        const std::string statement = text::utf8ToGbk(args.positional()[1]);
        const char *rest = nullptr;
        engine::StatementHandle stmt = db.prepare(statement.c_str(), &rest);
        // Refuses no statement at all and more than one. For "select 1; select 2", the remainder
        // is not blank, so nothing runs.
        if (!stmt || !onlyBlanks(rest))
            throw UsageError("sql runs exactly one statement");
        const bool raw = args.flag("raw");
        const bool done = db.runToEnd(std::move(stmt), [raw](sqlite3_stmt *row) { printRow(row, raw); });
        // Printed rows are flushed before failWithEngineError reports a failure that happened
        // partway through.
        std::fflush(stdout);
        if (!done)
            db.failWithEngineError();
        return 0;
    }
};

const CommandRegistration<SqlCommand> registration;

} // namespace

} // namespace torvik::cli
