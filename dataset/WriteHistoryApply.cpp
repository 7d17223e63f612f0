// Undo and redo of a kept step: every change walked back (or forward) in one
// savepoint. Before a row is written, what the step wrote there must still be
// in the file: the fields of an updated row, the whole of an inserted one,
// the free rowid of a deleted one. Only the step's own fields are written,
// bound with their own storage classes, so another program's writes to the
// row's other fields stay.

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
#include <charconv>
#include <map>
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

std::string gbk(const char16_t *text)
{
    return text::toGbk(QString::fromUtf16(text));
}

// torvik_history_same(field, expected, real): whether a field still holds
// what the step left there, as sameValue compares (the engine's own "IS"
// would take 1 for '1' and 1.0). An update guarded by it seeks its row once.
void sameAsLogged(sqlite3_context *context, int, sqlite3_value **arguments)
{
    const bool real = sqlite3_value_int(arguments[2]) != 0;
    sqlite3_result_int(context, sameValue(imageValueOf(arguments[0]), imageValueOf(arguments[1]), real) ? 1 : 0);
}

} // namespace

void registerHistoryFunctions(sqlite3 *connection)
{
    sqlite3_create_function_v2(connection, "torvik_history_same", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               &sameAsLogged, nullptr, nullptr, nullptr);
}

class TWriteHistory::Applier {
public:
    Applier(TWriteHistory &history, const Step &step, Direction direction)
        : history_(history), connection_(history.connection_), step_(step), direction_(direction),
          tables_(step.tables.size())
    {
    }

    void change(std::string_view encoded)
    {
        const TLoggedChange logged = decodeChange(encoded);
        TableWork &table = prepared(logged.table);
        const bool undo = direction_ == Direction::Undo;
        switch (logged.kind) {
        case TChangeKind::Insert:
            undo ? removeRow(table, logged) : insertRow(table, logged);
            break;
        case TChangeKind::Delete:
            undo ? insertRow(table, logged) : removeRow(table, logged);
            break;
        case TChangeKind::Update:
            updateRow(table, logged);
            break;
        }
    }

private:
    // The statements that read and write one set of a table's fields.
    struct FieldWork {
        engine::StatementHandle select;
        engine::StatementHandle update;
    };
    struct TableWork {
        bool ready = false;
        uint32_t index = 0;
        int columns = 0;
        std::vector<std::string> names;
        std::vector<bool> real;
        std::string qualified;
        std::string rowid; // the name the rowid goes by here
        int keyColumn = -1;  // the column naming rows for the user
        engine::StatementHandle select; // the whole row
        engine::StatementHandle insert;
        engine::StatementHandle remove;
        // By the columns written (their varints) and whether the row moves.
        std::map<std::string, FieldWork> fields;
        std::string lastFieldsKey;
        FieldWork *lastFields = nullptr;
    };

    const std::string &action() const
    {
        static const std::string undo = gbk(u"撤销");
        static const std::string redo = gbk(u"重做");
        return direction_ == Direction::Undo ? undo : redo;
    }

    // A name or stored text as the message, which is GBK, takes it.
    std::string forMessage(std::string_view bytes) const
    {
        return history_.db_.Utf8Mode() ? text::utf8ToGbk(std::string(bytes)) : std::string(bytes);
    }

    std::string tableName(uint32_t table) const { return forMessage(step_.tables[table].name); }

    std::string fieldName(const TableWork &table, int column) const
    {
        const std::string &name = table.names[size_t(column)];
        if (history_.naming_.fieldName)
            return history_.naming_.fieldName(step_.tables[table.index].name, column, name);
        return forMessage(name);
    }

    std::string valueText(const TImageValue &value) const
    {
        switch (value.storage) {
        case TStorageClass::Null:
            return gbk(u"空值");
        case TStorageClass::Integer:
            return std::to_string(value.integer);
        case TStorageClass::Real: {
            char digits[32];
            const auto end = std::to_chars(digits, digits + sizeof digits, value.real).ptr;
            return std::string(digits, end);
        }
        case TStorageClass::Text:
        {
            std::string quoted(1, '"');
            quoted += forMessage(value.bytes);
            quoted += '"';
            return quoted;
        }
        case TStorageClass::Blob:
            return gbk(u"二进制数据");
        }
        return {};
    }

    // The row as the user knows it: by its key's value ("Idx 为 12"), else
    // by its rowid. image: the row's values when at hand; otherwise the row
    // is read from the file.
    std::string rowText(TableWork &table, int64_t rowid, std::optional<std::string_view> image = std::nullopt) const
    {
        std::string named;
        if (table.keyColumn >= 0 && image) {
            TRowImageReader reader(*image);
            for (int i = 0; !reader.atEnd(); ++i) {
                const TImageValue value = reader.next();
                if (i == table.keyColumn)
                    named = keyText(table, value);
            }
        } else if (table.keyColumn >= 0) {
            sqlite3_stmt *statement = table.select.get();
            sqlite3_bind_int64(statement, 1, rowid);
            if (sqlite3_step(statement) == SQLITE_ROW)
                named = keyText(table, imageValueOf(sqlite3_column_value(statement, table.keyColumn)));
            sqlite3_reset(statement);
        }
        return named.empty() ? "rowid " + gbk(u"为 ") + std::to_string(rowid) : named;
    }

    std::string keyText(const TableWork &table, const TImageValue &value) const
    {
        return forMessage(table.names[size_t(table.keyColumn)]) + gbk(u" 为 ") + valueText(value);
    }

    [[noreturn]] void refuseField(TableWork &table, int64_t rowid, int column) const
    {
        throw EDatabaseError(formatMessage(gbk(u"表 %s 中 %s 的行的 %s 在%s前已被改动，%s未执行。"),
                                           {tableName(table.index), rowText(table, rowid), fieldName(table, column),
                                            action(), action()}));
    }

    [[noreturn]] void refuseGone(TableWork &table, int64_t rowid, std::optional<std::string_view> image) const
    {
        throw EDatabaseError(formatMessage(gbk(u"表 %s 中 %s 的行在%s前已被删除，%s未执行。"),
                                           {tableName(table.index), rowText(table, rowid, image), action(), action()}));
    }

    // self: the row the step would write back, as rowText names it.
    [[noreturn]] void refuseTaken(TableWork &table, int64_t rowid, const std::string &self) const
    {
        throw EDatabaseError(formatMessage(gbk(u"表 %s 中 %s 的行无法写回：rowid %s 已被另一行（%s）占用，%s未执行。"),
                                           {tableName(table.index), self, std::to_string(rowid), rowText(table, rowid),
                                            action()}));
    }

    [[noreturn]] void refuseTable(uint32_t table, const char16_t *reason) const
    {
        throw EDatabaseError(formatMessage(gbk(reason), {tableName(table), action()}));
    }

    [[noreturn]] void refuseStructure(uint32_t table) const
    {
        refuseTable(table, u"表 %s 的结构已改变，%s未执行。");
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

    // Steps a statement that reads at most one row: true when it has one,
    // which stays current until the caller resets the statement.
    bool readsRow(sqlite3_stmt *statement) const
    {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE) {
            const std::string sql = sqlite3_sql(statement);
            sqlite3_reset(statement);
            raiseEngineError(sql);
        }
        return false;
    }

    void checkColumns(const TableWork &table, std::string_view image) const
    {
        if (imageColumnCount(image) != table.columns)
            refuseStructure(table.index);
    }

    // An inserted row goes (or a deleted one goes again) only while it is
    // whole as the step left it.
    void removeRow(TableWork &table, const TLoggedChange &logged)
    {
        checkColumns(table, logged.values);
        sqlite3_stmt *select = table.select.get();
        sqlite3_bind_int64(select, 1, logged.rowid);
        if (!readsRow(select)) {
            sqlite3_reset(select);
            refuseGone(table, logged.rowid, logged.values);
        }
        TRowImageReader expected(logged.values);
        for (int column = 0; !expected.atEnd(); ++column) {
            if (!sameValue(imageValueOf(sqlite3_column_value(select, column)), expected.next(),
                           table.real[size_t(column)])) {
                sqlite3_reset(select);
                refuseField(table, logged.rowid, column);
            }
        }
        sqlite3_reset(select);
        sqlite3_bind_int64(table.remove.get(), 1, logged.rowid);
        run(table.remove.get());
    }

    // A deleted row comes back (or an inserted one comes again) only while
    // its rowid is free.
    void insertRow(TableWork &table, const TLoggedChange &logged)
    {
        checkColumns(table, logged.values);
        if (rowidTaken(table, logged.rowid))
            refuseTaken(table, logged.rowid, rowText(table, logged.rowid, logged.values));
        sqlite3_stmt *insert = table.insert.get();
        sqlite3_bind_int64(insert, 1, logged.rowid);
        bindRowImage(insert, 2, logged.values);
        run(insert);
    }

    bool rowidTaken(TableWork &table, int64_t rowid) const
    {
        sqlite3_stmt *select = table.select.get();
        sqlite3_bind_int64(select, 1, rowid);
        const bool taken = readsRow(select);
        sqlite3_reset(select);
        return taken;
    }

    void updateRow(TableWork &table, const TLoggedChange &logged)
    {
        const bool undo = direction_ == Direction::Undo;
        const int64_t from = undo ? logged.newRowid : logged.rowid;
        const int64_t to = undo ? logged.rowid : logged.newRowid;
        FieldWork &work = fieldWork(table, logged.values, from != to);
        if (from != to && rowidTaken(table, to))
            refuseTaken(table, to, rowText(table, from));

        // set [rowid=to,] each field=its value where rowid=from and each
        // field is still as the step left it.
        sqlite3_stmt *update = work.update.get();
        int parameter = 1;
        if (from != to)
            sqlite3_bind_int64(update, parameter++, to);
        for (TFieldChangeReader reader(logged.values); !reader.atEnd();) {
            const TFieldChange change = reader.next();
            bindImageValue(update, parameter++, undo ? change.before : change.after);
        }
        sqlite3_bind_int64(update, parameter++, from);
        for (TFieldChangeReader reader(logged.values); !reader.atEnd();) {
            const TFieldChange change = reader.next();
            bindImageValue(update, parameter++, undo ? change.after : change.before);
        }
        run(update);
        if (sqlite3_changes(connection_) != 1)
            refuseChangedFields(table, work, logged, from);
    }

    // The guarded update changed nothing: says which row or field is not
    // as the step left it.
    [[noreturn]] void refuseChangedFields(TableWork &table, FieldWork &work, const TLoggedChange &logged,
                                          int64_t rowid)
    {
        const bool undo = direction_ == Direction::Undo;
        sqlite3_stmt *select = work.select.get();
        sqlite3_bind_int64(select, 1, rowid);
        if (!readsRow(select)) {
            sqlite3_reset(select);
            refuseGone(table, rowid, std::nullopt);
        }
        int field = 0;
        for (TFieldChangeReader reader(logged.values); !reader.atEnd(); ++field) {
            const TFieldChange change = reader.next();
            if (!sameValue(imageValueOf(sqlite3_column_value(select, field)), undo ? change.after : change.before,
                           table.real[size_t(change.column)])) {
                sqlite3_reset(select);
                refuseField(table, rowid, change.column);
            }
        }
        sqlite3_reset(select);
        // The row is as the step left it, yet the update did not take.
        raiseEngineError(sqlite3_sql(work.update.get()));
    }

    FieldWork &fieldWork(TableWork &table, std::string_view fields, bool moves)
    {
        std::string key(1, moves ? 'm' : 's');
        for (TFieldChangeReader reader(fields); !reader.atEnd();) {
            const int column = reader.next().column;
            if (column >= table.columns)
                refuseStructure(table.index);
            appendVarint(key, uint64_t(column));
        }
        if (table.lastFields && key == table.lastFieldsKey)
            return *table.lastFields;
        FieldWork &work = table.fields[key];
        if (!work.select) {
            std::string selected, assignments, guards;
            for (TFieldChangeReader reader(fields); !reader.atEnd();) {
                const int column = reader.next().column;
                const std::string quoted = quotedSqlName(table.names[size_t(column)]);
                if (!selected.empty())
                    selected += ',';
                selected += quoted;
                assignments += "," + quoted + "=?";
                guards += " and torvik_history_same(" + quoted + ",?," + (table.real[size_t(column)] ? "1" : "0") + ")";
            }
            if (!moves)
                assignments.erase(0, 1);
            // A move alone reads the rowid, so the select has a column.
            work.select = compile("select " + (selected.empty() ? table.rowid : selected) + " from " +
                                  table.qualified + " where " + table.rowid + "=?");
            work.update = compile("update " + table.qualified + " set " + (moves ? table.rowid + "=?" : "") +
                                  assignments + " where " + table.rowid + "=?" + guards);
        }
        table.lastFieldsKey = std::move(key);
        table.lastFields = &work;
        return work;
    }

    TableWork &prepared(uint32_t index)
    {
        TableWork &work = tables_[index];
        if (work.ready)
            return work;
        work.index = index;
        const Table &table = step_.tables[index];
        const std::string schema = quotedSqlName(table.schema);
        work.qualified = schema + "." + quotedSqlName(table.name);

        {
            const std::string sql = "pragma " + schema + ".table_info(" + quotedSqlName(table.name) + ")";
            const engine::StatementHandle info = compile(sql);
            int rc;
            while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
                work.names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 1)));
                const auto *type = reinterpret_cast<const char *>(sqlite3_column_text(info.get(), 2));
                work.real.push_back(hasRealAffinity(type ? type : ""));
            }
            if (rc != SQLITE_DONE)
                raiseEngineError(sql);
        }
        if (work.names.empty())
            refuseTable(index, u"表 %s 已不存在，%s未执行。");
        {
            // Triggers would write again what the step already holds.
            const std::string sql =
                "select 1 from " + schema + ".sqlite_master where type='trigger' and tbl_name=?";
            const engine::StatementHandle triggers = compile(sql);
            sqlite3_bind_text(triggers.get(), 1, table.name.c_str(), int(table.name.size()), SQLITE_STATIC);
            const int rc = sqlite3_step(triggers.get());
            if (rc == SQLITE_ROW)
                refuseTable(index, u"表 %s 带有触发器，%s未执行。");
            if (rc != SQLITE_DONE)
                raiseEngineError(sql);
        }
        // A column may take one of the rowid's names; the rowid keeps the others.
        for (const char *candidate : {"rowid", "_rowid_", "oid"}) {
            bool taken = false;
            for (const std::string &name : work.names)
                taken = taken || equalsIgnoringCase(name, candidate);
            if (!taken) {
                work.rowid = candidate;
                break;
            }
        }
        if (work.rowid.empty())
            refuseStructure(index);
        if (history_.naming_.keyColumn) {
            const std::string key = history_.naming_.keyColumn(table.name);
            for (size_t i = 0; i < work.names.size() && !key.empty(); ++i) {
                if (equalsIgnoringCase(work.names[i], key))
                    work.keyColumn = int(i);
            }
        }

        work.columns = int(work.names.size());
        std::string columns, marks;
        for (const std::string &name : work.names) {
            columns.append(",").append(quotedSqlName(name));
            marks.append(",?");
        }
        const std::string &rowid = work.rowid;
        work.select = compile("select " + columns.substr(1) + " from " + work.qualified + " where " + rowid + "=?");
        work.insert = compile("insert into " + work.qualified + "(" + rowid + columns + ") values(?" + marks + ")");
        work.remove = compile("delete from " + work.qualified + " where " + rowid + "=?");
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
        step.log.forEach(direction == Direction::Undo, [&](std::string_view change) { applier.change(change); });
    }
    savepoint.commit();
}

} // namespace torvik::dataset
