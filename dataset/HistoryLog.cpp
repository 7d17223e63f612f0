/*
 * Encodes undo changes into compact varint bytes and stores them one after another in a chunked
 * log. Each change is framed by its length before it and by the same varint reversed after it,
 * which lets forEach walk forwards or backwards. append puts a change in the last chunk only when
 * that chunk's spare capacity already holds it, so stored bytes never move. mark and truncate roll
 * the log back to a saved point, and shrink returns the last chunk's unused room.
 */
#include "dataset/HistoryLog.h"

#include <algorithm>
#include <cassert>

namespace torvik::dataset {

namespace {

// The kind in the low two bits of a change's head, "moved" in the third, the
// table above them.
constexpr uint64_t kKindBits = 3;
// Set only for an update whose rowid changes. For example, table 2, kind Update (3), moved gives a
// head of (2 << 3) | 4 | 3 = 23.
constexpr uint64_t kMoved = 4;
constexpr unsigned kTableShift = 3;

// A chunk's first room: small for a posted cell, doubling up to a bound for
// a change of many rows.
constexpr size_t kFirstChunk = 256;
// A change framed larger than this still gets a chunk of its own size, because append takes the
// larger of the two.
constexpr size_t kLargestChunk = size_t(1) << 20;

} // namespace

void appendFieldChange(std::string &fields, int column, const TImageValue &before, const TImageValue &after)
{
    // The column is written as an unsigned varint, so a negative index would not read back.
    assert(column >= 0);
    appendVarint(fields, uint64_t(column));
    appendImageValue(fields, before);
    appendImageValue(fields, after);
}

TFieldChange TFieldChangeReader::next()
{
    assert(!atEnd());
    TFieldChange change;
    // Reads in the order appendFieldChange writes: column, value before, value after.
    change.column = int(readVarint(fields_, position_));
    change.before = readImageValue(fields_, position_);
    change.after = readImageValue(fields_, position_);
    return change;
}

void encodeChange(std::string &out, const TLoggedChange &change)
{
    const bool moved = change.kind == TChangeKind::Update && change.newRowid != change.rowid;
    // Only an update may carry a second rowid; decodeChange gives every other kind newRowid equal
    // to rowid.
    assert(change.kind == TChangeKind::Update || change.newRowid == change.rowid);
    appendVarint(out, (uint64_t(change.table) << kTableShift) | (moved ? kMoved : 0) | uint64_t(change.kind));
    appendSignedVarint(out, change.rowid);
    if (moved)
        appendSignedVarint(out, change.newRowid);
    // The values are copied into out, so the encoding does not depend on the memory the change
    // views.
    out.append(change.values);
}

TLoggedChange decodeChange(std::string_view encoded)
{
    size_t position = 0;
    const uint64_t head = readVarint(encoded, position);
    TLoggedChange change;
    // The low two bits hold 1 to 3; a 0 here means the bytes are not an encoded change.
    change.kind = TChangeKind(head & kKindBits);
    assert(change.kind == TChangeKind::Insert || change.kind == TChangeKind::Delete ||
           change.kind == TChangeKind::Update);
    change.table = uint32_t(head >> kTableShift);
    change.rowid = readSignedVarint(encoded, position);
    change.newRowid = (head & kMoved) ? readSignedVarint(encoded, position) : change.rowid;
    // The values view `encoded`, so that buffer must outlive the returned change.
    change.values = encoded.substr(position);
    return change;
}

size_t THistoryLog::lengthBytes(size_t length)
{
    // One byte per 7-bit group: 127 takes 1 byte, 200 takes 2, 16384 takes 3.
    size_t bytes = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++bytes;
    }
    return bytes;
}

size_t THistoryLog::readLengthAt(std::string_view chunk, size_t &position)
{
    return size_t(readVarint(chunk, position));
}

size_t THistoryLog::readLengthBefore(std::string_view chunk, size_t end, size_t &start)
{
    // The length after a change is its varint with the bytes in reverse
    // order: read from `end` backwards, the low group comes first.
    size_t length = 0;
    size_t position = end;
    for (unsigned shift = 0;; shift += 7) {
        assert(position > 0 && shift < 64);
        // Walking backwards over the reversed suffix reads the low group first; the byte without
        // the continuation bit is the high group and ends the length.
        const auto byte = uint8_t(chunk[--position]);
        length |= size_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    assert(length <= position);
    // The change sits directly before its suffix, so it starts `length` bytes before the suffix's
    // first byte.
    start = position - length;
    return length;
}

void THistoryLog::append(std::string_view encodedChange)
{
    const size_t length = encodedChange.size();
    // The length is written on both sides. A 200-byte change takes 200 + 2 * 2 = 204 bytes.
    const size_t framed = length + 2 * lengthBytes(length);
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < framed) {
        const size_t previous = chunks_.empty() ? 0 : chunks_.back().capacity();
        std::string chunk;
        // Each new chunk asks for twice the previous capacity, from 256 up to 1 MiB, or for the
        // framed size when that is larger.
        chunk.reserve(std::max(framed, std::clamp(previous * 2, kFirstChunk, kLargestChunk)));
        chunks_.push_back(std::move(chunk));
    }
    std::string &chunk = chunks_.back();
    const size_t capacity = chunk.capacity();
    appendVarint(chunk, length);
    chunk.append(encodedChange);
    std::string suffix;
    appendVarint(suffix, length);
    // Appends the length's bytes in reverse order, so readLengthBefore can read them from the
    // chunk's end.
    chunk.append(suffix.rbegin(), suffix.rend());
    assert(chunk.capacity() == capacity); // the chunk's bytes did not move
    (void)capacity;
    ++count_;
}

size_t THistoryLog::bytes() const
{
    // Counts capacities rather than sizes, including the vector's own string objects, so reserved
    // room counts as held.
    size_t total = chunks_.capacity() * sizeof(std::string);
    for (const std::string &chunk : chunks_)
        total += chunk.capacity();
    return total;
}

THistoryLog::Mark THistoryLog::mark() const
{
    return Mark{chunks_.size(), chunks_.empty() ? 0 : chunks_.back().size(), count_};
}

void THistoryLog::truncate(const Mark &mark)
{
    assert(mark.chunks <= chunks_.size() && mark.count <= count_);
    // Drops every chunk opened after the mark, then cuts the mark's last chunk back to the size it
    // had.
    chunks_.resize(mark.chunks);
    if (!chunks_.empty())
        chunks_.back().resize(mark.lastChunkSize);
    count_ = mark.count;
}

void THistoryLog::shrink()
{
    // Only the last chunk keeps room for later appends. Once it is shrunk, a later append usually
    // finds no room in it and opens a new chunk.
    if (!chunks_.empty())
        chunks_.back().shrink_to_fit();
    chunks_.shrink_to_fit();
}

} // namespace torvik::dataset
