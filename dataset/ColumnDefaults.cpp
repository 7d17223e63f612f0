#include "dataset/ColumnDefaults.h"

#include "dataset/AsciiText.h"
#include "dataset/SqliteDB.h"
#include "text/Gbk.h"

#include <sqlite3.h>

namespace torvik::dataset {

namespace {

// Takes an optional sign, digits with an optional fraction, and an optional exponent that needs
// digits of its own: -1.5e3 and .5 pass, while 1e, . and 0x10 fail.
bool isNumberLiteral(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i == start)
            return false;
    }
    return i == text.size();
}

// 'it''s' -> it's; none when the text is not one quoted literal.
std::optional<std::string> unquoted(std::string_view text)
{
    if (text.size() < 2 || text.front() != '\'' || text.back() != '\'')
        return std::nullopt;
    std::string out;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\'') {
            // A lone quote, or a doubled one that would take the closing quote, means the text is
            // more than one literal: in 'a'||'b' the quote after a is followed by |, so none is
            // returned.
            if (i + 2 >= text.size() || text[i + 1] != '\'')
                return std::nullopt;
            ++i;
        }
        out += text[i];
    }
    return out;
}

} // namespace

TColumnDefault ParseColumnDefault(std::optional<std::string_view> declared)
{
    if (!declared)
        return {};
    const std::string text = trimmedSqlText(std::string(*declared));
    if (equalsIgnoringCase(text, "NULL"))
        return {};
    if (isNumberLiteral(text))
        return {TColumnDefault::Kind::Literal, text[0] == '+' ? text.substr(1) : text};
    if (equalsIgnoringCase(text, "TRUE"))
        return {TColumnDefault::Kind::Literal, "1"};
    if (equalsIgnoringCase(text, "FALSE"))
        return {TColumnDefault::Kind::Literal, "0"};
    if (std::optional<std::string> literal = unquoted(text))
        return {TColumnDefault::Kind::Literal, std::move(*literal)};
    // Anything else, such as CURRENT_TIMESTAMP or (random()), stays as text for the engine to
    // evaluate when the row is posted.
    return {TColumnDefault::Kind::Expression, text};
}

std::vector<TNamedDefault> ReadColumnDefaults(TSqliteDB &db, const std::string &table)
{
    const engine::StatementHandle statement = db.CompileStatement("pragma table_info(" + quotedSqlName(table) + ")");
    std::vector<TNamedDefault> defaults;
    auto textOf = [&](int column) -> std::optional<std::string> {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), column));
        if (!p)
            return std::nullopt;
        std::string value(p, size_t(sqlite3_column_bytes(statement.get(), column)));
        return db.Utf8Mode() ? text::utf8ToGbk(value) : value;
    };
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        // Columns: cid, name, type, notnull, dflt_value, pk.
        const std::optional<std::string> declared = textOf(4);
        defaults.push_back({textOf(1).value_or(std::string()), ParseColumnDefault(declared)});
    }
    // A failed step raises through the connection instead of returning the defaults read so far.
    if (rc != SQLITE_DONE)
        db.RaiseEngineError();
    return defaults;
}

} // namespace torvik::dataset
