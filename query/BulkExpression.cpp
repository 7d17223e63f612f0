#include "query/BulkExpression.h"

#include "dataset/AsciiText.h"
#include "query/NumberText.h"
#include "query/QueryErrors.h"
#include "query/TableColumns.h"
#include "text/Gbk.h"

#include <QString>

#include <initializer_list>
#include <string_view>

namespace torvik::query {

namespace {

bool isNameStart(char c)
{
    // Bytes of GBK characters may name a column too.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

bool isNameByte(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// The pieces one after another (GCC 12 warns, wrongly, of overlapping copies
// in chains of "literal" + string).
std::string joined(std::initializer_list<std::string_view> pieces)
{
    std::string out;
    for (const std::string_view piece : pieces)
        out.append(piece);
    return out;
}

// expression := term (("+" | "-") term)*
// term       := factor (("*" | "/") factor)*
// factor     := "-" factor | "+" factor | primary
// primary    := number | column | "round" "(" expression ["," expression] ")" | "(" expression ")"
// Every operation is bracketed in the SQL, so the engine reads the
// precedence the parser read.
class ExpressionParser {
public:
    ExpressionParser(const std::vector<ColumnInfo> &columns, std::string_view text) : columns_(columns), text_(text) {}

    SqlCondition parse()
    {
        std::string sql = expression();
        skipSpaces();
        if (at_ < text_.size())
            fail(QStringLiteral("表达式在“%1”处无法理解。").arg(text::fromGbk(text_.substr(at_))));
        return {std::move(sql), std::move(binds_)};
    }

private:
    std::string expression()
    {
        std::string sql = term();
        while (const char op = take("+-")) {
            const std::string right = term();
            sql = joined({"(", sql, std::string_view(&op, 1), right, ")"});
        }
        return sql;
    }

    std::string term()
    {
        std::string sql = factor();
        while (const char op = take("*/")) {
            const std::string right = factor();
            // Two integers would divide as integers in the engine.
            sql = op == '/' ? joined({"(CAST(", sql, " AS REAL)/", right, ")"}) : joined({"(", sql, "*", right, ")"});
        }
        return sql;
    }

    std::string factor()
    {
        if (const char sign = take("-+")) {
            const std::string operand = factor();
            return sign == '-' ? joined({"(-", operand, ")"}) : operand;
        }
        return primary();
    }

    std::string primary()
    {
        skipSpaces();
        if (at_ >= text_.size())
            fail(QStringLiteral("表达式不完整：结尾缺少数字或列名。"));
        const char c = text_[at_];
        if (c == '(') {
            ++at_;
            std::string inner = expression();
            expect(')');
            return inner;
        }
        if (const size_t length = numberLength(text_.substr(at_))) {
            binds_.push_back(*parseNumber(text_.substr(at_, length)));
            at_ += length;
            return "?";
        }
        if (isNameStart(c)) {
            const size_t start = at_;
            while (at_ < text_.size() && isNameByte(text_[at_]))
                ++at_;
            const std::string name(text_.substr(start, at_ - start));
            skipSpaces();
            if (at_ < text_.size() && text_[at_] == '(')
                return call(name);
            const ColumnInfo *column = findColumn(columns_, name);
            if (!column)
                fail(QStringLiteral("表中没有名为“%1”的列。").arg(text::fromGbk(name)));
            return dataset::quotedSqlName(column->name);
        }
        fail(QStringLiteral("表达式在“%1”处需要数字、列名或左括号。").arg(text::fromGbk(text_.substr(at_))));
    }

    std::string call(const std::string &name)
    {
        if (!dataset::equalsIgnoringCase(name, "round"))
            fail(QStringLiteral("不认识的函数“%1”：只能使用 round(x) 或 round(x, n)。").arg(text::fromGbk(name)));
        expect('(');
        std::string sql = joined({"round(", expression()});
        if (take(","))
            sql.append(",").append(expression());
        expect(')');
        return sql.append(")");
    }

    // The next character if it is one of `choices`; 0 (nothing taken) otherwise.
    char take(std::string_view choices)
    {
        skipSpaces();
        if (at_ < text_.size() && choices.find(text_[at_]) != std::string_view::npos)
            return text_[at_++];
        return 0;
    }

    void expect(char c)
    {
        if (!take(std::string_view(&c, 1)))
            fail(QStringLiteral("表达式缺少“%1”。").arg(QChar(c)));
    }

    void skipSpaces()
    {
        while (at_ < text_.size() && dataset::isAsciiSpace(text_[at_]))
            ++at_;
    }

    [[noreturn]] static void fail(const QString &message) { throw EQueryInput(message); }

    const std::vector<ColumnInfo> &columns_;
    std::string_view text_;
    size_t at_ = 0;
    std::vector<SqlValue> binds_;
};

} // namespace

SqlCondition bulkValueExpression(const std::vector<ColumnInfo> &columns, const ColumnInfo &target,
                                 const std::string &typedText)
{
    const std::string trimmedText = dataset::trimmedSqlText(typedText);
    const std::string_view typed = trimmedText;
    const QString shownName = text::fromGbk(target.shownName());
    // An emptied field is stored as NULL, as in the grid.
    if (typed.empty())
        return {"NULL", {}};
    if (target.type == dataset::ftBoolean) {
        for (const char *value : {"True", "False"}) {
            if (dataset::equalsIgnoringCase(typed, value))
                return {"?", {std::string(value)}};
        }
        throw EQueryInput(QStringLiteral("“%1”列只能设为 True 或 False。").arg(shownName));
    }
    switch (kindOf(target.type)) {
    case ColumnKind::Bytes:
        throw EQueryInput(QStringLiteral("“%1”列是二进制数据，不能批量修改。").arg(shownName));
    case ColumnKind::Text:
        return {"?", {std::string(typed)}};
    case ColumnKind::Number:
        break;
    }
    SqlCondition value = ExpressionParser(columns, typed).parse();
    if (isIntegerColumn(target.type))
        value.sql = joined({"CAST(round(", value.sql, ") AS INTEGER)"});
    return value;
}

} // namespace torvik::query
