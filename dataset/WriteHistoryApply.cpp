// Undo and redo of a kept step: every change walked back (or forward) in one
// savepoint, each row checked against what the step left before it is
// written, the values bound with their own storage classes.

#include "dataset/WriteHistory.h"

#include "dataset/AsciiText.h"
#include "dataset/Errors.h"
#include "dataset/HistoryLog.h"
#include "dataset/RowImage.h"
#include "dataset/SqliteDB.h"
#include "dataset/Transaction.h"
#include "engine/Handles.h"
#include "text/Gbk.h"

#include <QString>

#include <sqlite3.h>

#include <cassert>
#include <memory>
#include <optional>

namespace torvik::dataset {

namespace {

const char *const kSavepoint = "torvik_write_history";

// The declared type's affinity rule, as far as it matters here: whether the
// column is REAL.
bool hasRealAffinity(const std::string &declaredType)
{
    const std::string type = toLowerAscii(declaredType);
    auto has = [&](const char *word) { return type.find(word) != std::string::npos; };
    if (has("int") || has("char") || has("clob") || has("text") || has("blob"))
        return false;
    return has("real") || has("floa") || has("doub");
}

} // namespace

class TWriteHistory::Applier {
public:
    Applier(TWriteHistory &history, const Step &step, Direction direction)
        : history_(history), connection_(history.connection_), step_(step), direction_(direction),
          tables_(step.tables.size())
    {
    }

    void change(size_t index)
    {
        const TLoggedChange logged = readChange(step_.log, step_.starts[index]);
        const bool undo = direction_ == Direction::Undo;
        const std::optional<TRowState> &from = undo ? logged.after : logged.before;
        const std::optional<TRowState> &to = undo ? logged.before : logged.after;
        TableWork &table = prepared(logged.table);
        const int64_t fromRowid = from ? from->rowid : to->rowid;
        if (from)
            checkColumns(table, logged.table, from->image);
        if (to)
            checkColumns(table, logged.table, to->image);
        if (!rowIs(table, fromRowid, from))
            refuseRow(logged.table, fromRowid);
        if (to && from && to->rowid != fromRowid && !rowIs(table, to->rowid, std::nullopt))
            refuseRow(logged.table, to->rowid);

        sqlite3_stmt *statement;
        if (!to) {
            statement = table.remove.get();
            sqlite3_bind_int64(statement, 1, fromRowid);
        } else if (!from) {
            statement = table.insert.get();
            sqlite3_bind_int64(statement, 1, to->rowid);
            bindRowImage(statement, 2, to->image);
        } else {
            statement = table.update.get();
            sqlite3_bind_int64(statement, 1, to->rowid);
            bindRowImage(statement, 2, to->image);
            sqlite3_bind_int64(statement, table.columns + 2, fromRowid);
        }
        run(statement);
    }

private:
    struct TableWork {
        bool ready = false;
        int columns = 0;
        std::vector<bool> real;
        engine::StatementHandle select;
        engine::StatementHandle insert;
        engine::StatementHandle update;
        engine::StatementHandle remove;
    };

    const std::string &action() const
    {
        static const std::string undo = text::toGbk(QStringLiteral("撤销"));
        static const std::string redo = text::toGbk(QStringLiteral("重做"));
        return direction_ == Direction::Undo ? undo : redo;
    }

    std::string tableNameForMessage(uint32_t table) const
    {
        const std::string &name = step_.tables[table].name;
        return history_.db_.Utf8Mode() ? text::utf8ToGbk(name) : name;
    }

    [[noreturn]] void refuseRow(uint32_t table, int64_t rowid) const
    {
        throw EDatabaseError(formatMessage(text::toGbk(QStringLiteral("表 %s 中 rowid 为 %s 的行在%s前已被其他程序修改，%s未执行。")),
                                           {tableNameForMessage(table), std::to_string(rowid), action(), action()}));
    }

    [[noreturn]] void refuseTable(uint32_t table, const QString &reason) const
    {
        throw EDatabaseError(formatMessage(text::toGbk(reason), {tableNameForMessage(table), action()}));
    }

    [[noreturn]] void raiseEngineError(const std::string &sql) const
    {
        throw EDatabaseError(history_.db_.EngineMessage() + "\r\n" + kSqlStatementMarker + sql);
    }

    engine::StatementHandle compile(const std::string &sql) const
    {
        engine::StatementHandle statement;
        if (engine::prepareStatement(connection_, sql.c_str(), statement) != SQLITE_OK || !statement)
            raiseEngineError(sql);
        return statement;
    }

    void run(sqlite3_stmt *statement) const
    {
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE) {
            const std::string sql = sqlite3_sql(statement);
            sqlite3_reset(statement);
            raiseEngineError(sql);
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }

    void checkColumns(const TableWork &table, uint32_t index, std::string_view image) const
    {
        if (imageColumnCount(image) != table.columns)
            refuseTable(index, QStringLiteral("表 %s 的结构已改变，%s未执行。"));
    }

    // Whether the row at `rowid` is `expected` (absent when none is expected).
    bool rowIs(TableWork &table, int64_t rowid, const std::optional<TRowState> &expected) const
    {
        sqlite3_stmt *statement = table.select.get();
        sqlite3_bind_int64(statement, 1, rowid);
        const int rc = sqlite3_step(statement);
        bool same;
        if (rc == SQLITE_ROW)
            same = expected && sameRow(rowImageOfColumns(statement, table.columns), expected->image, table.real);
        else if (rc == SQLITE_DONE)
            same = !expected;
        else {
            const std::string sql = sqlite3_sql(statement);
            sqlite3_reset(statement);
            raiseEngineError(sql);
        }
        sqlite3_reset(statement);
        return same;
    }

    TableWork &prepared(uint32_t index)
    {
        TableWork &work = tables_[index];
        if (work.ready)
            return work;
        const Table &table = step_.tables[index];
        const std::string schema = quotedSqlName(table.schema);
        const std::string qualified = schema + "." + quotedSqlName(table.name);

        std::vector<std::string> names;
        {
            const std::string sql = "pragma " + schema + ".table_info(" + quotedSqlName(table.name) + ")";
            const engine::StatementHandle info = compile(sql);
            int rc;
            while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
                names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 1)));
                const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 2));
                work.real.push_back(hasRealAffinity(type ? type : ""));
            }
            if (rc != SQLITE_DONE)
                raiseEngineError(sql);
        }
        if (names.empty())
            refuseTable(index, QStringLiteral("表 %s 已不存在，%s未执行。"));
        {
            // Triggers would write again what the step already holds.
            const std::string sql =
                "select 1 from " + schema + ".sqlite_master where type='trigger' and tbl_name=?";
            const engine::StatementHandle triggers = compile(sql);
            sqlite3_bind_text(triggers.get(), 1, table.name.c_str(), int(table.name.size()), SQLITE_STATIC);
            const int rc = sqlite3_step(triggers.get());
            if (rc == SQLITE_ROW)
                refuseTable(index, QStringLiteral("表 %s 带有触发器，%s未执行。"));
            if (rc != SQLITE_DONE)
                raiseEngineError(sql);
        }
        // A column may take one of the rowid's names; the rowid keeps the others.
        std::string rowid;
        for (const char *candidate : {"rowid", "_rowid_", "oid"}) {
            bool taken = false;
            for (const std::string &name : names)
                taken = taken || equalsIgnoringCase(name, candidate);
            if (!taken) {
                rowid = candidate;
                break;
            }
        }
        if (rowid.empty())
            refuseTable(index, QStringLiteral("表 %s 的结构已改变，%s未执行。"));

        work.columns = int(names.size());
        std::string columns, marks, assignments;
        for (const std::string &name : names) {
            const std::string quoted = quotedSqlName(name);
            columns.append(",").append(quoted);
            marks.append(",?");
            assignments.append(",").append(quoted).append("=?");
        }
        work.select = compile("select " + columns.substr(1) + " from " + qualified + " where " + rowid + "=?");
        work.insert = compile("insert into " + qualified + "(" + rowid + columns + ") values(?" + marks + ")");
        work.update = compile("update " + qualified + " set " + rowid + "=?" + assignments + " where " + rowid + "=?");
        work.remove = compile("delete from " + qualified + " where " + rowid + "=?");
        work.ready = true;
        return work;
    }

    TWriteHistory &history_;
    sqlite3 *connection_;
    const Step &step_;
    Direction direction_;
    std::vector<TableWork> tables_;
};

void TWriteHistory::apply(const Step &step, Direction direction)
{
    if (!connection_)
        throw ESqliteError("Not connected");
    // Begun as a write before the first row is read: another program's lock
    // is waited for as every write waits for it, and a failure puts every
    // row back.
    TSavepoint savepoint(db_, kSavepoint);
    {
        // Its statements are finalized before the savepoint ends.
        Applier applier(*this, step, direction);
        const size_t count = step.starts.size();
        for (size_t k = 0; k < count; ++k)
            applier.change(direction == Direction::Undo ? count - 1 - k : k);
    }
    savepoint.commit();
}

} // namespace torvik::dataset
