/*
 * Reads a statement's rows into records and stores them in a TFResult. Describe builds the field
 * definitions, the layout and the fetch record from the result columns, and ReadRow relies on
 * them; ReadRow fills record_ from the current row, keeping any rowid column apart, and StoreRow
 * moves it into the cache. Once rows are cached, NarrowIntegerSlots can rebuild the layout and the
 * cache with integer slots sized to the values seen, both here and in the ranges gathered by
 * TakeIntegerRanges.
 */
#include "dataset/RowReader.h"

#include "dataset/RecordValues.h"

#include <sqlite3.h>

#include <cassert>
#include <cstring>

namespace torvik::dataset {

void TRowReader::Restart()
{
    rowid_.reset();
    rowidColumn_ = -1;
}

void TRowReader::Describe(sqlite3_stmt *statement)
{
    if (sqlite3_column_count(statement) == 0)
        return;
    BuildFieldDefs(statement, typeLess_, defs_, rowidColumn_);
    layout_.Build(defs_);
    // The fetch record fits the layout, however wide the columns are.
    record_.Reset(layout_);
    // A cache that already holds rows is kept, so a second Describe does not drop them.
    if (!cache_ || cache_->Count() == 0)
        cache_ = std::make_unique<TFResult>(layout_.DataSize(), &layout_);
}

void TRowReader::ReadRow(sqlite3_stmt *statement)
{
    record_.Reset(layout_);
    const int columns = sqlite3_column_count(statement);
    int field = 0;
    for (int i = 0; i < columns; ++i) {
        // The rowid column is not a field: in columns (rowid, a, b), with the rowid column first,
        // a fills field 0.
        if (i == rowidColumn_) {
            rowid_ = sqlite3_column_int64(statement, i);
            continue;
        }
        if (field < layout_.Count())
            StoreColumn(statement, i, layout_.slot(field), record_);
        ++field;
    }
}

namespace {

// The narrowest slot that holds the range with room for values up to about
// twice as far from zero; never wider than the type's own slot.
int widthFor(const TRowReader::IntegerRange &range, int typeWidth)
{
    if (!range.any)
        return std::min(1, typeWidth);
    // Distance from zero, with negatives counted as -v-1: -64 reaches 63, the same as 63.
    const int64_t reach = std::max(range.highest, -(range.lowest + 1));
    for (const int width : {1, 2, 4}) {
        // Half of a signed w-byte range: values -10 .. 100 reach 100, past 63, so an 8-byte field
        // gets 2 bytes.
        const int64_t half = (int64_t(1) << (8 * width - 2)) - 1; // 63, 16383, ...
        if (width < typeWidth && reach <= half)
            return width;
    }
    return typeWidth;
}

} // namespace

void TRowReader::NarrowIntegerSlots(const std::vector<IntegerRange> &seenElsewhere)
{
    std::vector<IntegerRange> ranges(size_t(layout_.Count()));
    for (size_t f = 0; f < ranges.size() && f < seenElsewhere.size(); ++f)
        ranges[f] = seenElsewhere[f];
    const TFResult &rows = *cache_;
    for (int row = 0; row < rows.Count(); ++row) {
        const TRecordView view{rows.RowAt(row), rows.SideValuesAt(row)};
        for (int f = 0; f < layout_.Count(); ++f) {
            if (const std::optional<int64_t> v = IntegerInSlot(view, layout_.slot(f)))
                ranges[size_t(f)].take(*v);
        }
    }
    std::vector<int> widths(ranges.size(), 0);
    bool narrower = false;
    for (int f = 0; f < layout_.Count(); ++f) {
        const TSlot &slot = layout_.slot(f);
        if (storageOf(slot.type) != TStorage::Integer)
            continue;
        const int width = widthFor(ranges[size_t(f)], slot.slotSize);
        if (width < slot.slotSize) {
            widths[size_t(f)] = width;
            narrower = true;
        }
    }
    if (!narrower)
        return;

    TRecordLayout narrow;
    narrow.Build(defs_, widths);
    // The bytes ahead of the first slot are the same count in both layouts, as the assert checks,
    // so they copy as one block.
    const int flagBytes = layout_.Count() > 0 ? layout_.slot(0).offset : 0;
    assert(flagBytes == (narrow.Count() > 0 ? narrow.slot(0).offset : 0));
    // The new cache is given &layout_, which holds the narrow layout after the move below.
    auto relaid = std::make_unique<TFResult>(narrow.DataSize(), &layout_);
    for (int row = 0; row < rows.Count(); ++row) {
        // The deep copy's blob slots refer to its own side values, which
        // move over with their addresses unchanged.
        TRecord wide = TRecord::CopyOf(layout_, rows.RowAt(row), rows.SideValuesAt(row));
        TRecord slim(narrow);
        std::memcpy(slim.data(), wide.data(), size_t(flagBytes));
        for (int f = 0; f < narrow.Count(); ++f)
            CopySlotValue(wide.data(), layout_.slot(f), slim.data(), narrow.slot(f));
        slim.side() = std::move(wide.side());
        // Rowids are kept; bookmarks restart at 0 in the new cache.
        relaid->AddRow(std::move(slim), rows.RowidAt(row));
    }
    layout_ = std::move(narrow);
    cache_ = std::move(relaid);
    record_.Reset(layout_);
}

void TRowReader::TakeIntegerRanges(sqlite3_stmt *statement, std::vector<IntegerRange> &ranges) const
{
    ranges.resize(size_t(layout_.Count()));
    const int columns = sqlite3_column_count(statement);
    int field = 0;
    for (int i = 0; i < columns && field < layout_.Count(); ++i) {
        if (i == rowidColumn_)
            continue;
        // Only values stored as integers widen a range; fields line up with ReadRow's because the
        // same rowid column is skipped.
        if (sqlite3_column_type(statement, i) == SQLITE_INTEGER)
            ranges[size_t(field)].take(sqlite3_column_int64(statement, i));
        ++field;
    }
}

void TRowReader::StoreRow()
{
    // record_ moves out, and ReadRow's Reset makes it usable again.
    cache_->AddRow(std::move(record_), rowid_);
}

} // namespace torvik::dataset
