/*
 * A record keeps its fixed slots in a byte vector and other values in a side list. Lookups scan
 * that list linearly. CopyOf copies the bytes, then gives every blob slot a fresh side copy and
 * carries the other side values over. AddSideValue puts each new value at the front of the list
 * and, for a blob, writes its address into the slot.
 */
#include "dataset/Record.h"

#include <cassert>
#include <utility>

namespace torvik::dataset {

const TSideValue *FindSide(const TSideValues *side, int field)
{
    if (side) {
        // Returns the first match. Since new values go to the front, a field's newest value is
        // found first.
        for (const TSideValue &v : *side) {
            if (v.field == field)
                return &v;
        }
    }
    return nullptr;
}

const std::string *FindSideValue(const TSideValues *side, int field)
{
    const TSideValue *v = FindSide(side, field);
    return v ? &v->bytes : nullptr;
}

TRecord::TRecord(const TRecordLayout &layout) : bytes_(size_t(layout.DataSize()), 0) {}

TRecord::TRecord(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

TRecord TRecord::CopyOf(const TRecordLayout &layout, const uint8_t *bytes, const TSideValues *side)
{
    TRecord copy;
    // At this point the copied blob slots still hold the original's handles, until AddSideValue
    // replaces each one below.
    copy.bytes_.assign(bytes, bytes + layout.DataSize());
    // Until each handle is replaced, the copy's blob slots still point at the
    // original's bytes; the copy never frees through a handle, so a failure
    // here frees only what the copy made.
    for (int i : layout.blobFields()) {
        const TSlot &slot = layout.slot(i);
        const std::string *original = TRecordLayout::Blob(bytes, slot);
        // A blob slot without bytes gets an empty side value, so every blob slot of the copy has a
        // handle.
        copy.AddSideValue(slot, original ? *original : std::string());
    }
    if (side) {
        for (const TSideValue &v : *side) {
            // Blob side values are skipped here because the loop above already copied them from
            // the slots.
            if (!isBlobType(layout.slot(v.field).type))
                copy.side_.push_front(v);
        }
    }
    return copy;
}

void TRecord::Reset(const TRecordLayout &layout)
{
    side_.clear();
    // assign keeps the vector's capacity, so a moved-from record is reused without a new
    // allocation.
    bytes_.assign(size_t(layout.DataSize()), 0);
}

void TRecord::clear()
{
    side_.clear();
    bytes_.clear();
}

std::string &TRecord::AddSideValue(const TSlot &slot, std::string bytes, TStoredAs storedAs)
{
    // The record must already be sized for the slot's layout.
    assert(size_t(slot.offset + slot.slotSize) <= bytes_.size());
    // A non-blob field has at most one side value. A blob field may get several, and its slot
    // refers to the newest.
    assert(!FindSide(&side_, slot.index) || isBlobType(slot.type));
    side_.push_front({slot.index, std::move(bytes), storedAs});
    std::string &stored = side_.front().bytes;
    if (isBlobType(slot.type))
        TRecordLayout::Put<std::string *>(bytes_.data(), slot, &stored);
    return stored;
}

void TRecord::dropSideValue(const TSlot &slot)
{
    if (isBlobType(slot.type)) {
        // A blob's bytes stay, since its slot still points at them; only their storage class
        // reverts to the field's own type.
        for (TSideValue &v : side_) {
            if (v.field == slot.index)
                v.storedAs = TStoredAs::FieldValue;
        }
        return;
    }
    // Every other field loses its side value, so the new slot value is the one read.
    side_.remove_if([&](const TSideValue &v) { return v.field == slot.index; });
}

} // namespace torvik::dataset
