#pragma once

// TFResult: every row of an open result, in memory. Records live in large
// blocks (no allocation per row); an index of entries gives each row's record,
// bookmark id and rowid by position in O(1). Each entry owns its row's side
// values (blob bytes, long texts as read), which its record's slots refer to.

#include "dataset/Record.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace torvik::dataset {

class TFResult {
public:
    // The layout (none for records without blob fields) must outlive the
    // cache: rows are copied out through it.
    TFResult(int recordSize, const TRecordLayout *layout);
    TFResult(const TFResult &) = delete;
    TFResult &operator=(const TFResult &) = delete;

    int RecordSize() const { return recordSize_; }
    int Count() const { return int(entries_.size()); }
    int LastBookmark() const { return lastBookmark_; }

    // The record moves in: its bytes are copied into the cache's blocks, its
    // side values taken over. A row without a rowid (a query's) stores its
    // position; rowids may be negative, as the engine allows.
    void AddRow(TRecord &&record, std::optional<int64_t> rowid);
    // Inserts at index (appends past the end); the rowid is stored as given.
    void InsertRow(int index, TRecord &&record, int64_t rowid);
    // Ignored outside 0 .. Count()-1. The row's side values go with it.
    void DeleteRow(int index);
    // The record moves in over a row's former one, whose side values go.
    void ReplaceRow(int index, TRecord &&record);

    uint8_t *RowAt(int index) const;
    const TSideValues *SideValuesAt(int index) const;
    // A deep copy of a row (see TRecord::CopyOf).
    TRecord CopyOfRow(int index) const;
    int32_t BookmarkAt(int index) const;
    int64_t RowidAt(int index) const;
    int IndexOfBookmark(int32_t id) const;
    // Puts the rows in the order of the rowids given, each row once; answers
    // false, changing nothing, when they are not exactly the rows held. The
    // rows get bookmarks anew in their new order, as a new read gives them.
    bool ReorderByRowids(const std::vector<int64_t> &rowids);
    // The integers each field of the rows stored since the cache was made
    // held: rows that went take nothing away, so a span may be wider than
    // what is left. None for a cache without a layout.
    std::optional<TIntegerSpan> IntegerSpanOf(int field) const;
    // Rows are looked at once each, when first asked: the rows a read
    // appends cost nothing until then, or until a reader spreads the work.
    void SpanNewRows() const;

private:
    struct Entry {
        uint8_t *record;
        int32_t bookmark;
        int64_t rowid;
        TSideValues side;
    };
    uint8_t *allocateRecord();
    void takeIntegers(const uint8_t *record, const TSideValues &side) const;
    // The spans of the first spannedRows_ rows, by field.
    mutable std::vector<TIntegerSpan> spans_;
    mutable std::vector<bool> spanned_;
    mutable int spannedRows_ = 0;
    uint8_t *storeBytes(const TRecord &record);

    int recordSize_;
    const TRecordLayout *layout_;
    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    size_t blockUsed_ = 0;
    size_t blockCapacity_ = 0;
    std::vector<uint8_t *> freeRecords_;
    int32_t lastBookmark_ = -1;
    bool sortedByBookmark_ = true; // ids ascend with position until a row is inserted in between
};

} // namespace torvik::dataset
