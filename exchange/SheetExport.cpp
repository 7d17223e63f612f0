/*
 * Exports a table's rows to a CSV or xlsx file. exportSheet reads the columns, counts the rows to
 * size the progress, and builds one select over the columns with the caller's filter or a rowid
 * parameter. It writes a header row of names, then each row through RowWriter, which writes every
 * value by its storage class. RowWriter reports to ExportNotes the values a column's type does not
 * take, numbers the writer put in text cells and texts that are not exact GBK; these become the
 * result's notes once the writer has finished.
 */
#include "exchange/SheetExport.h"

#include "dataset/Errors.h"
#include "dataset/SqliteDB.h"
#include "exchange/CsvWriter.h"
#include "exchange/ExportLayout.h"
#include "exchange/HexText.h"
#include "exchange/SheetColumns.h"
#include "exchange/XlsxWriter.h"
#include "text/Gbk.h"

#include <sqlite3.h>

#include <cassert>
#include <memory>

namespace torvik::exchange {

namespace {

std::string selectColumns(const std::vector<SheetColumn> &columns, const std::string &tableName)
{
    std::string sql = "select ";
    for (size_t c = 0; c < columns.size(); ++c) {
        if (c > 0)
            sql += ',';
        // Columns come from the same list as the header row, in the same order, so each value
        // lands under its name.
        sql += quotedName(columns[c].name);
    }
    return sql + " from " + quotedName(tableName);
}

int64_t countRows(dataset::TSqliteDB &db, const std::string &tableName, const SheetExportRows &rows)
{
    // With row ids, the count is the list's length, even for ids that match no row.
    if (rows.rowids)
        return int64_t(rows.rowids->size());
    std::string sql = "select count(*) from " + quotedName(tableName);
    // The filter is placed after "where" exactly as given.
    if (!rows.filter.empty())
        sql += " where " + rows.filter;
    const engine::StatementHandle statement = db.CompileStatement(sql);
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        db.RaiseEngineError();
    return sqlite3_column_int64(statement.get(), 0);
}

std::unique_ptr<SheetWriter> writerFor(SheetFormat format, const CsvOptions &csv, const QString &path,
                                       const std::string &tableName)
{
    if (format == SheetFormat::Csv)
        return std::make_unique<CsvWriter>(path, csv);
    // Any format other than Csv must be Xlsx by this point.
    assert(format == SheetFormat::Xlsx);
    return std::make_unique<XlsxWriter>(path, text::fromGbk(tableName));
}

// What the notes tell: per column, the values its type does not take; over
// all, the numbers written as text.
class ExportNotes {
public:
    explicit ExportNotes(const std::vector<SheetColumn> &columns) : untaken_(columns.size()) {}
    void untaken(size_t column, int64_t sheetRow)
    {
        Count &count = untaken_[column];
        // Only the first value counted records its sheet row, so the note can say where the first
        // one is.
        if (count.values++ == 0)
            count.firstRow = sheetRow;
    }
    void numberAsText() { ++numbersAsText_; }
    void damagedText(int64_t sheetRow)
    {
        if (damaged_.values++ == 0)
            damaged_.firstRow = sheetRow;
    }
    QStringList lines(const std::vector<SheetColumn> &columns) const
    {
        QStringList lines;
        for (size_t c = 0; c < columns.size(); ++c) {
            if (untaken_[c].values == 0)
                continue;
            lines << QStringLiteral("字段“%1”（%2）有%3个值的存储类型不是该字段类型所接受的（首个在第%4行），已写成文本单元格；"
                                    "导入这些值时会被拒绝")
                         .arg(text::fromGbk(columns[c].name), QString::fromLatin1(columns[c].declaredType))
                         .arg(untaken_[c].values)
                         .arg(untaken_[c].firstRow);
        }
        if (numbersAsText_ > 0)
            lines << QStringLiteral("%1个数字（超过2^53的整数，或需要17位有效数字的实数）写成了文本单元格，以保留每一位；"
                                    "导入时按数字读回")
                         .arg(numbersAsText_);
        if (damaged_.values > 0)
            lines << QStringLiteral("%1个文本不是有效的GBK文本（首个在第%2行），无法识别的字节写成了“\uFFFD”")
                         .arg(damaged_.values)
                         .arg(damaged_.firstRow);
        return lines;
    }

private:
    struct Count {
        int64_t values = 0;
        int64_t firstRow = 0;
    };
    std::vector<Count> untaken_;
    Count damaged_;
    int64_t numbersAsText_ = 0;
};

class RowWriter {
public:
    RowWriter(SheetWriter &writer, const std::vector<SheetColumn> &columns, ExportNotes &notes)
        : writer_(writer), columns_(columns), notes_(notes)
    {
    }
    void write(sqlite3_stmt *statement, int64_t sheetRow)
    {
        for (size_t c = 0; c < columns_.size(); ++c) {
            try {
                value(statement, c, sheetRow);
            } catch (const ExportRefused &refused) {
                // The refusal is thrown again with the sheet row and the column's name in front of
                // its message.
                throw ExportRefused(text::toGbk(QStringLiteral("第%1行字段“%2”：").arg(sheetRow).arg(text::fromGbk(columns_[c].name)))
                                    + refused.message());
            }
        }
        writer_.endRow();
    }

private:
    void value(sqlite3_stmt *statement, size_t c, int64_t sheetRow)
    {
        const int k = int(c);
        const int storage = sqlite3_column_type(statement, k);
        // The note is taken whatever the class, and the value is still written below.
        if (!columnTakes(columns_[c], storage))
            notes_.untaken(c, sheetRow);
        switch (storage) {
        case SQLITE_NULL:
            writer_.empty();
            return;
        case SQLITE_INTEGER:
            if (writer_.integer(sqlite3_column_int64(statement, k)) == CellForm::Text)
                notes_.numberAsText();
            return;
        case SQLITE_FLOAT:
            if (writer_.real(sqlite3_column_double(statement, k)) == CellForm::Text)
                notes_.numberAsText();
            return;
        case SQLITE_TEXT: {
            const std::string_view text(reinterpret_cast<const char *>(sqlite3_column_text(statement, k)),
                                        size_t(sqlite3_column_bytes(statement, k)));
            // The bytes are written either way; the note only counts texts that are not exact GBK.
            if (!text::isExactGbk(text))
                notes_.damagedText(sheetRow);
            writer_.text(text);
            return;
        }
        default: {
            // SQLITE_BLOB is the only class left. Its bytes become hexadecimal text in a buffer
            // that is reused for each value.
            const std::string_view bytes(static_cast<const char *>(sqlite3_column_blob(statement, k)),
                                         size_t(sqlite3_column_bytes(statement, k)));
            hex_.clear();
            appendHex(hex_, bytes);
            writer_.text(hex_);
            return;
        }
        }
    }

    SheetWriter &writer_;
    const std::vector<SheetColumn> &columns_;
    ExportNotes &notes_;
    std::string hex_;
};

void stepOrFail(dataset::TSqliteDB &db, int step)
{
    // SQLITE_ROW and SQLITE_DONE are the only step results that are not errors.
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        db.RaiseEngineError();
}

} // namespace

SheetExportResult exportSheet(dataset::TSqliteDB &db, const std::string &tableName, const SheetExportRows &rows,
                              SheetFormat format, const CsvOptions &csv, const QString &path,
                              ExchangeProgress &progress)
{
    const std::vector<SheetColumn> columns = sheetColumns(db, tableName);
    const int64_t count = countRows(db, tableName, rows);
    // The row count is checked before a writer is created, so a refused workbook writes nothing.
    if (format == SheetFormat::Xlsx && count > kSheetMaxDataRows)
        throw ExportRefused(text::toGbk(QStringLiteral("表有%1行，超过了工作表能容纳的%2行数据；请导出为CSV，或选中部分行分批导出")
                                            .arg(count)
                                            .arg(kSheetMaxDataRows)));
    ProgressShown shown(progress);
    // One part for the header, one per row and one for finishing: 100 rows give 102. The total is
    // capped to fit an int.
    progress.setTotal(int(std::min<int64_t>(count + 2, INT32_MAX)));

    std::string sql = selectColumns(columns, tableName);
    if (rows.rowids)
        sql += " where rowid=?";
    else if (!rows.filter.empty())
        sql += " where " + rows.filter;
    const engine::StatementHandle statement = db.CompileStatement(sql);

    const std::unique_ptr<SheetWriter> writer = writerFor(format, csv, path, tableName);
    // The first row holds the column names, in table order, as text cells.
    for (const SheetColumn &column : columns)
        writer->text(column.name);
    writer->endRow();
    progress.step();

    ExportNotes notes(columns);
    RowWriter rowWriter(*writer, columns, notes);
    SheetExportResult result;
    const auto writeRow = [&] {
        ++result.rows;
        // Sheet row 1 is the header, so the n-th data row is sheet row n + 1; the first row
        // written is 2.
        rowWriter.write(statement.get(), result.rows + 1);
        progress.step();
        // stopped is set from the user's request after each row, and a false answer ends the loop
        // before finish is called.
        return !(result.stopped = progress.stopRequested());
    };
    if (rows.rowids) {
        for (const int64_t rowid : *rows.rowids) {
            // Each id is bound in turn and the statement is reset afterwards for the next one. An
            // id with no row steps straight to SQLITE_DONE and is skipped without being counted.
            sqlite3_bind_int64(statement.get(), 1, rowid);
            const int step = sqlite3_step(statement.get());
            stepOrFail(db, step);
            if (step == SQLITE_ROW && !writeRow())
                return result;
            sqlite3_reset(statement.get());
        }
    } else {
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement.get())) == SQLITE_ROW)
            if (!writeRow())
                return result;
        stepOrFail(db, step);
    }
    // Notes are collected only after every row has been written and the file finished.
    writer->finish();
    progress.step();
    result.notes = notes.lines(columns);
    return result;
}

} // namespace torvik::exchange
