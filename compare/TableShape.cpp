#include "compare/TableShape.h"

#include "compare/CompareErrors.h"
#include "compare/ComparedFile.h"

#include "dataset/AsciiText.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace torvik::compare {

bool sameSqlName(const std::string &a, const std::string &b)
{
    return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

int TableShape::columnIndex(const std::string &wanted) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (sameSqlName(columns[i].name, wanted))
            return int(i);
    return -1;
}

std::vector<std::string> TableShape::primaryKey() const
{
    std::map<int, std::string> ordered;
    for (const ColumnShape &column : columns)
        if (column.primaryKeyOrder > 0)
            ordered[column.primaryKeyOrder] = column.name;
    std::vector<std::string> key;
    for (const auto &[order, name] : ordered)
        key.push_back(name);
    return key;
}

TableShape readTableShape(const ComparedFile &file, const std::string &table)
{
    TableShape shape;
    shape.name = table;
    engine::StatementHandle info;
    if (engine::prepareStatement(file.handle(), "select name, type, pk from pragma_table_info(?1, 'main')", info) !=
        SQLITE_OK)
        file.fail("cannot read the columns of " + table);
    // The name is bound with its byte length so its bytes pass unchanged; SQLITE_TRANSIENT makes
    // the engine take its own copy.
    sqlite3_bind_text(info.get(), 1, table.data(), int(table.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        ColumnShape column;
        const auto text = [&](int i) {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(info.get(), i));
            // Built from the column's byte count rather than a terminator; a NULL text gives an
            // empty string.
            return std::string(p ? p : "", size_t(sqlite3_column_bytes(info.get(), i)));
        };
        column.name = text(0);
        column.declaredType = text(1);
        column.primaryKeyOrder = sqlite3_column_int(info.get(), 2);
        shape.columns.push_back(std::move(column));
    }
    // Any stop other than SQLITE_DONE is an engine failure, reported through the file rather than
    // returned as a short column list.
    if (rc != SQLITE_DONE)
        file.fail("cannot read the columns of " + table);
    if (shape.columns.empty())
        throw CompareError(file.path() + ": no table " + table);
    engine::StatementHandle probe;
    const std::string rowidProbe = "select rowid from " + dataset::quotedSqlName(table) + " limit 0";
    // The statement is only prepared, never stepped. Any failure to prepare, as for a WITHOUT
    // ROWID table, sets hasRowid to false.
    shape.hasRowid = engine::prepareStatement(file.handle(), rowidProbe.c_str(), probe) == SQLITE_OK;
    return shape;
}

} // namespace torvik::compare
