/*
 * Turns the text typed for a bulk change into a BulkValue: empty text becomes NULL, boolean and
 * text columns take the text as one fixed value, byte columns are refused, and number columns go
 * through a recursive-descent parser. The parser emits postfix instructions as it recognises each
 * construct, so operands always precede their operator, and its left-to-right loops give left
 * associativity. Alongside the program it collects constants and distinct column names and tracks
 * the running stack height, which sets the evaluation's stack size. Each problem throws
 * EQueryInput with a message for the user, and a depth counter bounds the recursion.
 */
#include "query/BulkExpression.h"

#include "dataset/AsciiText.h"
#include "query/NumberText.h"
#include "query/QueryErrors.h"
#include "query/TableColumns.h"
#include "text/Gbk.h"

#include <QString>

#include <algorithm>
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
    // Digits may follow the first byte of a name but cannot start one, so a digit always begins a
    // number.
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// A long run of digits quoted in a message by its ends and its length.
QString shownNumber(std::string_view digits)
{
    // A run of 24 digits or fewer is shown whole; a 30-digit run shows its first 12 digits, an
    // ellipsis, its last 6 and the count 30.
    if (digits.size() <= 24)
        return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    return QStringLiteral("%1…%2（共 %3 个字符）")
        .arg(QString::fromLatin1(digits.data(), 12), QString::fromLatin1(digits.data() + digits.size() - 6, 6))
        .arg(digits.size());
}

// expression := term (("+" | "-") term)*
// term       := factor (("*" | "/") factor)*
// factor     := "-" factor | "+" factor | primary
// primary    := number | column | "round" "(" expression ["," expression] ")" | "(" expression ")"
// Sums and products are loops; only brackets, signs and round() recurse,
// and those are counted against the depth limit.
class ExpressionParser {
public:
    ExpressionParser(const std::vector<ColumnInfo> &columns, std::string_view text) : columns_(columns), text_(text) {}

    BulkFormula parse()
    {
        expression();
        skipSpaces();
        // Anything left after a complete expression is an error; for "a b" the message quotes "b".
        if (at_ < text_.size())
            fail(QStringLiteral("表达式在“%1”处无法理解。").arg(quotedRest()));
        return std::move(formula_);
    }

private:
    // One level of nesting for as long as it lives.
    class Nesting {
    public:
        explicit Nesting(ExpressionParser &parser) : parser_(parser)
        {
            // Each bracket, sign or round() adds one level; the 101st nested level fails before
            // its contents are read.
            if (++parser_.depth_ > kBulkExpressionMaxDepth)
                fail(QStringLiteral("表达式嵌套过深：括号、正负号和 round() 最多套 %1 层。").arg(kBulkExpressionMaxDepth));
        }
        ~Nesting() { --parser_.depth_; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        ExpressionParser &parser_;
    };

    void expression()
    {
        term();
        // take returns 0 when no operator follows, ending the loop. "a-b-c" emits a, b, Subtract,
        // c, Subtract, which is (a-b)-c.
        while (const char op = take("+-")) {
            term();
            put(op == '+' ? BulkOp::Add : BulkOp::Subtract);
        }
    }

    void term()
    {
        factor();
        // Products are parsed inside each term of a sum, so "1+2*3" emits 1, 2, 3, Multiply, Add.
        while (const char op = take("*/")) {
            factor();
            put(op == '*' ? BulkOp::Multiply : BulkOp::Divide);
        }
    }

    void factor()
    {
        // A unary plus emits nothing but still counts one level of nesting. Signs bind tighter
        // than * and /: "-a*b" emits a, Negate, b, Multiply.
        if (const char sign = take("-+")) {
            const Nesting nesting(*this);
            factor();
            if (sign == '-')
                put(BulkOp::Negate);
            return;
        }
        primary();
    }

    void primary()
    {
        skipSpaces();
        if (at_ >= text_.size())
            fail(QStringLiteral("表达式不完整：结尾缺少数字或列名。"));
        const char c = text_[at_];
        if (c == '(') {
            const Nesting nesting(*this);
            ++at_;
            expression();
            expect(')');
            return;
        }
        // numberLength returns 0 when no number starts here, so the name branch is tried next.
        if (const size_t length = numberLength(text_.substr(at_))) {
            number(text_.substr(at_, length));
            at_ += length;
            return;
        }
        if (isNameStart(c)) {
            const size_t start = at_;
            while (at_ < text_.size() && isNameByte(text_[at_]))
                ++at_;
            const std::string name(text_.substr(start, at_ - start));
            skipSpaces();
            // A name followed by '(' (spaces allowed between) is a function call, never a column.
            if (at_ < text_.size() && text_[at_] == '(') {
                call(name);
                return;
            }
            const ColumnInfo *column = findColumn(columns_, name);
            if (!column)
                fail(QStringLiteral("表中没有名为“%1”的列。").arg(text::fromGbk(name)));
            // The column's stored spelling, not the typed one, becomes the operand name.
            operand(column->name);
            return;
        }
        fail(QStringLiteral("表达式在“%1”处需要数字、列名或左括号。").arg(quotedRest()));
    }

    void number(std::string_view digits)
    {
        const NumberReading reading = readNumber(digits);
        switch (reading.fault) {
        case NumberFault::TooLarge:
            fail(QStringLiteral("数字“%1”太大，无法计算。").arg(shownNumber(digits)));
        case NumberFault::TooSmall:
            fail(QStringLiteral("数字“%1”太小：换算后只剩 0。").arg(shownNumber(digits)));
        case NumberFault::None:
            break;
        }
        // Integer readings stay integers so that the evaluation's arithmetic can remain exact.
        const BulkNumber value = std::holds_alternative<int64_t>(reading.value)
                                     ? BulkNumber(std::get<int64_t>(reading.value))
                                     : BulkNumber(std::get<double>(reading.value));
        formula_.constants.push_back(value);
        // The argument is the index of the constant just appended; equal constants are not merged.
        put(BulkOp::Constant, uint32_t(formula_.constants.size() - 1));
    }

    void operand(const std::string &column)
    {
        std::vector<std::string> &names = formula_.columns;
        // A repeated column shares its first index: "a*a+b" gives columns {a,b} and the program
        // Column 0, Column 0, Multiply, Column 1, Add.
        const size_t index = size_t(std::find(names.begin(), names.end(), column) - names.begin());
        if (index == names.size())
            names.push_back(column);
        put(BulkOp::Column, uint32_t(index));
    }

    void call(const std::string &name)
    {
        // Only round is known, matched without regard to letter case.
        if (!dataset::equalsIgnoringCase(name, "round"))
            fail(QStringLiteral("不认识的函数“%1”：只能使用 round(x) 或 round(x, n)。").arg(text::fromGbk(name)));
        const Nesting nesting(*this);
        expect('(');
        expression();
        // A comma chooses the two-argument form, RoundTo.
        const bool places = take(",");
        if (places)
            expression();
        expect(')');
        put(places ? BulkOp::RoundTo : BulkOp::Round);
    }

    void put(BulkOp op, uint32_t arg = 0)
    {
        formula_.program.push_back({op, arg});
        // Pushes raise the height, one-operand operations keep it, and two-operand ones lower it
        // by one. "1+2*3" reaches heights 1, 2, 3, 2, 1, so stackDepth becomes 3.
        switch (op) {
        case BulkOp::Constant:
        case BulkOp::Column:
            formula_.stackDepth = std::max(formula_.stackDepth, ++height_);
            break;
        case BulkOp::Negate:
        case BulkOp::Round:
            break;
        default:
            --height_;
        }
    }

    // The next character if it is one of `choices`; 0 (nothing taken) otherwise.
    char take(std::string_view choices)
    {
        // Spaces are skipped before every token, so they are allowed between any two of them.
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

    // What is left from the current position, shortened for a message.
    QString quotedRest() const
    {
        // At most 40 bytes of the remaining text are quoted.
        constexpr size_t kShown = 40;
        const std::string_view rest = text_.substr(at_);
        if (rest.size() <= kShown)
            return text::fromGbk(rest);
        QString shown = text::fromGbk(rest.substr(0, kShown));
        // A character cut in half shows as a replacement mark; drop it.
        if (shown.endsWith(QChar::ReplacementCharacter))
            shown.chop(1);
        return shown + QStringLiteral("…");
    }

    [[noreturn]] static void fail(const QString &message) { throw EQueryInput(message); }

    const std::vector<ColumnInfo> &columns_;
    std::string_view text_;
    size_t at_ = 0;
    int depth_ = 0;
    size_t height_ = 0;
    BulkFormula formula_;
};

} // namespace

BulkValue bulkValueExpression(const std::vector<ColumnInfo> &columns, const ColumnInfo &target,
                              const std::string &typedText)
{
    // The text is trimmed first, so text made only of spaces counts as empty and sets NULL.
    const std::string trimmedText = dataset::trimmedSqlText(typedText);
    const std::string_view typed = trimmedText;
    const QString shownName = text::fromGbk(target.shownName());
    // An emptied field is stored as NULL, as in the grid.
    if (typed.empty())
        return std::monostate{};
    if (target.type == dataset::ftBoolean) {
        // Either letter case is accepted, and the value is stored in the spelling listed here.
        for (const char *value : {"True", "False"}) {
            if (dataset::equalsIgnoringCase(typed, value))
                return SqlValue(std::string(value));
        }
        throw EQueryInput(QStringLiteral("“%1”列只能设为 True 或 False。").arg(shownName));
    }
    switch (kindOf(target.type)) {
    case ColumnKind::Bytes:
        throw EQueryInput(QStringLiteral("“%1”列是二进制数据，不能批量修改。").arg(shownName));
    case ColumnKind::Text:
        return SqlValue(std::string(typed));
    case ColumnKind::Number:
        break;
    }
    // The length limit applies only to number columns, and is checked after trimming.
    if (typed.size() > kBulkExpressionMaxBytes)
        throw EQueryInput(QStringLiteral("表达式过长：最多 %1 个字节，这里有 %2 个。")
                              .arg(kBulkExpressionMaxBytes)
                              .arg(typed.size()));
    return ExpressionParser(columns, typed).parse();
}

} // namespace torvik::query
