#pragma once

// The defaults a table declares for its columns, as a new row of the grid
// shows them: a literal default (a number, a quoted text, NULL, TRUE/FALSE)
// is shown before the row is posted; an expression (CURRENT_TIMESTAMP,
// (random())) is left to the engine, and the posted row is read back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvik::dataset {

class TSqliteDB;

struct TColumnDefault {
    enum class Kind { None, Literal, Expression };
    Kind kind = Kind::None;
    std::string text; // a literal's value, GBK (numbers as written)
};

// A declared default as `pragma table_info` gives it (its dflt_value column):
// none for an absent or NULL default.
TColumnDefault ParseColumnDefault(std::optional<std::string_view> declared);

// The defaults of the table's columns by name, in the table's order.
struct TNamedDefault {
    std::string column;
    TColumnDefault value;
};
std::vector<TNamedDefault> ReadColumnDefaults(TSqliteDB &db, const std::string &table);

} // namespace torvik::dataset
