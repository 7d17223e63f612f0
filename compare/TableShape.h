#pragma once

// A table's columns as one file declares them, and whether its rows have
// rowids (a WITHOUT ROWID table has none).

#include <string>
#include <vector>

namespace torvik::compare {

class ComparedFile;

struct ColumnShape {
    std::string name;         // as declared (GBK bytes, usually ASCII)
    std::string declaredType; // as declared, may be empty
    int primaryKeyOrder = 0;  // 1, 2, ... for the declared primary key's columns
};

struct TableShape {
    std::string name;
    std::vector<ColumnShape> columns;
    bool hasRowid = true;

    // The column's index, names compared as the engine does (ASCII letters
    // in any case); -1 when there is none.
    int columnIndex(const std::string &name) const;
    // The declared primary key's columns in key order; empty when none.
    std::vector<std::string> primaryKey() const;
};

// Throws CompareError when the file has no such table.
TableShape readTableShape(const ComparedFile &file, const std::string &table);

// Names compared as the engine compares identifiers.
bool sameSqlName(const std::string &a, const std::string &b);

} // namespace torvik::compare
