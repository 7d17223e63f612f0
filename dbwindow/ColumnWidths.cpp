/*
 * Estimates how many characters a grid column's values need and turns that into a pixel width.
 * Integer columns use the engine's value span, or otherwise scan the rows already in memory. Other
 * types, and integer columns that hold text, use a fixed width per type.
 */
#include "dbwindow/ColumnWidths.h"

#include "dataset/DataSet.h"
#include "dataset/RecordValues.h"

#include <QString>

#include <algorithm>
#include <string>

namespace torvik::dbwindow {

using namespace dataset;

bool isIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint;
}

int valueCharacters(const TDataSet &dataSet, const TField &field)
{
    // Only the five integer types are measured from their values.
    if (!isIntegerType(field.DataType()))
        return displayCharacters(field.DataType(), field.Size());
    int64_t lowest = 0;
    int64_t highest = 0;
    if (const std::optional<dataset::TIntegerSpan> span = dataSet.IntegerSpanOf(field.Index())) {
        if (span->otherThanIntegers)
            return displayCharacters(field.DataType(), field.Size());
        // Counts the characters of the longer end, sign included; for example, -5 and 120 give 3.
        return int(std::max(std::to_string(span->lowest).size(), std::to_string(span->highest).size()));
    }
    // Only the rows in memory: the rest of a table still being read would
    // otherwise be read now.
    const int rows = std::min(dataSet.ViewRowCount(), dataSet.RowsInMemory());
    for (int row = 0; row < rows; ++row) {
        const TRecordView record = dataSet.ViewRecord(row);
        if (!record)
            continue;
        try {
            // SlotInteger throws when the stored value is not an integer, and the catch below
            // turns that into the type's fixed width.
            const int64_t value = SlotInteger(record, field.Slot(), false);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        } catch (...) {
            // A text in an integer column is shown as stored; the type's
            // usual width serves it.
            return displayCharacters(field.DataType(), field.Size());
        }
    }
    return int(std::max(std::to_string(lowest).size(), std::to_string(highest).size()));
}

int displayCharacters(TFieldType type, int declaredSize)
{
    switch (type) {
    case ftSmallint:
    // Six characters hold -32768, the smallest 16-bit value.
    case ftWord: return 6;
    case ftInteger:
    case ftAutoInc: return 11; // -2147483648
    // Twenty characters hold the smallest 64-bit value with its sign.
    case ftLargeint: return 20;
    case ftBoolean: return 5;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return 16;
    case ftDate: return 10;
    case ftTime: return 8;
    case ftDateTime:
    case ftTimeStamp: return 19;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
        // A CHAR(14) name holds 14 bytes: seven Chinese characters, each as
        // wide as two digits.
        return std::clamp(declaredSize, 4, 40);
    default: return 12;
    }
}

int gridColumnWidth(const QFontMetrics &metrics, int titleWidth, int valueCharacters)
{
    // Padding is two spaces plus 6 pixels. With a 3-pixel space and a 7-pixel zero, five
    // characters need 35 + 12 = 47 pixels, before the title width and the clamp.
    const int padding = 2 * metrics.horizontalAdvance(QLatin1Char(' ')) + 6;
    const int valueWidth = metrics.horizontalAdvance(QString(valueCharacters, QLatin1Char('0')));
    return std::clamp(std::max(titleWidth, valueWidth + padding), kMinimumColumnWidth, kMaximumColumnWidth);
}

} // namespace torvik::dbwindow
