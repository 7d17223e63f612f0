#include "tests/support/FileImage.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace torvik::test {

namespace {

// A failed open is recorded as a test failure, and the destructor still closes whatever handle
// sqlite3_open set.
struct Connection {
    explicit Connection(const QString &path)
    {
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    }
    ~Connection() { sqlite3_close(db); }
    sqlite3 *db = nullptr;
};

// Each double quote inside is doubled: a"b becomes "a""b".
std::string quotedName(const std::string &name)
{
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

} // namespace

TableImage tableImage(const QString &path, const std::string &table)
{
    Connection c(path);
    return tableImage(c.db, table);
}

TableImage tableImage(sqlite3 *db, const std::string &table)
{
    std::vector<std::string> columns;
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, ("pragma table_info(" + quotedName(table) + ")").c_str(), -1, &st, nullptr),
              SQLITE_OK);
    while (sqlite3_step(st) == SQLITE_ROW)
        columns.push_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    std::string sql = "select rowid";
    for (const std::string &column : columns)
        sql += ", typeof(" + quotedName(column) + ") || ' ' || quote(" + quotedName(column) + ")";
    sql += " from " + quotedName(table);
    TableImage image;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> values;
        // Starting at 1 skips the rowid, so values[0] is the first declared column.
        for (int i = 1; i < sqlite3_column_count(st); ++i)
            values.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
        // The map keeps rows ordered by rowid, whatever order the select returned.
        image[sqlite3_column_int64(st, 0)] = std::move(values);
    }
    sqlite3_finalize(st);
    return image;
}

void execOnFile(const QString &path, const std::string &sql)
{
    Connection c(path);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(c.db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
}

std::string valueOnFile(const QString &path, const std::string &sql)
{
    Connection c(path);
    sqlite3_stmt *statement = nullptr;
    std::string value;
    EXPECT_EQ(sqlite3_prepare_v2(c.db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(c.db);
    // A failed prepare leaves the statement null, and a query without a row leaves the value
    // empty.
    if (statement && sqlite3_step(statement) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        value = text ? text : "NULL";
    }
    sqlite3_finalize(statement);
    return value;
}

std::string imageDifferences(const TableImage &before, const TableImage &after)
{
    std::string out;
    for (const auto &[rowid, values] : before) {
        const auto it = after.find(rowid);
        if (it == after.end()) {
            out += "row " + std::to_string(rowid) + " is gone\n";
            continue;
        }
        // Only the positions both rows have are compared, so a column present in just one image
        // adds no line.
        for (size_t i = 0; i < values.size() && i < it->second.size(); ++i) {
            if (values[i] != it->second[i])
                out += "row " + std::to_string(rowid) + " column " + std::to_string(i) + ": " + values[i] + " -> " +
                       it->second[i] + "\n";
        }
    }
    // A second pass reports rows that exist only in the newer image.
    for (const auto &[rowid, values] : after) {
        if (!before.count(rowid))
            out += "row " + std::to_string(rowid) + " is new\n";
    }
    return out;
}

} // namespace torvik::test
