/*
 * Turns the values the scan's SQL function hands over for one row into a 32-byte entry. An
 * Encoding writes the key values, then the compared values, then any extra values into one reused
 * scratch string, each value as a storage-class byte followed by its payload. The key comes from
 * the part written for the key columns, and the 128-bit digest from the whole string, with the two
 * flag bits laid over its top bits.
 */
#include "compare/RowDigest.h"

#include <sqlite3.h>
#include <xxhash.h>

#include <cstring>

namespace torvik::compare {

namespace {

// Writes values into an encoding in which different values (storage class
// and bytes) never give the same bytes. The room is made before each value,
// so the writes themselves are plain copies.
class Encoding {
public:
    explicit Encoding(std::string &buffer) : buffer_(buffer) { buffer_.clear(); }

    // False for NULL.
    bool append(sqlite3_value *value)
    {
        // A NULL falls to the default branch and writes only its class byte, with no payload, so
        // it still differs from an empty text, which also writes a length.
        const int storageClass = sqlite3_value_type(value);
        switch (storageClass) {
        case SQLITE_INTEGER:
            put(storageClass, sqlite3_value_int64(value));
            return true;
        case SQLITE_FLOAT:
            put(storageClass, sqlite3_value_double(value));
            return true;
        case SQLITE_TEXT:
            putBytes(storageClass, sqlite3_value_text(value), sqlite3_value_bytes(value));
            return true;
        case SQLITE_BLOB:
            putBytes(storageClass, sqlite3_value_blob(value), sqlite3_value_bytes(value));
            return true;
        default:
            buffer_.push_back(char(storageClass));
            return false;
        }
    }
    size_t size() const { return buffer_.size(); }
    void truncate(size_t size) { buffer_.resize(size); }
    const std::string &bytes() const { return buffer_; }

private:
    template <typename T>
    void put(int storageClass, T number)
    {
        const size_t at = buffer_.size();
        // Class byte, then the raw bytes of the number in host order: an integer or a real takes 1
        // + 8 bytes.
        buffer_.resize(at + 1 + sizeof(T));
        buffer_[at] = char(storageClass);
        std::memcpy(buffer_.data() + at + 1, &number, sizeof(T));
    }
    void putBytes(int storageClass, const void *bytes, int size)
    {
        // The length goes before the bytes, so 'ab' then 'c' and 'a' then 'bc' cannot encode
        // alike: 'ab' writes its class byte, the length 2 as an int, then the two bytes.
        put(storageClass, size);
        // An empty text or blob may come with a null pointer, so nothing is appended for it.
        if (size > 0)
            buffer_.append(static_cast<const char *>(bytes), size_t(size));
    }

    std::string &buffer_;
};

} // namespace

RowEntry rowEntry(const RowLayout &layout, sqlite3_value **values, std::string &scratch)
{
    RowEntry entry;
    // values[0] is always the rowid, whatever the layout.
    entry.rowid = sqlite3_value_int64(values[0]);
    Encoding encoding(scratch);
    uint64_t flags = 0;
    // With no key columns the rowid is the key, and its encoding is the key part of the buffer.
    if (layout.keyColumns.empty()) {
        encoding.append(values[0]);
    } else {
        // Key indices count within the compared values, which start at values[1], hence the 1 +
        // key. A NULL key value sets kNullInKey but still writes its class byte, so the row still
        // gets a key.
        for (const int key : layout.keyColumns)
            if (!encoding.append(values[1 + key]))
                flags |= RowEntry::kNullInKey;
    }
    sqlite3_value *const firstKey = layout.keyColumns.empty() ? values[0] : values[1 + layout.keyColumns[0]];
    // One integer key is kept as the integer itself and flagged exact, so no digest collision can
    // pair it wrongly; an Idx of 42 gives key 42. A text, a NULL or two or more key columns take
    // the 64-bit digest of the key part instead.
    if (layout.keyColumns.size() <= 1 && sqlite3_value_type(firstKey) == SQLITE_INTEGER) {
        entry.key = uint64_t(sqlite3_value_int64(firstKey));
        flags |= RowEntry::kExactKey;
    } else {
        entry.key = XXH3_64bits(encoding.bytes().data(), encoding.size());
    }
    // The compared values follow the key part in the same buffer, so the digest covers both.
    const int comparedEnd = 1 + layout.compared;
    for (int c = 1; c < comparedEnd; ++c)
        encoding.append(values[c]);
    const size_t comparedSize = encoding.size();
    bool extraValues = false;
    // Extra values count only when at least one is not NULL. When all are NULL the buffer is cut
    // back, so such a row digests the same as a row of a side that lacks those columns.
    for (int c = comparedEnd; c < comparedEnd + layout.extra; ++c)
        extraValues |= encoding.append(values[c]);
    if (!extraValues)
        encoding.truncate(comparedSize);
    const XXH128_hash_t digest = XXH3_128bits(encoding.bytes().data(), encoding.size());
    entry.digestLow = digest.low64;
    // The flags sit in digestHigh, so sameValues also needs equal flags.
    entry.digestHigh = (digest.high64 & ~RowEntry::kFlags) | flags;
    return entry;
}

} // namespace torvik::compare
