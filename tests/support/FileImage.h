#pragma once

// What a database file holds, read through a connection of its own: every
// row of a table by rowid, each column as typeof() and quote() give it, so a
// change of storage class shows as plainly as a change of value.

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct sqlite3;

namespace torvik::test {

using TableImage = std::map<int64_t, std::vector<std::string>>;

// Each value as "typeof quote", e.g. "integer 5", "text 'a'", "null NULL".
TableImage tableImage(const QString &path, const std::string &table);
// The same through a connection the caller opened (a keyed one, say).
TableImage tableImage(sqlite3 *connection, const std::string &table);
// Runs SQL on the file through a connection of its own; fails the test on an error.
void execOnFile(const QString &path, const std::string &sql);
// The first value of a query's first row as text, through a connection of
// its own ("NULL" for NULL, empty without a row).
std::string valueOnFile(const QString &path, const std::string &sql);
// The differences of two images, one line each (empty when they are equal).
std::string imageDifferences(const TableImage &before, const TableImage &after);

} // namespace torvik::test
