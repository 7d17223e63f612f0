/*
 * Serves as the per-row SQL function of a bulk change. For each row the statement passes the
 * rowid, the old value and the operands, and call answers with the fixed value, with the old value
 * when an operand is NULL, or with the formula's result stored as the column holds it. Every
 * refusal goes through refuse, which keeps only the first row and reason and fails the statement;
 * shownValue renders a non-numeric operand for that message. The counters and the remembered row
 * last until reset, so a caller resets between runs and reads refusal, lastRowid and rowsKept
 * afterwards. value_ is a reference, so the BulkValue given to the constructor must outlive the
 * object.
 */
#include "query/BulkRowFunction.h"

#include "text/Gbk.h"

#include <sqlite3.h>

#include <cassert>

namespace torvik::query {

BulkRowFunction::BulkRowFunction(const BulkValue &value, bool integerColumn, bool utf8Text)
    : value_(value), integerColumn_(integerColumn), utf8Text_(utf8Text)
{
}

size_t BulkRowFunction::operandCount() const
{
    // A formula takes one operand per column it names, and a fixed SqlValue takes one (itself,
    // passed as args[2]). Any other alternative takes none.
    if (const auto *formula = std::get_if<BulkFormula>(&value_))
        return formula->columns.size();
    return std::holds_alternative<SqlValue>(value_) ? 1 : 0;
}

void BulkRowFunction::reset()
{
    refusal_.reset();
    lastRowid_.reset();
    rowsKept_ = 0;
    rowsSeen_ = 0;
}

void BulkRowFunction::setProgress(int64_t every, std::function<void()> tell)
{
    // every is the divisor at the progress check in call, so zero would divide by zero there.
    assert(every > 0);
    progressEvery_ = every;
    progress_ = std::move(tell);
}

QString BulkRowFunction::shownValue(sqlite3_value *value) const
{
    const char *bytes = static_cast<const char *>(sqlite3_value_blob(value));
    const qsizetype size = sqlite3_value_bytes(value);
    switch (sqlite3_value_type(value)) {
    case SQLITE_TEXT: {
        constexpr qsizetype kShown = 40;
        // Only the first 40 bytes are shown; a 50-byte text shows those 40 followed by "…".
        const std::string_view text(bytes ? bytes : "", size_t(std::min(size, kShown)));
        const QString shown = utf8Text_ ? QString::fromUtf8(text.data(), qsizetype(text.size())) : text::fromGbk(text);
        return QStringLiteral("文本“%1%2”").arg(shown, size > kShown ? QStringLiteral("…") : QString());
    }
    case SQLITE_BLOB:
        return QStringLiteral("%1 字节的二进制数据").arg(size);
    case SQLITE_NULL:
        return QStringLiteral("空值");
    default:
        // Integers and reals are rendered by the engine's own text form, which is plain ASCII.
        return QString::fromLatin1(reinterpret_cast<const char *>(sqlite3_value_text(value)));
    }
}

void BulkRowFunction::refuse(sqlite3_context *context, int64_t rowid, const QString &reason)
{
    // Only the first refusal is kept, and later ones still fail their call. rowsSeen_ % 1000 fires
    // progress at rows 1000, 2000 and so on.
    if (!refusal_)
        refusal_ = BulkRowRefusal{rowid, reason};
    sqlite3_result_error(context, reason.toUtf8().constData(), -1);
}

void BulkRowFunction::call(sqlite3_context *context, int argc, sqlite3_value **args)
{
    // The arguments are the rowid, then the old value, then the operands from args[2].
    assert(size_t(argc) == 2 + operandCount());
    const int64_t rowid = sqlite3_value_int64(args[0]);
    // This is set before any refusal, so it names this row even when a later constraint fails the
    // statement.
    lastRowid_ = rowid;
    if (progress_ && ++rowsSeen_ % progressEvery_ == 0)
        progress_();
    const BulkFormula *formula = std::get_if<BulkFormula>(&value_);
    if (!formula) {
        if (std::holds_alternative<SqlValue>(value_))
            sqlite3_result_value(context, args[2]);
        else
            sqlite3_result_null(context);
        return;
    }
    // The buffers are reused row after row to avoid an allocation per row.
    operands_.clear();
    bool anyNull = false;
    for (int k = 2; k < argc; ++k) {
        sqlite3_value *operand = args[k];
        switch (sqlite3_value_type(operand)) {
        case SQLITE_INTEGER:
            operands_.push_back(int64_t(sqlite3_value_int64(operand)));
            break;
        case SQLITE_FLOAT:
            operands_.push_back(sqlite3_value_double(operand));
            break;
        case SQLITE_NULL:
            anyNull = true;
            // A 0 keeps later operands at their column's index; the row is not evaluated anyway.
            operands_.push_back(int64_t(0));
            break;
        default:
            // A text or blob operand refuses the row even when another operand is NULL, since the
            // loop stops here first.
            refuse(context, rowid,
                   QStringLiteral("“%1”列的值是%2，不是数字")
                       .arg(text::fromGbk(formula->columns[size_t(k - 2)]), shownValue(operand)));
            return;
        }
    }
    if (anyNull) {
        ++rowsKept_;
        sqlite3_result_value(context, args[1]);
        return;
    }
    // stack_ is scratch room for evaluate.
    auto outcome = formula->evaluate(operands_, stack_);
    if (const BulkNumber *number = std::get_if<BulkNumber>(&outcome))
        outcome = storedInColumn(*number, integerColumn_);
    if (const BulkRefusal *refusal = std::get_if<BulkRefusal>(&outcome)) {
        // The operands are appended to the reason, e.g. "reason（价格=10，数量=0）"; with no operands the
        // reason stands alone.
        QString values;
        for (size_t k = 0; k < operands_.size(); ++k)
            values += QStringLiteral("%1%2=%3")
                          .arg(k ? QStringLiteral("，") : QString(), text::fromGbk(formula->columns[k]),
                               numberText(operands_[k]));
        refuse(context, rowid, values.isEmpty() ? refusal->reason : QStringLiteral("%1（%2）").arg(refusal->reason, values));
        return;
    }
    // Past the refusal check, outcome can only hold a number.
    const BulkNumber &result = std::get<BulkNumber>(outcome);
    if (const int64_t *integer = std::get_if<int64_t>(&result))
        sqlite3_result_int64(context, *integer);
    else
        sqlite3_result_double(context, std::get<double>(result));
}

} // namespace torvik::query
