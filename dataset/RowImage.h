#pragma once

// A row as the engine holds it, kept as one compact owned byte string: per
// column a storage-class tag and the value's own bytes (integers as zigzag
// varints, reals as their 8 bytes, texts and blobs length-prefixed). The
// undo history keeps rows this way, so its memory follows the rows a step
// touched, not the engine's value objects.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace torvik::dataset {

enum class TStorageClass : uint8_t { Null, Integer, Real, Text, Blob };

struct TImageValue {
    TStorageClass storage = TStorageClass::Null;
    int64_t integer = 0;
    double real = 0;
    std::string_view bytes; // text or blob
};

// Varints of the history's byte strings (also used by the step log).
void appendVarint(std::string &out, uint64_t value);
// Reads a varint at `position`, advancing it; asserts it is whole.
uint64_t readVarint(std::string_view in, size_t &position);
// Signed ones, zigzag-coded so that small negatives stay short.
void appendSignedVarint(std::string &out, int64_t value);
int64_t readSignedVarint(std::string_view in, size_t &position);

// A value the engine holds, as a view of its bytes (valid while the value is).
TImageValue imageValueOf(sqlite3_value *value);
// Appends one value, exactly as its storage class and bytes are.
void appendImageValue(std::string &image, const TImageValue &value);
void appendImageValue(std::string &image, sqlite3_value *value);
// Reads the value at `position`, advancing it; its bytes view `in`.
TImageValue readImageValue(std::string_view in, size_t &position);
// Whether two values are the same. A new row's record keeps an integral real
// of a REAL column as an integer, so there (realColumn) an integer and a real
// of the same value are the same.
bool sameValue(const TImageValue &a, const TImageValue &b, bool realColumn);
// The image of `count` result columns of a statement's current row.
std::string rowImageOfColumns(sqlite3_stmt *statement, int count);

class TRowImageReader {
public:
    explicit TRowImageReader(std::string_view image) : image_(image) {}
    bool atEnd() const { return position_ >= image_.size(); }
    TImageValue next();

private:
    std::string_view image_;
    size_t position_ = 0;
};

int imageColumnCount(std::string_view image);
// Binds a value with its storage class; its bytes must outlive the run.
void bindImageValue(sqlite3_stmt *statement, int parameter, const TImageValue &value);
// Binds each value, with its storage class, to parameters first, first+1, ...
void bindRowImage(sqlite3_stmt *statement, int firstParameter, std::string_view image);
// Whether two images hold the same row, by sameValue (realColumns marks the
// REAL columns).
bool sameRow(std::string_view a, std::string_view b, const std::vector<bool> &realColumns);

} // namespace torvik::dataset
