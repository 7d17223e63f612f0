#pragma once

// A value as the file stores it: its storage class and its bytes. Two values
// are the same only when both are the same: 3 and '3', 3 and 3.0, NULL and
// '', a text and a blob of the same bytes all differ.

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace torvik::compare {

struct StoredValue {
    int storageClass = 5; // SQLITE_NULL
    int64_t integer = 0;
    double real = 0;
    std::string bytes; // text (GBK as stored) or blob

    bool isNull() const;
    bool operator==(const StoredValue &other) const;
};

using StoredRow = std::vector<StoredValue>;

// The value of a result column, as stored.
StoredValue columnValue(sqlite3_stmt *statement, int column);
// Binds the value to a parameter (1-based) with its class and bytes.
int bindStoredValue(sqlite3_stmt *statement, int parameter, const StoredValue &value);

} // namespace torvik::compare
