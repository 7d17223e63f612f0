#pragma once

// What the bulk change's statement calls for each row (through the
// connection's row function, dataset/RowFunction.h): the row's rowid, the
// target column's value and the operands the value needs. It answers the new
// value: the fixed value, or the formula's result as the column can hold it.
// A row with a NULL operand keeps its value; a row it refuses (an operand
// that is a text or a blob, a division by zero, a result the column cannot
// hold) fails the statement, and the refusal is kept for the caller to
// name. It also remembers the last row it answered, which is the row a
// constraint refuses when the statement fails after it.

#include "dataset/RowFunction.h"
#include "query/BulkExpression.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace torvik::query {

struct BulkRowRefusal {
    int64_t rowid = 0;
    QString reason;
};

class BulkRowFunction : public dataset::TRowFunction {
public:
    // value: what the change sets; integerColumn: the target holds integers;
    // utf8Text: the connection holds its texts as UTF-8 (for the messages).
    BulkRowFunction(const BulkValue &value, bool integerColumn, bool utf8Text);

    // How many operands follow the rowid and the old value.
    size_t operandCount() const;

    void call(sqlite3_context *context, int argc, sqlite3_value **args) override;

    const std::optional<BulkRowRefusal> &refusal() const { return refusal_; }
    std::optional<int64_t> lastRowid() const { return lastRowid_; }
    // Rows that kept their value because an operand was NULL.
    int64_t rowsKept() const { return rowsKept_; }
    // Forgets what it saw, for another run.
    void reset();
    // tell: called after every `every` rows.
    void setProgress(int64_t every, std::function<void()> tell);

private:
    void refuse(sqlite3_context *context, int64_t rowid, const QString &reason);
    QString shownValue(sqlite3_value *value) const;

    const BulkValue &value_;
    bool integerColumn_;
    bool utf8Text_;
    std::optional<BulkRowRefusal> refusal_;
    std::optional<int64_t> lastRowid_;
    int64_t rowsKept_ = 0;
    int64_t rowsSeen_ = 0;
    int64_t progressEvery_ = 0;
    std::function<void()> progress_;
    // Room reused row after row.
    std::vector<BulkNumber> operands_;
    std::vector<BulkNumber> stack_;
};

} // namespace torvik::query
