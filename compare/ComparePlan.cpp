/*
 * Decides how one table of two files is compared. The columns are split by name into those both
 * sides have, kept as two parallel lists in A's order with each side's own spelling, and those
 * only one side has. A key is then chosen and its names are turned into positions in the common
 * columns. A rowid key leaves those positions empty, which is what keyIsRowid tests.
 */
#include "compare/ComparePlan.h"

#include "compare/CompareErrors.h"

#include <array>

namespace torvik::compare {

namespace {

bool isRowidKey(const std::vector<std::string> &key)
{
    // Only a key of exactly one name counts as the rowid key.
    return key.size() == 1 && sameSqlName(key[0], "rowid");
}

bool hasAll(const TableShape &shape, const std::vector<std::string> &names)
{
    for (const std::string &name : names)
        if (shape.columnIndex(name) < 0)
            return false;
    return true;
}

std::vector<std::string> defaultKey(const TableShape &a, const TableShape &b)
{
    // A's declared primary key is tried before B's, and each must name columns that both sides
    // have. Example: A declares (Idx) and B declares none; Idx is used if B has an Idx column.
    for (const TableShape *side : {&a, &b}) {
        const std::vector<std::string> declared = side->primaryKey();
        if (!declared.empty() && hasAll(a, declared) && hasAll(b, declared))
            return declared;
    }
    // Next comes the natural key of a game table, then the rowid.
    const std::vector<std::string> natural = naturalKey(a.name);
    if (!natural.empty() && hasAll(a, natural) && hasAll(b, natural))
        return natural;
    return {"rowid"};
}

} // namespace

std::string ComparePlan::keyText() const
{
    // Names are joined with bare commas: {"Name", "Level"} gives "Name,Level", and an empty key
    // gives "".
    std::string text;
    for (const std::string &name : key) {
        text += text.empty() ? "" : ",";
        text += name;
    }
    return text;
}

std::vector<std::string> naturalKey(const std::string &table)
{
    struct Natural {
        const char *table;
        std::vector<std::string> key;
    };
    static const std::array<Natural, 5> natural{{{"StdItems", {"Idx"}},
                                                 {"Monster", {"Name"}},
                                                 {"Magic", {"MagID"}},
                                                 {"Evil", {"Idx"}},
                                                 {"TaoistPet", {"Name", "Level"}}}};
    for (const Natural &entry : natural)
        if (sameSqlName(table, entry.table))
            return entry.key;
    // Any table not in the list, matched by sameSqlName, has no natural key.
    return {};
}

std::vector<std::string> keyColumnsOf(const std::string &list)
{
    std::vector<std::string> names;
    size_t start = 0;
    // Empty pieces are kept as empty names. "a,,b" gives {"a", "", "b"}, "a," gives {"a", ""}, and
    // "" gives {""}, so the result is never empty.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        std::string name = list.substr(start, end - start);
        const size_t first = name.find_first_not_of(" \t");
        const size_t last = name.find_last_not_of(" \t");
        // A piece made only of blanks becomes an empty name.
        names.push_back(first == std::string::npos ? std::string() : name.substr(first, last - first + 1));
        start = end + 1;
    }
    return names;
}

ComparePlan planComparison(const TableShape &a, const TableShape &b, const std::optional<std::vector<std::string>> &key)
{
    if (!a.hasRowid || !b.hasRowid)
        throw CompareError(a.name + ": a table without rowids cannot be compared");
    ComparePlan plan;
    plan.table = a.name;
    for (const ColumnShape &column : a.columns) {
        const int inB = b.columnIndex(column.name);
        if (inB < 0) {
            plan.onlyInA.push_back(column);
            continue;
        }
        plan.commonInA.push_back(column.name);
        plan.commonInB.push_back(b.columns[size_t(inB)].name);
    }
    for (const ColumnShape &column : b.columns)
        if (a.columnIndex(column.name) < 0)
            plan.onlyInB.push_back(column);
    // A key the caller names replaces the default for this table.
    plan.key = key ? *key : defaultKey(a, b);
    if (plan.key.empty())
        throw CompareError(a.name + ": the key names no column");
    // The rowid key returns with keyColumns empty.
    if (isRowidKey(plan.key))
        return plan;
    for (const std::string &name : plan.key) {
        int index = -1;
        // There is no break, so if several common columns match a name, the last one wins.
        for (size_t i = 0; i < plan.commonInA.size(); ++i)
            if (sameSqlName(plan.commonInA[i], name))
                index = int(i);
        // A key column that only one side has fails here.
        if (index < 0)
            throw CompareError(a.name + ": key column \"" + name + "\" is not in both files");
        plan.keyColumns.push_back(index);
    }
    return plan;
}

} // namespace torvik::compare
