#pragma once

// What a scan keeps of one row: its key and its values reduced to digests,
// and its rowid to read it again. A million rows take 32 MB.
//
// The key is the integer itself when it is one integer (an item's Idx, a
// rowid), otherwise a 64-bit digest of its values; the row digest (128 bits)
// covers the key and every compared value with its storage class, so equal
// digests mean equal rows. Pairs whose keys are digests are checked against
// the stored keys before they are reported as changed.

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_value;

namespace torvik::compare {

struct RowEntry {
    static constexpr uint64_t kExactKey = uint64_t(1) << 63;  // key is the integer itself
    static constexpr uint64_t kNullInKey = uint64_t(1) << 62; // a key value is NULL
    static constexpr uint64_t kFlags = kExactKey | kNullInKey;

    uint64_t key = 0;
    uint64_t digestLow = 0;
    uint64_t digestHigh = 0; // its two top bits hold the flags
    int64_t rowid = 0;

    bool exactKey() const { return digestHigh & kExactKey; }
    bool nullInKey() const { return digestHigh & kNullInKey; }
    bool sameValues(const RowEntry &other) const
    {
        return digestLow == other.digestLow && digestHigh == other.digestHigh;
    }
};
static_assert(sizeof(RowEntry) == 32);

// Which of a row's values make its key, which are compared, and which count
// only when not NULL (columns one side has alone, for a script).
struct RowLayout {
    // Of the values handed over: the rowid first, then `compared` values,
    // then `extra` values.
    int compared = 0;
    int extra = 0;
    std::vector<int> keyColumns; // indices into the compared values; empty: the rowid
};

// The entry of one row from its values (sqlite3_value of a function call:
// the engine hands them over without a column fetch each).
RowEntry rowEntry(const RowLayout &layout, sqlite3_value **values, std::string &scratch);

} // namespace torvik::compare
