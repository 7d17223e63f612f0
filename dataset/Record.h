#pragma once

// TRecord: one record as a value. Its fixed slots live in a byte array laid
// out by TRecordLayout; what does not fit a slot lives beside it, in side
// values the record owns: the bytes of each blob field (whose slot holds a
// handle to them), a text longer than its declared size, and a value whose
// storage class its field's type cannot hold (a real or a text in an integer
// column): what the file held is what the user sees. Moving a record keeps
// its handles valid; a copy is explicit and deep.

#include "dataset/RecordLayout.h"

#include <cstdint>
#include <forward_list>
#include <string>
#include <vector>

namespace torvik::dataset {

// The engine's storage class of a value kept as stored; FieldValue for what
// the field's own type holds (a blob field's bytes as its type binds them, a
// long text). A blob field's bytes may be kept as stored too: a memo read from
// a blob goes back as a blob.
enum class TStoredAs : unsigned char { FieldValue, Integer, Real, Text, Blob };

struct TSideValue {
    int field; // the field's index in the layout
    std::string bytes;
    TStoredAs storedAs = TStoredAs::FieldValue;
};
// A list keeps every value where it is while others come and go, so the
// handles in the slots stay valid; an empty list costs one pointer.
using TSideValues = std::forward_list<TSideValue>;

// The side value of a field, or none.
const TSideValue *FindSide(const TSideValues *side, int field);
const std::string *FindSideValue(const TSideValues *side, int field);

// The integers a field holds in a dataset's rows, for what is sized by them.
struct TIntegerSpan {
    int64_t lowest = 0;
    int64_t highest = 0;
    bool otherThanIntegers = false; // a text, a real or a blob kept in the column
};

// A record to read: its slots and the side values they refer to.
struct TRecordView {
    const uint8_t *bytes = nullptr;
    const TSideValues *side = nullptr;
    explicit operator bool() const { return bytes != nullptr; }
};

class TRecord {
public:
    TRecord() = default;
    // The layout's bytes, all zero: every field NULL, no side values.
    explicit TRecord(const TRecordLayout &layout);
    // Bytes of a layout without blob fields.
    explicit TRecord(std::vector<uint8_t> bytes);
    TRecord(TRecord &&) noexcept = default;
    TRecord &operator=(TRecord &&) noexcept = default;
    TRecord(const TRecord &) = delete;
    TRecord &operator=(const TRecord &) = delete;

    // A deep copy of a record of the layout: the copy's blob slots refer to
    // copies of the bytes the original's refer to; its long texts as read come
    // along. A failure half-way leaves nothing behind.
    static TRecord CopyOf(const TRecordLayout &layout, const uint8_t *bytes, const TSideValues *side);

    bool empty() const { return bytes_.empty(); }
    size_t size() const { return bytes_.size(); }
    uint8_t *data() { return bytes_.data(); }
    const uint8_t *data() const { return bytes_.data(); }
    TSideValues &side() { return side_; }
    const TSideValues &side() const { return side_; }

    // Back to the layout's zero bytes without side values; a moved-from
    // record is whole again, keeping its byte buffer.
    void Reset(const TRecordLayout &layout);
    void clear();

    TRecordView view() const { return {bytes_.data(), &side_}; }

    // Stores a side value for the slot's field; a blob slot gets its handle.
    std::string &AddSideValue(const TSlot &slot, std::string bytes, TStoredAs storedAs = TStoredAs::FieldValue);
    // Forgets what a field held beside its slot once a new value is assigned;
    // a blob field keeps its bytes, which its slot refers to, as its own type.
    void DropSideValue(const TSlot &slot)
    {
        if (!side_.empty())
            dropSideValue(slot);
    }

private:
    void dropSideValue(const TSlot &slot);

    std::vector<uint8_t> bytes_;
    TSideValues side_;
};

} // namespace torvik::dataset
