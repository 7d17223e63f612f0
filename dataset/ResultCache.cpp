/*
 * Keeps every row of a result in memory as fixed-size byte records cut from blocks of about a
 * megabyte, with a vector of entries giving each position its record, bookmark, rowid and side
 * values. Deleted records go to a free list that allocateRecord uses before cutting more.
 * Per-field integer spans are built lazily: spannedRows_ counts the leading rows already taken in,
 * SpanNewRows extends that count, and the row-changing methods adjust it so it always counts
 * leading rows. Bookmarks ascend with position until a row is inserted in the middle, and
 * IndexOfBookmark uses that to choose binary or linear search.
 */
#include "dataset/ResultCache.h"

#include "dataset/RecordValues.h"
#include "dataset/TextConvert.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace torvik::dataset {

namespace {
constexpr size_t kBlockBytes = 1 << 20;
}

TFResult::TFResult(int recordSize, const TRecordLayout *layout)
    : recordSize_(std::max(recordSize, 1)), layout_(layout)
{
}

uint8_t *TFResult::allocateRecord()
{
    // Bytes of a deleted row are reused before new block space is taken.
    if (!freeRecords_.empty()) {
        uint8_t *r = freeRecords_.back();
        freeRecords_.pop_back();
        return r;
    }
    const size_t size = size_t(recordSize_);
    if (blocks_.empty() || blockUsed_ + size > blockCapacity_) {
        // A block holds a whole number of records: with 24-byte records, 1048576 / 24 = 43690
        // records in 1048560 bytes, and a record larger than a megabyte gets a block of its own
        // size.
        blockCapacity_ = std::max(kBlockBytes / size, size_t(1)) * size;
        blocks_.push_back(std::make_unique<uint8_t[]>(blockCapacity_));
        blockUsed_ = 0;
    }
    uint8_t *r = blocks_.back().get() + blockUsed_;
    blockUsed_ += size;
    return r;
}

void TFResult::takeIntegers(const uint8_t *record, const TSideValues &side) const
{
    assert(layout_ && spans_.size() == size_t(layout_->Count()));
    for (int f = 0; f < layout_->Count(); ++f) {
        const TSlot &slot = layout_->slot(f);
        if (storageOf(slot.type) != TStorage::Integer || !TRecordLayout::HasValue(record, slot))
            continue;
        TIntegerSpan &span = spans_[size_t(f)];
        std::optional<int64_t> value = IntegerInSlot({record, &side}, slot);
        // With no integer in the slot, a value kept beside it counts only when it was read as an
        // integer and parses as one; anything else, such as a real or a text, marks the span as
        // holding other values.
        if (!value) {
            const TSideValue *beside = FindSide(&side, f);
            int64_t parsed = 0;
            if (beside && beside->storedAs == TStoredAs::Integer && tryTextToInt64(beside->bytes, parsed))
                value = parsed;
            else
                span.otherThanIntegers = true;
        }
        if (!value)
            continue;
        // The first value taken for a field sets both ends, whatever spans_ held before.
        span.lowest = spanned_[size_t(f)] ? std::min(span.lowest, *value) : *value;
        span.highest = spanned_[size_t(f)] ? std::max(span.highest, *value) : *value;
        spanned_[size_t(f)] = true;
    }
}

std::optional<TIntegerSpan> TFResult::IntegerSpanOf(int field) const
{
    if (!layout_ || field < 0 || field >= layout_->Count() || storageOf(layout_->slot(field).type) != TStorage::Integer)
        return std::nullopt;
    SpanNewRows();
    return spans_[size_t(field)];
}

void TFResult::SpanNewRows() const
{
    if (!layout_)
        return;
    if (spans_.empty()) {
        spans_.resize(size_t(layout_->Count()));
        spanned_.resize(size_t(layout_->Count()), false);
    }
    for (; spannedRows_ < Count(); ++spannedRows_) {
        const Entry &e = entries_[size_t(spannedRows_)];
        takeIntegers(e.record, e.side);
    }
}

uint8_t *TFResult::storeBytes(const TRecord &record)
{
    // A record with no bytes is stored zero-filled; any other record must be at least a whole
    // record long.
    assert(record.size() >= size_t(recordSize_) || record.size() == 0);
    uint8_t *copy = allocateRecord();
    if (record.size() > 0)
        std::memcpy(copy, record.data(), size_t(recordSize_));
    else
        std::memset(copy, 0, size_t(recordSize_));
    return copy;
}

void TFResult::AddRow(TRecord &&record, std::optional<int64_t> rowid)
{
    uint8_t *copy = storeBytes(record);
    const int64_t position = int64_t(entries_.size());
    // Bookmarks count up from lastBookmark_, and without a rowid the position is stored, so the
    // third row appended to a new cache gets bookmark 2 and rowid 2.
    entries_.push_back({copy, lastBookmark_ + 1, rowid.value_or(position), std::move(record.side())});
    ++lastBookmark_;
}

void TFResult::InsertRow(int index, TRecord &&record, int64_t rowid)
{
    uint8_t *copy = storeBytes(record);
    Entry e{copy, lastBookmark_ + 1, rowid, std::move(record.side())};
    // A row inserted among the rows already looked at is looked at now.
    if (index >= 0 && index < spannedRows_) {
        takeIntegers(e.record, e.side);
        // Without this, the row pushed out of the counted prefix by the insert would be taken in a
        // second time by SpanNewRows.
        ++spannedRows_;
    }
    if (index >= 0 && index < Count()) {
        entries_.insert(entries_.begin() + index, std::move(e));
        // The new row has the highest bookmark but not the last position, so bookmarks no longer
        // ascend and IndexOfBookmark falls back to scanning.
        sortedByBookmark_ = false;
    } else {
        entries_.push_back(std::move(e));
    }
    ++lastBookmark_;
}

void TFResult::DeleteRow(int index)
{
    if (index < 0 || index >= Count())
        return;
    // The record's bytes go to the free list; the side values are destroyed with the entry.
    freeRecords_.push_back(entries_[size_t(index)].record);
    entries_.erase(entries_.begin() + index);
    // Keeps spannedRows_ a count of leading rows; the span keeps whatever values the deleted row
    // gave it.
    if (index < spannedRows_)
        --spannedRows_;
}

void TFResult::ReplaceRow(int index, TRecord &&record)
{
    if (index < 0 || index >= Count())
        return;
    Entry &e = entries_[size_t(index)];
    assert(record.size() >= size_t(recordSize_));
    std::memcpy(e.record, record.data(), size_t(recordSize_));
    e.side = std::move(record.side());
    // Inside the counted prefix the new values widen the span now; rows past it are taken in later
    // by SpanNewRows.
    if (index < spannedRows_)
        takeIntegers(e.record, e.side);
}

const TSideValues *TFResult::SideValuesAt(int index) const
{
    return index >= 0 && index < Count() ? &entries_[size_t(index)].side : nullptr;
}

TRecord TFResult::CopyOfRow(int index) const
{
    assert(layout_ && index >= 0 && index < Count());
    return TRecord::CopyOf(*layout_, entries_[size_t(index)].record, &entries_[size_t(index)].side);
}

uint8_t *TFResult::RowAt(int index) const
{
    return index >= 0 && index < Count() ? entries_[size_t(index)].record : nullptr;
}

int32_t TFResult::BookmarkAt(int index) const
{
    return index >= 0 && index < Count() ? entries_[size_t(index)].bookmark : -1;
}

int64_t TFResult::RowidAt(int index) const
{
    return index >= 0 && index < Count() ? entries_[size_t(index)].rowid : -1;
}

int TFResult::IndexOfBookmark(int32_t id) const
{
    if (sortedByBookmark_) {
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                         [](const Entry &e, int32_t v) { return e.bookmark < v; });
        return it != entries_.end() && it->bookmark == id ? int(it - entries_.begin()) : -1;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].bookmark == id)
            return int(i);
    }
    return -1;
}

bool TFResult::ReorderByRowids(const std::vector<int64_t> &rowids)
{
    if (rowids.size() != entries_.size())
        return false;
    // The rows by rowid, to find each one the order names.
    std::vector<uint32_t> byRowid(entries_.size());
    for (size_t i = 0; i < byRowid.size(); ++i)
        byRowid[i] = uint32_t(i);
    // Indices sorted by rowid let each requested rowid be found by binary search, n log n overall.
    std::sort(byRowid.begin(), byRowid.end(),
              [this](uint32_t a, uint32_t b) { return entries_[a].rowid < entries_[b].rowid; });
    std::vector<bool> taken(entries_.size(), false);
    std::vector<uint32_t> order;
    order.reserve(rowids.size());
    for (const int64_t rowid : rowids) {
        const auto it = std::lower_bound(byRowid.begin(), byRowid.end(), rowid,
                                         [this](uint32_t i, int64_t v) { return entries_[i].rowid < v; });
        // A rowid that is not held, or that is asked for twice, fails here before entries_ is
        // touched; with equal counts, a full pass names every row once.
        if (it == byRowid.end() || entries_[*it].rowid != rowid || taken[*it])
            return false;
        taken[*it] = true;
        order.push_back(*it);
    }
    std::vector<Entry> reordered;
    reordered.reserve(entries_.size());
    for (const uint32_t i : order)
        reordered.push_back(std::move(entries_[i]));
    entries_ = std::move(reordered);
    // Bookmarks become 0 .. n-1 in the new order, so they ascend again.
    for (size_t i = 0; i < entries_.size(); ++i)
        entries_[i].bookmark = int32_t(i);
    lastBookmark_ = int32_t(entries_.size()) - 1;
    sortedByBookmark_ = true;
    // When every row has been taken in, the order does not matter and the spans stay.
    if (spannedRows_ < Count()) {
        // The rows looked at are no longer the first ones.
        spans_.clear();
        spanned_.clear();
        spannedRows_ = 0;
    }
    return true;
}

} // namespace torvik::dataset
