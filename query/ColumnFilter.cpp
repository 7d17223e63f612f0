#include "query/ColumnFilter.h"

#include "dataset/AsciiText.h"
#include "dataset/CharacterPos.h"
#include "query/NumberText.h"
#include "query/QueryErrors.h"
#include "text/Gbk.h"

#include <QString>

#include <array>
#include <limits>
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

// A typed number, however many digits it has: one that a double cannot hold
// is compared as the engine reads such a literal, an overflow as infinite and
// an underflow as zero.
std::optional<SqlValue> typedNumber(std::string_view text)
{
    if (std::optional<SqlValue> number = parseNumber(text))
        return number;
    const std::string trimmed = dataset::trimmedSqlText(std::string(text));
    std::string_view body = trimmed;
    const bool negative = body.starts_with('-');
    if (negative || body.starts_with('+'))
        body.remove_prefix(1);
    if (body.empty() || numberLength(body) != body.size())
        return std::nullopt;
    const std::string_view integerDigits = body.substr(0, body.find('.'));
    const bool overflows = integerDigits.find_first_not_of('0') != std::string_view::npos;
    const double magnitude = overflows ? std::numeric_limits<double>::infinity() : 0.0;
    return SqlValue(negative ? -magnitude : magnitude);
}

SqlValue numberFor(const ColumnInfo &column, std::string_view typed, std::string_view number)
{
    const std::optional<SqlValue> value = typedNumber(number);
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

// The engine orders every text and blob above every number, so a comparison
// with a number alone would show the texts a number column holds as greater
// than any number: a comparison with a number takes only numbers.
std::string numberTest(const std::string &name, const std::string &comparison)
{
    return "typeof(" + name + ") IN ('integer','real') AND " + name + comparison;
}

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
            return {numberTest(name, std::string(comparison.sql) + "?"),
                    {numberFor(column, typed, typed.substr(comparison.symbol.size()))}};
        }
    }
    if (typed.front() == '=') {
        const std::string_view value = typed.substr(1);
        if (kind == ColumnKind::Number)
            return {numberTest(name, "=?"), {numberFor(column, typed, value)}};
        if (kind == ColumnKind::Bytes)
            refuseNumberForm(column);
        return {name + "=?", {std::string(value)}};
    }
    if (const std::optional<SqlValue> number = typedNumber(typed)) {
        if (kind != ColumnKind::Number)
            refuseNumberForm(column);
        return {numberTest(name, "=?"), {*number}};
    }
    // A range: the "~" after the first character, so that a negative start
    // keeps its sign ("-5~-1").
    if (const size_t tilde = typed.find('~', 1); tilde != std::string_view::npos) {
        std::optional<SqlValue> from = typedNumber(typed.substr(0, tilde));
        std::optional<SqlValue> to = typedNumber(typed.substr(tilde + 1));
        if (from && to) {
            if (kind != ColumnKind::Number)
                refuseNumberForm(column);
            const auto asReal = [](const SqlValue &v) {
                return std::holds_alternative<int64_t>(v) ? double(std::get<int64_t>(v)) : std::get<double>(v);
            };
            // Typed the other way round, the range still means the same rows.
            if (asReal(*to) < asReal(*from))
                std::swap(from, to);
            return {numberTest(name, " BETWEEN ? AND ?"), {*from, *to}};
        }
    }
    if (kind != ColumnKind::Text)
        refuseText(column, typed);
    return {std::string(dataset::kCharacterPosFunction) + "(" + name + ",?)>0", {std::string(typed)}};
}

} // namespace torvik::query
