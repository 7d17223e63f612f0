#include "query/ColumnFilter.h"

#include "dataset/AsciiText.h"
#include "query/NumberText.h"
#include "query/QueryErrors.h"
#include "text/Gbk.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace torvik::query {

namespace {

QString shown(std::string_view gbk)
{
    return text::fromGbk(gbk);
}

[[noreturn]] void refuseNumberForm(const ColumnInfo &column)
{
    if (kindOf(column.type) == ColumnKind::Bytes)
        throw EQueryInput(QStringLiteral("“%1”列是二进制数据，只能按 NULL 或 !NULL 过滤。").arg(shown(column.shownName())));
    throw EQueryInput(QStringLiteral("“%1”列是文本，不能按数值过滤；要找等于某个文字的行，请输入 =文字。")
                          .arg(shown(column.shownName())));
}

[[noreturn]] void refuseText(const ColumnInfo &column, std::string_view typed)
{
    if (kindOf(column.type) == ColumnKind::Bytes)
        refuseNumberForm(column);
    throw EQueryInput(
        QStringLiteral("“%1”列是数值，不能与“%2”比较；请输入数字，如 100、>100、<=100、<>100 或 100~200。")
            .arg(shown(column.shownName()), shown(typed)));
}

SqlValue numberFor(const ColumnInfo &column, std::string_view typed, std::string_view number)
{
    const std::optional<SqlValue> value = parseNumber(number);
    if (!value)
        refuseText(column, typed);
    return *value;
}

struct Comparison {
    std::string_view symbol;
    const char *sql;
};

// Longer symbols first, so that ">=" is not read as ">" and "=...".
constexpr std::array<Comparison, 5> kComparisons{{{">=", ">="}, {"<=", "<="}, {"<>", "<>"}, {">", ">"}, {"<", "<"}}};

} // namespace

SqlCondition columnFilterCondition(const ColumnInfo &column, const std::string &typedText)
{
    const std::string trimmedText = dataset::trimmedSqlText(typedText);
    const std::string_view typed = trimmedText;
    if (typed.empty())
        return {};
    const std::string name = dataset::quotedSqlName(column.name);
    if (dataset::equalsIgnoringCase(typed, "NULL"))
        return {name + " IS NULL", {}};
    if (dataset::equalsIgnoringCase(typed, "!NULL"))
        return {name + " IS NOT NULL", {}};

    const ColumnKind kind = kindOf(column.type);
    for (const Comparison &comparison : kComparisons) {
        if (typed.starts_with(comparison.symbol)) {
            if (kind != ColumnKind::Number)
                refuseNumberForm(column);
            return {name + comparison.sql + "?", {numberFor(column, typed, typed.substr(comparison.symbol.size()))}};
        }
    }
    if (typed.front() == '=') {
        const std::string_view value = typed.substr(1);
        if (kind == ColumnKind::Number)
            return {name + "=?", {numberFor(column, typed, value)}};
        if (kind == ColumnKind::Bytes)
            refuseNumberForm(column);
        return {name + "=?", {std::string(value)}};
    }
    if (const std::optional<SqlValue> number = parseNumber(typed)) {
        if (kind != ColumnKind::Number)
            refuseNumberForm(column);
        return {name + "=?", {*number}};
    }
    // A range: the "~" after the first character, so that a negative start
    // keeps its sign ("-5~-1").
    if (const size_t tilde = typed.find('~', 1); tilde != std::string_view::npos) {
        std::optional<SqlValue> from = parseNumber(typed.substr(0, tilde));
        std::optional<SqlValue> to = parseNumber(typed.substr(tilde + 1));
        if (from && to) {
            if (kind != ColumnKind::Number)
                refuseNumberForm(column);
            const auto asReal = [](const SqlValue &v) {
                return std::holds_alternative<int64_t>(v) ? double(std::get<int64_t>(v)) : std::get<double>(v);
            };
            // Typed the other way round, the range still means the same rows.
            if (asReal(*to) < asReal(*from))
                std::swap(from, to);
            return {name + " BETWEEN ? AND ?", {*from, *to}};
        }
    }
    if (kind != ColumnKind::Text)
        refuseText(column, typed);
    return {"Pos(" + name + ",?)>0", {std::string(typed)}};
}

} // namespace torvik::query
