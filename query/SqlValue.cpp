#include "query/SqlValue.h"

namespace torvik::query {

ColumnKind kindOf(dataset::TFieldType type)
{
    using dataset::TStorage;
    switch (dataset::storageOf(type)) {
    case TStorage::Integer:
    case TStorage::Real:
    // Dates and times are stored as real day counts.
    case TStorage::Date:
    case TStorage::Time:
    case TStorage::DateTime:
    case TStorage::TimeStamp:
        return ColumnKind::Number;
    case TStorage::Blob:
        return dataset::isBinaryType(type) || type == dataset::ftVariant ? ColumnKind::Bytes : ColumnKind::Text;
    case TStorage::Text:
    case TStorage::WideText:
    // Booleans are stored as the texts "True" and "False".
    case TStorage::Boolean:
    case TStorage::None:
        break;
    }
    return ColumnKind::Text;
}

bool isIntegerColumn(dataset::TFieldType type)
{
    return dataset::storageOf(type) == dataset::TStorage::Integer;
}

} // namespace torvik::query
