#include "query/TableColumns.h"

#include "dataset/AsciiText.h"
#include "dataset/FieldDefs.h"
#include "dataset/SqliteDB.h"
#include "query/BoundStatement.h"
#include "text/Gbk.h"

#include <sqlite3.h>

#include <algorithm>

namespace torvik::query {

std::vector<ColumnInfo> tableColumns(dataset::TSqliteDB &db, const std::string &table)
{
    const std::string sql = "pragma table_info(" + dataset::quotedSqlName(table) + ")";
    const engine::StatementHandle statement = boundStatement(db, sql, {});
    const auto textOf = [&](int column) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), column));
        const std::string value = p ? std::string(p, size_t(sqlite3_column_bytes(statement.get(), column))) : "";
        // In a UTF-8 database the name and type are converted to GBK, the 8-bit form used for
        // names elsewhere.
        return db.Utf8Mode() ? text::utf8ToGbk(value) : value;
    };
    std::vector<ColumnInfo> columns;
    int rc;
    // Columns: cid, name, type, notnull, dflt_value, pk.
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        columns.push_back({textOf(1), dataset::DeclaredTypeToField(textOf(2)).type, {}});
    // A step that ends in anything but DONE raises instead of returning a partial list.
    if (rc != SQLITE_DONE)
        raiseStatementError(db, sql);
    return columns;
}

const ColumnInfo *findColumn(const std::vector<ColumnInfo> &columns, const std::string &name)
{
    const auto found = std::find_if(columns.begin(), columns.end(), [&](const ColumnInfo &column) {
        return dataset::equalsIgnoringCase(column.name, name);
    });
    // Returns the first match, pointing into the vector, so it is valid only while the vector is
    // unchanged.
    return found == columns.end() ? nullptr : &*found;
}

} // namespace torvik::query
