/*
 * Lays out a record as a has-value bitmap of one bit per field, followed by one slot per field in
 * definition order. Integer slots can be narrowed, blob fields are listed, and the total byte size
 * is recorded.
 */
#include "dataset/RecordLayout.h"

#include <cassert>

#include "dataset/Errors.h"

namespace torvik::dataset {

int TRecordLayout::FieldSlotSize(TFieldType type, int size, const std::string &fieldName)
{
    const TFieldTypeTraits traits = traitsOf(type);
    if (traits.storage == TStorage::None)
        throw ESqliteError("Fieldtype of Field \"" + fieldName + "\" not supported!");
    // A sized type adds the definition's size to its fixed bytes. For example, slotBytes 1 with
    // Size 10 gives an 11-byte slot.
    return traits.sizedByDefinition ? size + traits.slotBytes : traits.slotBytes;
}

void TRecordLayout::Clear()
{
    slots_.clear();
    blobFields_.clear();
    dataSize_ = 0;
}

void TRecordLayout::Build(const TFieldDefs &defs, const std::vector<int> &integerWidths)
{
    Clear();
    // The bitmap is rounded up to whole bytes. With 9 fields it takes 2 bytes, so the first slot
    // starts at offset 2.
    const int flagBytes = (defs.Count() + 7) / 8;
    int offset = flagBytes;
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef &d = defs[i];
        TSlot s;
        s.type = d.DataType;
        s.size = d.Size;
        s.offset = offset;
        s.slotSize = FieldSlotSize(d.DataType, d.Size, d.Name);
        // A missing or 0 entry keeps the type's width.
        if (size_t(i) < integerWidths.size() && integerWidths[size_t(i)] > 0) {
            assert(storageOf(d.DataType) == TStorage::Integer && integerWidths[size_t(i)] <= s.slotSize);
            s.slotSize = integerWidths[size_t(i)];
        }
        s.index = i;
        offset += s.slotSize;
        if (isBlobType(d.DataType))
            blobFields_.push_back(i);
        slots_.push_back(s);
    }
    dataSize_ = offset;
}

} // namespace torvik::dataset
