/*
 * Compares the rows a table shows with what the database file now holds, and looks for rows added
 * on the file. Each query is compiled quietly and run inside the connection's ReadWithoutWaiting,
 * whose false answer becomes an empty optional. Within it, a step that fails resets the statement
 * and raises the engine's error. Values are compared slot by slot through their parameter form.
 * CopySlotValueOf copies one slot between records, including its side value and blob bytes.
 */
#include "dataset/FileRows.h"

#include "dataset/AsciiText.h"
#include "dataset/RecordValues.h"
#include "dataset/SqliteDB.h"
#include "dataset/SqliteTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace torvik::dataset {

namespace {

// Steps a statement of our own once: true with a row, false at its end; the
// engine's failure is raised (the legacy interface names it once reset).
bool stepOnce(TSqliteDB &db, sqlite3_stmt *statement)
{
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(statement);
    db.RaiseEngineError();
}

struct SameValue {
    bool operator()(std::monostate, std::monostate) const { return true; }
    bool operator()(int64_t a, int64_t b) const { return a == b; }
    // Reals compare by their bytes: a NaN equals the same NaN, while 0.0 and -0.0 differ.
    bool operator()(double a, double b) const { return std::memcmp(&a, &b, sizeof a) == 0; }
    bool operator()(const TTextValue &a, const TTextValue &b) const { return a.bytes == b.bytes; }
    bool operator()(const std::u16string &a, const std::u16string &b) const { return a == b; }
    bool operator()(const TBlobValue &a, const TBlobValue &b) const { return a.bytes == b.bytes; }
    template <typename A, typename B>
    bool operator()(const A &, const B &) const
    {
        // An integer 1 and a real 1.0 therefore count as different values.
        return false; // another storage class
    }
};

} // namespace

std::optional<TRecord> ReadFileRow(TSqliteDB &db, const std::string &table, const TRecordLayout &layout, int64_t rowid)
{
    const engine::StatementHandle statement =
        db.CompileQuietly("select * from " + quotedSqlName(table) + " where rowid=?");
    sqlite3_bind_int64(statement.get(), 1, rowid);
    // A rowid with no row on file answers nullopt.
    if (!stepOnce(db, statement.get()))
        return std::nullopt;
    TRecord row(layout);
    // Columns are matched to slots by position. Extra file columns are ignored, and slots beyond
    // the file's columns keep the state TRecord(layout) gave them.
    const int columns = std::min(sqlite3_column_count(statement.get()), layout.Count());
    for (int i = 0; i < columns; ++i)
        StoreColumn(statement.get(), i, layout.slot(i), row);
    return row;
}

bool SameSlotValue(TRecordView a, TRecordView b, const TSlot &slot)
{
    return std::visit(SameValue{}, SlotParameterValue(a, slot), SlotParameterValue(b, slot));
}

void CopySlotValueOf(TRecordView from, TRecord &to, const TSlot &slot)
{
    const bool has = TRecordLayout::HasValue(from.bytes, slot);
    const TSideValue *beside = FindSide(from.side, slot.index);
    if (isBlobType(slot.type)) {
        // A blob slot refers to its record's own bytes: those are replaced.
        std::string *bytes = TRecordLayout::Blob(to.data(), slot);
        const std::string *source = TRecordLayout::Blob(from.bytes, slot);
        // A slot with no blob string yet gets one added as a side value. Its stored-as marker is
        // then taken from the source's side value, or set to FieldValue when the source has none.
        if (!bytes)
            bytes = &to.AddSideValue(slot, std::string());
        *bytes = source ? *source : std::string();
        for (TSideValue &v : to.side()) {
            if (v.field == slot.index)
                v.storedAs = beside ? beside->storedAs : TStoredAs::FieldValue;
        }
        TRecordLayout::SetHasValue(to.data(), slot, has);
        return;
    }
    // The target's old side value is dropped first, so a value kept beside the slot does not
    // outlive the copy; the source's one, if any, is added after the bytes.
    to.DropSideValue(slot);
    std::memcpy(to.data() + slot.offset, from.bytes + slot.offset, size_t(slot.slotSize));
    TRecordLayout::SetHasValue(to.data(), slot, has);
    if (beside)
        to.AddSideValue(slot, beside->bytes, beside->storedAs);
}

std::optional<int> RowsChangedOnFile(TSqliteTable &table, const std::vector<int> &viewRows)
{
    TSqliteDB *db = table.Connection();
    // A table without a connection, or not open, answers 0 changed rather than unread.
    if (!db || !db->Connected() || !table.Active())
        return 0;
    int changed = 0;
    const bool read = db->ReadWithoutWaiting([&] {
        const TRecordLayout &layout = table.Layout();
        for (int row : viewRows) {
            const TRecordView shown = table.ViewRecord(row);
            const int64_t rowid = table.RowidAt(row);
            // Rows with no shown record or a negative rowid are skipped, not counted.
            if (!shown || rowid < 0)
                continue;
            const std::optional<TRecord> onFile = ReadFileRow(*db, table.TableName(), layout, rowid);
            // A row gone from the file counts as changed; otherwise the first differing slot ends
            // the comparison. Example: three rows, one deleted on file and one with an edited
            // column, give 2.
            bool same = onFile.has_value();
            for (int i = 0; same && i < layout.Count(); ++i)
                same = SameSlotValue(shown, onFile->view(), layout.slot(i));
            changed += same ? 0 : 1;
        }
    });
    // When the read did not take place, the answer is nullopt rather than a count.
    return read ? std::optional<int>(changed) : std::nullopt;
}

std::optional<int> NewRowsOnFile(TSqliteDB &db, const std::string &table, int64_t after)
{
    int rows = 0;
    const bool read = db.ReadWithoutWaiting([&] {
        const engine::StatementHandle statement =
            db.CompileQuietly("select count(*) from " + quotedSqlName(table) + " where rowid>?");
        sqlite3_bind_int64(statement.get(), 1, after);
        // count(*) always yields a row, so rows stays 0 only when no rowid is above after.
        if (stepOnce(db, statement.get()))
            rows = sqlite3_column_int(statement.get(), 0);
    });
    return read ? std::optional<int>(rows) : std::nullopt;
}

std::optional<int64_t> HighestRowidOnFile(TSqliteDB &db, const std::string &table)
{
    int64_t highest = 0;
    const bool read = db.ReadWithoutWaiting([&] {
        const engine::StatementHandle statement = db.CompileQuietly("select max(rowid) from " + quotedSqlName(table));
        // max(rowid) of an empty table is NULL, which sqlite3_column_int64 reads as 0, so an empty
        // table answers 0.
        if (stepOnce(db, statement.get()))
            highest = sqlite3_column_int64(statement.get(), 0);
    });
    return read ? std::optional<int64_t>(highest) : std::nullopt;
}

} // namespace torvik::dataset
