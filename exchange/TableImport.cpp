#include "exchange/TableImport.h"

#include "dataset/DataSet.h"
#include "dataset/FailureText.h"
#include "dataset/SqliteDB.h"
#include "dataset/Transaction.h"
#include "dataset/WriteHistory.h"
#include "exchange/FileError.h"
#include "exchange/HexText.h"
#include "exchange/LineValues.h"
#include "exchange/ParadoxTable.h"
#include "text/Gbk.h"

#include <QString>

#include <algorithm>
#include <exception>

namespace torvik::exchange {

namespace {

std::string gbk(const QString &text)
{
    return text::toGbk(text);
}

// Runs one row; a failure comes back as ImportRefused naming where it was.
// The place is only spelled out for a failure: a million rows would
// otherwise format a million texts nobody reads.
template <typename Where, typename Fn>
void refusedAs(const Where &where, int rowsAdded, Fn &&row)
{
    try {
        row();
    } catch (const ImportRefused &) {
        throw;
    } catch (const std::exception &) {
        throw ImportRefused(gbk(where()) + dataset::failureTextGbk(std::current_exception()), rowsAdded);
    }
}

[[noreturn]] void refuseValue(const dataset::TField &field, const QString &why)
{
    throw dataset::EDatabaseError(gbk(QStringLiteral("字段“%1”的值%2").arg(text::fromGbk(field.DisplayName()), why)));
}

std::string hexBytes(std::string_view value, const dataset::TField &field)
{
    // An odd last digit would be half a byte: dropping it loses data.
    if (value.size() % 2 != 0)
        refuseValue(field, QStringLiteral("是奇数位的十六进制文本，最后半个字节无法还原"));
    std::optional<std::string> bytes = fromHex(value);
    if (!bytes)
        refuseValue(field, QStringLiteral("不是十六进制文本"));
    return std::move(*bytes);
}

// Text from a file reaches a field only as the editor's import dialog takes
// it: exact GBK, which reads back as the same bytes, and no NUL byte, at
// which the stored text would end.
void checkText(std::string_view value, const dataset::TField &field)
{
    if (field.DataType() == dataset::ftBlob)
        return;
    if (value.find('\0') != std::string_view::npos)
        refuseValue(field, QStringLiteral("含有NUL字节（\\x00），保存时会在那里被截断"));
    if (!text::isExactGbk(value))
        refuseValue(field, QStringLiteral("不是有效的GBK文本"));
}

void assign(dataset::TField &field, std::string_view value)
{
    // An empty value stands for a field without a value, which is how the
    // export writes one; an empty text or blob would not read back as NULL.
    if (value.empty())
        field.Clear();
    else if (field.DataType() == dataset::ftBlob)
        field.setAsString(hexBytes(value, field));
    else
        field.setAsString(std::string(value));
}

// Rows posted between two emptyings of a table that does not keep them.
constexpr int kDropEvery = 4096;

// The row is posted; its record number just before is remembered. A table
// that does not keep its added rows is closed and opened again now and then:
// it reads no rows, so that empties it, and a million added rows never sit
// in memory together.
void post(dataset::TDataSet &table, ImportOutcome &outcome, AddedRows added)
{
    const int recNo = table.RecNo();
    table.Post();
    outcome.lastRecNo = recNo;
    ++outcome.rowsAdded;
    if (added == AddedRows::Dropped && table.RecordCount() >= kDropEvery) {
        table.Close();
        table.Open();
    }
}

bool stoppedByUser(const ExchangeProgress &progress, ImportOutcome &outcome)
{
    outcome.stopped = progress.stopRequested();
    return outcome.stopped;
}

} // namespace

ImportOutcome importTextRows(dataset::TDataSet &table, ImportLines &lines, char separator,
                             ExchangeProgress &progress, AddedRows added)
{
    ImportOutcome outcome;
    const int count = lines.count();
    progress.setTotal(count + 2);
    dataset::TFields &fields = table.Fields();
    std::string buffer;
    for (int i = 0; i < count; ++i) {
        if (stoppedByUser(progress, outcome))
            break;
        refusedAs([i] { return QStringLiteral("第%1行：").arg(i + 1); }, outcome.rowsAdded, [&] {
            const std::string_view line = lines.line(i, buffer);
            if (line.empty() || line.find(separator) == std::string_view::npos)
                return;
            // Appended: the new rows get their row ids from the engine and
            // the table is read again afterwards, so their place in the
            // cache does not matter, and appending stays cheap for any count.
            table.Append();
            LineValues values(line, separator);
            for (int f = 0; f < fields.Count(); ++f) {
                const std::string_view value = values.next();
                checkText(value, *fields[f]);
                assign(*fields[f], value);
            }
            post(table, outcome, added);
        });
        progress.step();
    }
    return outcome;
}

ImportOutcome importParadoxRows(dataset::TDataSet &table, ParadoxTable &source, ExchangeProgress &progress,
                                const std::function<void()> &processEvents, AddedRows added)
{
    ImportOutcome outcome;
    const int count = source.recordCount();
    progress.setTotal(count + 2);
    dataset::TFields &fields = table.Fields();
    std::vector<int> sourceField;
    for (int f = 0; f < fields.Count(); ++f)
        sourceField.push_back(source.findField(text::fromGbk(fields[f]->FieldName())));
    // Nothing in common would add rows that hold nothing.
    if (count > 0 && std::all_of(sourceField.begin(), sourceField.end(), [](int f) { return f < 0; }))
        throwFileError(QStringLiteral("无法导入Q7数据库文件"), source.path(),
                       QStringLiteral("它没有一个字段与要导入的表的字段同名"));
    for (int r = 0; r < count; ++r) {
        if (stoppedByUser(progress, outcome))
            break;
        refusedAs([r] { return QStringLiteral("Q7数据库第%1条记录：").arg(r + 1); }, outcome.rowsAdded, [&] {
            source.readRecord(r);
            table.Append();
            for (int f = 0; f < fields.Count(); ++f) {
                if (sourceField[size_t(f)] >= 0) {
                    std::string value;
                    try {
                        value = source.text(sourceField[size_t(f)]);
                    } catch (const dataset::EDatabaseError &) {
                        value = "0"; // as the other family's reader gave an unreadable value
                    }
                    assign(*fields[f], value);
                }
                processEvents();
            }
            post(table, outcome, added);
        });
        processEvents();
        progress.step();
    }
    return outcome;
}

ImportOutcome inExclusiveImport(dataset::TSqliteDB &connection, ExchangeProgress &progress,
                                const std::function<ImportOutcome()> &rows)
{
    ProgressShown shown(progress);
    // The whole file before the first row: another program's lock is waited
    // for, and a commit that fails takes every row back.
    dataset::TTransaction transaction(connection, dataset::TBegin::Exclusive);
    progress.step();
    // One undoable step of every row the import committed; a row refused
    // takes back only its own post.
    dataset::TWriteStep step(connection.WriteHistory(), text::toGbk(QStringLiteral("导入")));
    ImportOutcome outcome;
    try {
        outcome = rows();
    } catch (const std::exception &) {
        // The rows posted before the failure are kept.
        const std::exception_ptr failure = std::current_exception();
        try {
            transaction.commit();
        } catch (const std::exception &) {
            throw dataset::EDatabaseError(dataset::failureTextGbk(failure) + "\r\n"
                                          + dataset::failureTextGbk(std::current_exception()));
        }
        step.commit();
        progress.step();
        std::rethrow_exception(failure);
    }
    transaction.commit();
    step.commit();
    progress.step();
    return outcome;
}

} // namespace torvik::exchange
