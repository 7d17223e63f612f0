/*
 * A stream over one blob field of a dataset record, working on a private byte buffer. The
 * constructor copies the active record's blob into that buffer unless the mode is write. Read,
 * Write, Seek and SetSize work only on the buffer. When the stream is destroyed after a write or
 * resize, the buffer moves into the blob-store record's slot, which is then marked as holding a
 * value.
 */
#include "dataset/SqliteBlobStream.h"

#include <algorithm>
#include <cassert>

namespace torvik::dataset {

TSqliteBlobStream::TSqliteBlobStream(TField &field, TBlobStreamMode mode, TSqliteBaseQuery &dataset)
    : field_(field), mode_(mode), dataset_(dataset)
{
    // In write mode the buffer starts empty, so the stored value is replaced whole.
    if (mode_ != TBlobStreamMode::bmWrite) {
        if (const uint8_t *record = dataset_.ActiveRecord()) {
            if (const std::string *blob = TRecordLayout::Blob(record, field_.Slot()))
                data_ = *blob;
        }
    }
    position_ = 0;
}

TSqliteBlobStream::~TSqliteBlobStream()
{
    if (!modified_ || !dataset_.Active())
        return;
    uint8_t *record = dataset_.BlobStoreRecord();
    if (!record)
        return;
    // Every blob slot of a record refers to bytes of its own.
    std::string *blob = TRecordLayout::Blob(record, field_.Slot());
    assert(blob);
    *blob = std::move(data_);
    TRecordLayout::SetHasValue(record, field_.Slot(), true);
    // Written into a record being edited, the stream is an assignment: the
    // post writes this field.
    if (dataset_.Editing())
        dataset_.FieldChanged(field_);
}

size_t TSqliteBlobStream::Read(void *buffer, size_t count)
{
    // A Seek may leave the position past the end: with size 10 and position 12, Read copies 0
    // bytes.
    const size_t available = position_ < Size() ? size_t(Size() - position_) : 0;
    const size_t n = std::min(count, available);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += int64_t(n);
    return n;
}

size_t TSqliteBlobStream::Write(const void *buffer, size_t count)
{
    // Writing past the end grows the buffer, and resize zero-fills any gap. With size 4, position
    // 6 and count 2, the size becomes 8 and bytes 4–5 are zero.
    if (size_t(position_) + count > data_.size())
        data_.resize(size_t(position_) + count);
    std::memcpy(data_.data() + position_, buffer, count);
    position_ += int64_t(count);
    modified_ = true;
    if (dataset_.Editing())
        dataset_.setModified();
    return count;
}

int64_t TSqliteBlobStream::Seek(int64_t position)
{
    position_ = std::max<int64_t>(0, position);
    return position_;
}

void TSqliteBlobStream::SetSize(int64_t size)
{
    data_.resize(size_t(std::max<int64_t>(0, size)));
    // Shrinking keeps the position inside the new size.
    position_ = std::min(position_, Size());
    modified_ = true;
}

} // namespace torvik::dataset
