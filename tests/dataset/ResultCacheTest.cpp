/*
 * Tests the TFResult row cache. Rows get increasing bookmark ids that are never reused and stay
 * with their rows through inserts and deletes. Each row keeps the engine's 64-bit rowid, or its
 * position when it has none. Rows are stored across blocks, and blob streams are freed once
 * through the layout passed to the cache.
 */
#include "dataset/ResultCache.h"

#include <gtest/gtest.h>

using namespace torvik::dataset;

namespace {

// Fills a record of size bytes with one tag, so each row's bytes show which row they came from.
TRecord recordWith(uint8_t tag, int size)
{
    return TRecord(std::vector<uint8_t>(size_t(size), tag));
}

} // namespace

TEST(ResultCache, IdsKeepIncreasingAndStayWithTheirRows)
{
    // Rows are 8 bytes, and no layout is given because these rows hold no streams.
    TFResult cache(8, nullptr);
    for (uint8_t i = 0; i < 4; ++i)
        cache.AddRow(recordWith(i, 8), std::nullopt);
    EXPECT_EQ(cache.RowidAt(2), 2) << "a row without a rowid stores its position";
    EXPECT_EQ(cache.BookmarkAt(3), 3);
    // The inserted row takes id 4, the next unused one. The row with id 2 moves to index 3.
    cache.InsertRow(1, recordWith(9, 8), 77);
    EXPECT_EQ(cache.BookmarkAt(1), 4);
    EXPECT_EQ(cache.RowidAt(1), 77);
    EXPECT_EQ(cache.RowAt(1)[0], 9);
    EXPECT_EQ(cache.IndexOfBookmark(2), 3);
    cache.DeleteRow(1);
    // Deleting index -1 or 99 does nothing, so only the delete at index 1 counts and 4 rows
    // remain.
    cache.DeleteRow(-1);
    cache.DeleteRow(99);
    EXPECT_EQ(cache.Count(), 4);
    cache.AddRow(recordWith(5, 8), 500);
    EXPECT_EQ(cache.BookmarkAt(4), 5) << "ids are never reused";
    EXPECT_EQ(cache.IndexOfBookmark(4), -1);
    EXPECT_EQ(cache.IndexOfBookmark(5), 4);
    EXPECT_EQ(cache.RowAt(4)[7], 5);
    EXPECT_EQ(cache.RowAt(5), nullptr);
    EXPECT_EQ(cache.BookmarkAt(-1), -1);
    EXPECT_EQ(cache.RowidAt(9), -1);
    // Inserting at an index past the end appends the row.
    cache.InsertRow(99, recordWith(6, 8), 600);
    EXPECT_EQ(cache.RowidAt(5), 600) << "past the end appends";
    // Rowids are the engine's 64-bit ones, negative ones included.
    cache.AddRow(recordWith(7, 8), int64_t(1) << 32 | 5);
    cache.AddRow(recordWith(8, 8), -3);
    EXPECT_EQ(cache.RowidAt(6), (int64_t(1) << 32) + 5);
    EXPECT_EQ(cache.RowidAt(7), -3);
}

TEST(ResultCache, ManyRowsSpanBlocksAndKeepTheirBytes)
{
    // 10000 rows of 300 bytes fill many blocks. Tags wrap at 256, and every 997th row is checked
    // for its last byte, its rowid and its bookmark.
    TFResult cache(300, nullptr);
    for (int i = 0; i < 10000; ++i)
        cache.AddRow(recordWith(uint8_t(i), 300), i * 2);
    for (int i = 0; i < 10000; i += 997) {
        EXPECT_EQ(cache.RowAt(i)[299], uint8_t(i));
        EXPECT_EQ(cache.RowidAt(i), i * 2);
        EXPECT_EQ(cache.IndexOfBookmark(i), i);
    }
}

TEST(ResultCache, FreesEveryBlobStreamOfEveryRowOnce)
{
    // Under the sanitizer build a double free or a leak of a stream shows.
    TFieldDefs defs;
    defs.Add({"a", ftBlob, 0, 0});
    defs.Add({"b", ftMemo, 0, 0});
    TRecordLayout layout;
    layout.Build(defs);
    auto blob = [&](const uint8_t *record, int field) { return *TRecordLayout::Blob(record, layout.slot(field)); };
    {
        // The layout lets the cache find each row's blob and memo streams and free them when rows
        // are deleted or replaced, or when the cache goes out of scope.
        TFResult cache(layout.DataSize(), &layout);
        for (int i = 0; i < 3; ++i) {
            TRecord record(layout);
            record.AddSideValue(layout.slot(0), "x");
            record.AddSideValue(layout.slot(1), "y");
            cache.AddRow(std::move(record), std::nullopt);
        }
        cache.DeleteRow(1);
        // The copy has streams of its own, so changing it leaves row 0 intact until ReplaceRow
        // swaps it in.
        TRecord replacement = cache.CopyOfRow(0);
        *TRecordLayout::Blob(replacement.data(), layout.slot(0)) = std::string(1, 'z');
        EXPECT_EQ(blob(cache.RowAt(0), 0), "x") << "a copy has bytes of its own";
        cache.ReplaceRow(0, std::move(replacement));
        EXPECT_EQ(blob(cache.RowAt(0), 0), "z");
        EXPECT_EQ(blob(cache.RowAt(0), 1), "y");
        EXPECT_EQ(blob(cache.RowAt(1), 0), "x");
    }
}
