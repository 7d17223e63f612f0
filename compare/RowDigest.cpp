#include "compare/RowDigest.h"

#include <sqlite3.h>
#include <xxhash.h>

#include <cstring>

namespace torvik::compare {

namespace {

template <typename T>
void appendRaw(std::string &encoding, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    encoding.append(bytes, sizeof(T));
}

} // namespace

bool appendEncodedColumn(std::string &encoding, sqlite3_stmt *statement, int column)
{
    const int storageClass = sqlite3_column_type(statement, column);
    encoding.push_back(char(storageClass));
    switch (storageClass) {
    case SQLITE_INTEGER:
        appendRaw(encoding, sqlite3_column_int64(statement, column));
        return true;
    case SQLITE_FLOAT:
        appendRaw(encoding, sqlite3_column_double(statement, column));
        return true;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        appendRaw(encoding, size);
        encoding.append(text ? text : "", size_t(size));
        return true;
    }
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        appendRaw(encoding, size);
        encoding.append(blob ? blob : "", size_t(size));
        return true;
    }
    default:
        return false;
    }
}

uint64_t keyDigest(const std::string &encoding)
{
    return XXH3_64bits(encoding.data(), encoding.size());
}

void rowDigest(const std::string &encoding, uint64_t &low, uint64_t &high)
{
    const XXH128_hash_t digest = XXH3_128bits(encoding.data(), encoding.size());
    low = digest.low64;
    high = digest.high64 & ~RowEntry::kFlags;
}

} // namespace torvik::compare
