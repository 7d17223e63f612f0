#pragma once

// The undo history's record of one step: its changes one after another in a
// few byte chunks, each change framed by its length before and after it so
// that the step can be walked forwards (redo) and backwards (undo) without
// an index per change.
//
// An inserted or deleted row is kept whole (its rowid and row image); an
// updated row keeps only the fields that changed, each with its value before
// and after, and its rowid before and, when it moved, after. Integers are
// variable-length throughout, so a one-column change of a small number costs
// a dozen bytes a row.

#include "dataset/RowImage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torvik::dataset {

enum class TChangeKind : uint8_t { Insert = 1, Delete = 2, Update = 3 };

struct TLoggedChange {
    TChangeKind kind = TChangeKind::Update;
    uint32_t table = 0;
    // The row before the change (an insert: the new row).
    int64_t rowid = 0;
    // The row after it; an update may move the row, the others do not.
    int64_t newRowid = 0;
    // An insert or a delete: the whole row image; an update: its field
    // changes (appendFieldChange, read by TFieldChangeReader).
    std::string_view values;
};

struct TFieldChange {
    int column = 0;
    TImageValue before;
    TImageValue after;
};

void appendFieldChange(std::string &fields, int column, const TImageValue &before, const TImageValue &after);

class TFieldChangeReader {
public:
    explicit TFieldChangeReader(std::string_view fields) : fields_(fields) {}
    bool atEnd() const { return position_ >= fields_.size(); }
    TFieldChange next();

private:
    std::string_view fields_;
    size_t position_ = 0;
};

// Appends the encoding of one change (its views are copied).
void encodeChange(std::string &out, const TLoggedChange &change);
// The change encoded in `encoded`; its values view it.
TLoggedChange decodeChange(std::string_view encoded);

class THistoryLog {
public:
    // Where the log stood, to take back what was appended after it.
    struct Mark {
        size_t chunks = 0;
        size_t lastChunkSize = 0;
        size_t count = 0;
    };

    void append(std::string_view encodedChange);
    size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The memory the log holds.
    size_t bytes() const;
    Mark mark() const;
    void truncate(const Mark &mark);
    // Gives back the room the last chunk kept for changes to come.
    void shrink();

    // Calls visit(encodedChange) for every change, first to last or last to
    // first.
    template <class Visit>
    void forEach(bool backwards, Visit &&visit) const;

private:
    // A change never spans chunks; a chunk never grows past its first room,
    // so the bytes it holds stay where they are.
    std::vector<std::string> chunks_;
    size_t count_ = 0;

    // The bytes of a change's length, before it and again after it.
    static size_t lengthBytes(size_t length);
    // The length written after the change that ends at `end`; start: where
    // the change begins.
    static size_t readLengthBefore(std::string_view chunk, size_t end, size_t &start);
    // The length written before a change, advancing `position` to it.
    static size_t readLengthAt(std::string_view chunk, size_t &position);
};

template <class Visit>
void THistoryLog::forEach(bool backwards, Visit &&visit) const
{
    if (backwards) {
        for (size_t c = chunks_.size(); c-- > 0;) {
            const std::string_view chunk = chunks_[c];
            size_t end = chunk.size();
            while (end > 0) {
                size_t start = 0;
                const size_t length = readLengthBefore(chunk, end, start);
                visit(chunk.substr(start, length));
                end = start - lengthBytes(length);
            }
        }
        return;
    }
    for (const std::string &chunk : chunks_) {
        size_t position = 0;
        while (position < chunk.size()) {
            const size_t length = readLengthAt(chunk, position);
            visit(std::string_view(chunk).substr(position, length));
            position += length + lengthBytes(length);
        }
    }
}

} // namespace torvik::dataset
