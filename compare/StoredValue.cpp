/*
 * Holds a column value as its storage class and payload, and compares two values class first.
 * columnValue reads a result column as stored and bindStoredValue binds a value back with the same
 * class, so a value read from one file can be written into another unchanged.
 */
#include "compare/StoredValue.h"

#include <sqlite3.h>

#include <bit>

namespace torvik::compare {

// StoredValue's default of 5 must match SQLITE_NULL, and the assert stops the build when it does
// not.
static_assert(SQLITE_NULL == 5, "StoredValue's default is the engine's NULL class");

bool StoredValue::isNull() const
{
    return storageClass == SQLITE_NULL;
}

bool StoredValue::operator==(const StoredValue &other) const
{
    if (storageClass != other.storageClass)
        return false;
    switch (storageClass) {
    case SQLITE_INTEGER:
        return integer == other.integer;
    case SQLITE_FLOAT:
        // The bits: a stored real is never NaN, and 0.0 and -0.0 are different bytes.
        return std::bit_cast<uint64_t>(real) == std::bit_cast<uint64_t>(other.real);
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return bytes == other.bytes;
    // Two NULLs are equal, so a NULL on both sides is no change.
    default:
        return true;
    }
}

StoredValue columnValue(sqlite3_stmt *statement, int column)
{
    StoredValue value;
    // The class is read before any fetch that could convert the value, so it is the stored class.
    value.storageClass = sqlite3_column_type(statement, column);
    switch (value.storageClass) {
    case SQLITE_INTEGER:
        value.integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        value.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        // The length comes from the byte count rather than a terminator, so a text holding zero
        // bytes is kept whole; a null pointer is replaced by an empty string.
        value.bytes.assign(text ? text : "", size_t(sqlite3_column_bytes(statement, column)));
        break;
    }
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(statement, column));
        value.bytes.assign(blob ? blob : "", size_t(sqlite3_column_bytes(statement, column)));
        break;
    }
    default:
        break;
    }
    return value;
}

int bindStoredValue(sqlite3_stmt *statement, int parameter, const StoredValue &value)
{
    switch (value.storageClass) {
    case SQLITE_INTEGER:
        return sqlite3_bind_int64(statement, parameter, value.integer);
    case SQLITE_FLOAT:
        return sqlite3_bind_double(statement, parameter, value.real);
    case SQLITE_TEXT:
        // SQLITE_TRANSIENT makes the engine copy the bytes, so the value may go away before the
        // statement runs.
        return sqlite3_bind_text64(statement, parameter, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    case SQLITE_BLOB:
        return sqlite3_bind_blob64(statement, parameter, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT);
    default:
        // NULL and any class not named above bind as NULL.
        return sqlite3_bind_null(statement, parameter);
    }
}

} // namespace torvik::compare
