#pragma once

// How one table of two files is compared: the columns both have (compared),
// the columns one side only has (named, not compared), and the key that
// pairs rows.
//
// The key is the table's declared primary key where there is one; else the
// game tables' natural keys (items Idx, monsters Name, skills MagID, inner
// demons Idx, pets Name and Level); else the rowid. A key the user names
// overrides it for every table; "rowid" pairs by rowid.

#include "compare/TableShape.h"

#include <optional>
#include <string>
#include <vector>

namespace torvik::compare {

struct ComparePlan {
    std::string table;
    std::vector<std::string> commonInA; // A's order and spelling
    std::vector<std::string> commonInB; // the same columns as B spells them
    std::vector<ColumnShape> onlyInA;
    std::vector<ColumnShape> onlyInB;
    std::vector<std::string> key;  // as named; {"rowid"} when pairing by rowid
    std::vector<int> keyColumns;   // indices into the common columns; empty for rowid

    bool keyIsRowid() const { return keyColumns.empty(); }
    // "Idx", "Name,Level", "rowid".
    std::string keyText() const;
};

// The natural key of a game table; empty for any other table.
std::vector<std::string> naturalKey(const std::string &table);

// Splits "Name,Level" into its names (blanks around them dropped).
std::vector<std::string> keyColumnsOf(const std::string &list);

// Throws CompareError when the table has no rowid on a side, or a key column
// is missing on a side.
ComparePlan planComparison(const TableShape &a, const TableShape &b, const std::optional<std::vector<std::string>> &key);

} // namespace torvik::compare
