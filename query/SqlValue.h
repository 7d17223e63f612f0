#pragma once

// What the builders of this folder hand to the engine: SQL text whose every
// user-typed value is a "?" placeholder, and the values bound to them in
// order. Texts are the stored 8-bit (GBK) bytes.

#include "dataset/FieldType.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace torvik::query {

using SqlValue = std::variant<int64_t, double, std::string>;

struct SqlCondition {
    std::string sql;             // empty: no condition
    std::vector<SqlValue> binds; // one per "?" of sql, in order
};

// A column of a table as the builders need it. label names the column in
// messages (the page's Chinese title); the field name when empty.
struct ColumnInfo {
    std::string name;
    dataset::TFieldType type = dataset::ftString;
    std::string label;

    const std::string &shownName() const { return label.empty() ? name : label; }
};

// What a column compares and sorts as.
enum class ColumnKind { Number, Text, Bytes };
ColumnKind kindOf(dataset::TFieldType type);
// Number columns whose slot holds an integer: values written to them are rounded.
bool isIntegerColumn(dataset::TFieldType type);

} // namespace torvik::query
