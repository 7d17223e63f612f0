/*
 * Moves field values between SQLite result columns, the packed slots of a record, and the texts,
 * numbers and parameter values the dataset uses. StoreColumn fills a slot from a column. A value
 * the slot cannot hold unchanged (a wrong storage class, an integer too wide, a text longer than
 * its size) is kept beside the slot as a side value tagged with how it was stored. The Slot*
 * readers check for NULL, then for a side value, then read the slot itself. Most writers drop any
 * side value and set the has-value bit. SlotParameterValue turns a field back into what is bound
 * to the engine.
 */
#include "dataset/RecordValues.h"

#include "dataset/AsciiText.h"
#include "dataset/Errors.h"
#include "dataset/TextConvert.h"
#include "text/Gbk.h"

#include <QDate>
#include <QString>

#include <sqlite3.h>

#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace torvik::dataset {

namespace {

using L = TRecordLayout;

// Keeps calendar parts rather than a day count. putDayCount fills it through QDate and dayCountOf
// reads it back the same way.
struct TimeStampSlot {
    uint16_t year, month, day, hour, minute, second;
    uint32_t fraction; // milliseconds
};
// The slots the field type table sizes hold exactly what is put into them here.
static_assert(traitsOf(ftTimeStamp).slotBytes == sizeof(TimeStampSlot));
static_assert(traitsOf(ftInteger).slotBytes == sizeof(int32_t) && traitsOf(ftSmallint).slotBytes == sizeof(int32_t) &&
              traitsOf(ftLargeint).slotBytes == sizeof(int64_t));

// An integer slot's value: a slot is as wide as the values of its column
// need (see TRowReader::NarrowIntegerSlots), at most its type's width.
int64_t slotInteger(const uint8_t *record, const TSlot &slot)
{
    assert(storageOf(slot.type) == TStorage::Integer);
    // Reading at the slot's own width sign-extends. A 1-byte slot holding 0xFF reads as -1, not
    // 255.
    switch (slot.slotSize) {
    case 1: return L::Get<int8_t>(record, slot);
    case 2: return L::Get<int16_t>(record, slot);
    case 4: return L::Get<int32_t>(record, slot);
    default: assert(slot.slotSize == 8); return L::Get<int64_t>(record, slot);
    }
}

template <typename T>
bool fitsIn(int64_t value)
{
    // For int8_t the range is -128..127, so 200 does not fit a 1-byte slot.
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

bool fitsSlot(const TSlot &slot, int64_t value)
{
    // An 8-byte slot, the default case, takes any int64_t.
    switch (slot.slotSize) {
    case 1: return fitsIn<int8_t>(value);
    case 2: return fitsIn<int16_t>(value);
    case 4: return fitsIn<int32_t>(value);
    default: return true;
    }
}

void putInteger(uint8_t *record, const TSlot &slot, int64_t value)
{
    // The value must fit the slot's width, or the narrowing casts below would drop its high bytes.
    // PutSlotInteger and CopySlotValue check fitsSlot first, and StoreColumn checks through
    // slotHoldsExactly.
    assert(fitsSlot(slot, value));
    switch (slot.slotSize) {
    case 1: L::Put<int8_t>(record, slot, int8_t(value)); break;
    case 2: L::Put<int16_t>(record, slot, int16_t(value)); break;
    case 4: L::Put<int32_t>(record, slot, int32_t(value)); break;
    default: L::Put<int64_t>(record, slot, value); break;
    }
}
static_assert(traitsOf(ftBoolean).slotBytes == sizeof(int16_t));
static_assert(traitsOf(ftFloat).slotBytes == sizeof(double) && traitsOf(ftDateTime).slotBytes == sizeof(double));
static_assert(traitsOf(ftDate).slotBytes == sizeof(int32_t) && traitsOf(ftTime).slotBytes == sizeof(int32_t));
static_assert(traitsOf(ftBlob).slotBytes == sizeof(std::string *));
static_assert(traitsOf(ftWideString).slotBytes == sizeof(char16_t)); // the terminator

void putText(uint8_t *record, const TSlot &slot, const char *bytes, size_t length)
{
    // At most Size bytes are copied, followed by a zero, so the slot needs Size+1 bytes; a
    // negative Size copies nothing. When n equals Size the zero lands on the read-longer byte, so
    // callers set that flag only after this call. Example: Size 4 and "hello" store "hell" and
    // then 0.
    const size_t n = std::min(length, size_t(slot.size > 0 ? slot.size : 0));
    if (n > 0)
        std::memcpy(record + slot.offset, bytes, n);
    record[slot.offset + int(n)] = 0;
    L::SetReadLonger(record, slot, false);
}

// The longest beginning of the text, at most `limit` bytes, that ends on a
// whole character: GBK lead bytes (0x81..0xFE) take their trail byte along,
// UTF-8 sequences stay whole.
size_t wholeCharacterLength(std::string_view text, size_t limit, bool utf8)
{
    // A text that already fits is returned whole; otherwise text[limit] exists and can be
    // inspected.
    if (text.size() <= limit)
        return text.size();
    if (utf8) {
        size_t n = limit;
        // This steps back over UTF-8 continuation bytes to the start of the character that would
        // be cut. For "ab€" (a b E2 82 AC) with limit 3, text[3] is 0x82, so n becomes 2; text[2]
        // is the lead byte E2, so the result is 2.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
        return n;
    }
    size_t n = 0;
    while (n < limit) {
        const auto byte = static_cast<unsigned char>(text[n]);
        // A lead byte that is the text's last byte counts as one byte. Example: limit 2 over 'a',
        // B0, A1 gives n = 1, then 1 + 2 > 2 breaks, so the result is 1.
        const size_t width = byte >= 0x81 && byte <= 0xFE && n + 1 < text.size() ? 2 : 1;
        if (n + width > limit)
            break;
        n += width;
    }
    return n;
}

// The exact shortest text of a real: a value kept as stored goes back to the
// engine as the same double.
std::string exactRealText(double value)
{
    char buffer[64];
    // to_chars without a format gives the shortest text that parses back to the same double;
    // storedValue relies on this with from_chars.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    assert(ec == std::errc());
    return std::string(buffer, end);
}

// The blob bytes of a writable record: every blob slot of a record refers to
// bytes of its own (TRecord).
std::string &blobOf(uint8_t *record, const TSlot &slot)
{
    std::string *blob = L::Blob(record, slot);
    assert(blob && "a writable record has bytes for every blob field");
    return *blob;
}

bool slotIsNull(const uint8_t *record, const TSlot &slot)
{
    // A type that isNullableType rejects is never reported NULL, whatever its has-value bit says.
    return isNullableType(slot.type) && !L::HasValue(record, slot);
}

const char *slotChars(const uint8_t *record, const TSlot &slot)
{
    return reinterpret_cast<const char *>(record + slot.offset);
}

std::string_view slotBytes(const uint8_t *record, const TSlot &slot)
{
    const char *p = slotChars(record, slot);
    // The text ends at the first zero or after Size bytes, so the read-longer byte at offset+Size
    // is never read as text.
    return std::string_view(p, strnlen(p, size_t(slot.size)));
}

void putWide(uint8_t *record, const TSlot &slot, const char16_t *utf16, size_t units)
{
    // Size counts bytes, so Size 10 holds 5 UTF-16 units. The two-byte zero after them uses the
    // bytes the traits add for the terminator.
    const size_t maxUnits = size_t(std::max(slot.size, 0)) / 2;
    const size_t n = std::min(units, maxUnits);
    if (n > 0)
        std::memcpy(record + slot.offset, utf16, n * 2);
    std::memset(record + slot.offset + n * 2, 0, 2);
}

QString wideText(const uint8_t *record, const TSlot &slot)
{
    const size_t maxUnits = size_t(std::max(slot.size, 0)) / 2;
    std::u16string units;
    // Reading stops at the first zero unit or after Size/2 units, the same bound putWide writes
    // to.
    for (size_t i = 0; i < maxUnits; ++i) {
        char16_t u;
        std::memcpy(&u, record + slot.offset + i * 2, 2);
        if (u == 0)
            break;
        units += u;
    }
    return QString::fromUtf16(units.data(), qsizetype(units.size()));
}

void putDayCount(uint8_t *record, const TSlot &slot, double dayCount)
{
    // One day count becomes each storage's own form. Date keeps the day number, Time the
    // milliseconds of the day, DateTime milliseconds counted from day number zero, and TimeStamp
    // calendar parts. Other storages are left untouched.
    const DayAndTime parts = splitDayCount(dayCount);
    switch (storageOf(slot.type)) {
    case TStorage::Date:
        L::Put<int32_t>(record, slot, parts.dayNumber);
        break;
    case TStorage::Time:
        L::Put<int32_t>(record, slot, parts.msOfDay);
        break;
    case TStorage::DateTime:
        L::Put<double>(record, slot, double(parts.dayNumber) * double(kMsPerDay) + parts.msOfDay);
        break;
    case TStorage::TimeStamp: {
        // The day number is shifted by kDayNumberOf18991230 to make it relative to 1899-12-30 for
        // QDate.
        const QDate date = QDate(1899, 12, 30).addDays(parts.dayNumber - kDayNumberOf18991230);
        const int ms = parts.msOfDay;
        // The milliseconds of the day split into parts. For example, 45296789 gives hour 12,
        // minute 34, second 56 and fraction 789.
        TimeStampSlot ts{uint16_t(date.year()), uint16_t(date.month()), uint16_t(date.day()),
                         uint16_t(ms / 3600000), uint16_t(ms / 60000 % 60), uint16_t(ms / 1000 % 60),
                         uint32_t(ms % 1000)};
        L::Put<TimeStampSlot>(record, slot, ts);
        break;
    }
    default:
        break;
    }
}

double dayCountOf(const uint8_t *record, const TSlot &slot)
{
    switch (storageOf(slot.type)) {
    case TStorage::Date:
        return joinDayCount(L::Get<int32_t>(record, slot), 0);
    case TStorage::Time:
        return double(L::Get<int32_t>(record, slot)) / double(kMsPerDay);
    case TStorage::DateTime: {
        const double v = L::Get<double>(record, slot);
        // Using floor rather than truncation keeps negative values on the earlier day. For
        // example, v = -1 gives day -1 and kMsPerDay - 1 milliseconds of the day.
        const double day = std::floor(v / double(kMsPerDay));
        return joinDayCount(int32_t(day), int32_t(v - day * double(kMsPerDay)));
    }
    case TStorage::TimeStamp: {
        const auto ts = L::Get<TimeStampSlot>(record, slot);
        const QDate date(ts.year, ts.month, ts.day);
        // The inverse of putDayCount: the QDate distance from 1899-12-30 is shifted back into the
        // day-number origin.
        const int32_t day = int32_t(QDate(1899, 12, 30).daysTo(date)) + kDayNumberOf18991230;
        return joinDayCount(day, int32_t(ts.hour * 3600000 + ts.minute * 60000 + ts.second * 1000 + ts.fraction));
    }
    default:
        return 0;
    }
}

[[noreturn]] void invalidValue(const char *kind, std::string_view text, const std::string &displayName)
{
    // The message names the rejected text and the field, for example "'abc' is not a valid integer
    // value for field 'Qty'".
    throw EDatabaseError(formatMessage(std::string("'%s' is not a valid ") + kind + " value for field '%s'",
                                       {std::string(text), displayName}));
}

// The number an integer, Boolean or real slot holds; the other types are read
// through their text (or, for dates, their day count).
std::optional<double> storedNumber(const uint8_t *record, const TSlot &slot)
{
    switch (storageOf(slot.type)) {
    case TStorage::Integer:
        return double(slotInteger(record, slot));
    case TStorage::Boolean:
        // Any nonzero Boolean reads as 1, so a stored true of -1 gives 1.
        return L::Get<int16_t>(record, slot) ? 1 : 0;
    case TStorage::Real:
        return L::Get<double>(record, slot);
    default:
        return std::nullopt;
    }
}

} // namespace

namespace {

// Whether a value of that storage class goes into a slot of the storage and
// comes back out unchanged; what does not is kept as stored beside the slot.
bool slotHoldsExactly(const TSlot &slot, int storageClass, sqlite3_value *value)
{
    // NULL always counts as held; StoreColumn has already cleared the has-value bit, and the
    // switch there writes zeros.
    if (storageClass == SQLITE_NULL)
        return true;
    const int slotSize = slot.slotSize;
    switch (storageOf(slot.type)) {
    case TStorage::Integer: {
        if (storageClass != SQLITE_INTEGER)
            return false;
        // This is a temporary slot that carries only the width, because fitsSlot looks at slotSize
        // alone.
        const TSlot sized{ftInteger, 0, 0, slotSize, 0};
        return fitsSlot(sized, sqlite3_value_int64(value));
    }
    case TStorage::Real: {
        if (storageClass == SQLITE_FLOAT)
            return true;
        // A double holds every integer up to 2^53 exactly.
        const sqlite3_int64 v = sqlite3_value_int64(value);
        // Beyond ±2^53 the double's spacing exceeds 1, so a larger integer could come back as a
        // different value.
        return storageClass == SQLITE_INTEGER && v <= (sqlite3_int64(1) << 53) && v >= -(sqlite3_int64(1) << 53);
    }
    case TStorage::Boolean: {
        // Only the exact texts "True" and "False" are held in the slot; "true", 1 or any other
        // value is kept beside it.
        if (storageClass != SQLITE_TEXT)
            return false;
        const std::string_view text(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                    size_t(sqlite3_value_bytes(value)));
        return text == "True" || text == "False";
    }
    case TStorage::Date:
    case TStorage::Time:
    case TStorage::DateTime:
    case TStorage::TimeStamp:
        // A date or time text, as opposed to a number, is kept as stored.
        return storageClass == SQLITE_FLOAT || storageClass == SQLITE_INTEGER;
    case TStorage::Blob:
        // A memo goes back as text, a blob as a blob.
        return storageClass == (traitsOf(slot.type).bindAs == TBindAs::MemoText ? SQLITE_TEXT : SQLITE_BLOB);
    default:
        // The length check for texts happens in StoreColumn, which keeps a too-long text beside
        // the slot.
        return true; // texts and wide texts take any value's bytes
    }
}

void keepAsStored(TRecord &target, const TSlot &slot, int storageClass, sqlite3_value *value)
{
    // The has-value bit is set while the slot bytes stay untouched, so every reader must consult
    // storedBeside before trusting the slot.
    L::SetHasValue(target.data(), slot, true);
    switch (storageClass) {
    case SQLITE_INTEGER:
        // Numbers are kept as text. Integers use decimal text and reals use exactRealText, so
        // storedValue can parse both back to the same value.
        target.AddSideValue(slot, std::to_string(sqlite3_value_int64(value)), TStoredAs::Integer);
        return;
    case SQLITE_FLOAT:
        target.AddSideValue(slot, exactRealText(sqlite3_value_double(value)), TStoredAs::Real);
        return;
    default: {
        const bool blob = storageClass == SQLITE_BLOB;
        const void *bytes = blob ? sqlite3_value_blob(value) : sqlite3_value_text(value);
        const int n = sqlite3_value_bytes(value);
        // A NULL pointer or zero length gives an empty side value.
        target.AddSideValue(slot, bytes && n > 0 ? std::string(static_cast<const char *>(bytes), size_t(n)) : std::string(),
                            blob ? TStoredAs::Blob : TStoredAs::Text);
    }
    }
}

} // namespace

void StoreColumn(sqlite3_stmt *statement, int column, const TSlot &slot, TRecord &target)
{
    uint8_t *record = target.data();
    // One engine call per column: the value is then read without further locking.
    sqlite3_value *value = sqlite3_column_value(statement, column);
    const int storage = sqlite3_value_type(value);
    // The bit is set before the branch, so a value kept beside the slot also counts as present.
    L::SetHasValue(record, slot, storage != SQLITE_NULL);
    if (!slotHoldsExactly(slot, storage, value)) {
        keepAsStored(target, slot, storage, value);
        return;
    }
    auto columnText = [&] {
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(value));
        return p ? std::string_view(p, size_t(sqlite3_value_bytes(value))) : std::string_view();
    };
    switch (storageOf(slot.type)) {
    case TStorage::Text: {
        // The slot holds what fits its declared size; a longer text is kept
        // whole beside it, and that is what is shown and written back.
        const std::string_view text = columnText();
        putText(record, slot, text.data(), text.size());
        // For example, Size 4 and "hello" leave "hell" in the slot and "hello" beside it. The flag
        // is set after putText, which cleared it.
        if (slot.size >= 0 && text.size() > size_t(slot.size)) {
            target.AddSideValue(slot, std::string(text));
            L::SetReadLonger(target.data(), slot, true);
        }
        break;
    }
    case TStorage::Integer:
        // A NULL value still writes 0, so the slot never keeps bytes from an earlier row.
        putInteger(record, slot, storage == SQLITE_NULL ? 0 : sqlite3_value_int64(value));
        break;
    case TStorage::Boolean:
        // True is stored as -1 and false as 0; PutSlotBoolean and AssignSlotText write the same
        // values.
        L::Put<int16_t>(record, slot, storage != SQLITE_NULL && columnText() == "True" ? int16_t(-1) : int16_t(0));
        break;
    case TStorage::Real:
        L::Put<double>(record, slot, storage == SQLITE_NULL ? 0.0 : sqlite3_value_double(value));
        break;
    case TStorage::Date:
    case TStorage::Time:
    case TStorage::DateTime:
    case TStorage::TimeStamp:
        putDayCount(record, slot, storage == SQLITE_NULL ? 0.0 : sqlite3_value_double(value));
        break;
    case TStorage::Blob: {
        // Blob bytes live only in the side value. An empty or NULL blob still gets an empty one.
        const void *bytes = sqlite3_value_blob(value);
        const int n = sqlite3_value_bytes(value);
        std::string blob;
        if (bytes && n > 0)
            blob.assign(static_cast<const char *>(bytes), size_t(n));
        target.AddSideValue(slot, std::move(blob));
        break;
    }
    case TStorage::WideText: {
        const auto *p = static_cast<const char16_t *>(sqlite3_value_text16(value));
        // A wide text longer than Size/2 units is cut by putWide, and nothing is kept beside it.
        const size_t units = p ? size_t(sqlite3_value_bytes16(value)) / 2 : 0;
        putWide(record, slot, p ? p : u"", units);
        break;
    }
    case TStorage::None:
        break;
    }
}

void InitNewRecord(TRecord &record, const TRecordLayout &layout)
{
    // After the reset, each date or time field gets the current moment and each blob field gets
    // empty bytes, which is what blobOf expects of a writable record.
    record.Reset(layout);
    // The clock is read only for a table with date or time columns: reading
    // it asks the system for its time zone, once per new row of an import.
    std::optional<double> now;
    for (int i = 0; i < layout.Count(); ++i) {
        const TSlot &s = layout.slot(i);
        if (isDateTimeType(s.type)) {
            if (!now)
                now = nowAsDayCount();
            putDayCount(record.data(), s, *now);
        }
        else if (isBlobType(s.type))
            record.AddSideValue(s, std::string());
    }
}

namespace {

// The side value of a field that holds something other than its slot: its
// value as stored, or a text longer than the slot.
const TSideValue *storedBeside(TRecordView record, const TSlot &slot)
{
    // A blob's side value is the blob itself, not a replacement, so it never counts here. For a
    // text, the side value counts only while the read-longer flag is set.
    if (!record.side || record.side->empty() || isBlobType(slot.type))
        return nullptr;
    if (storageOf(slot.type) == TStorage::Text && !L::ReadLonger(record.bytes, slot))
        return nullptr;
    return FindSide(record.side, slot.index);
}

// Assigning a value replaces whatever the field held beside its slot.
void forgetStoredBeside(TRecord &record, const TSlot &slot)
{
    // The read-longer flag is cleared along with the side value, so storedBeside no longer finds
    // the field's text beside its slot.
    record.DropSideValue(slot);
    if (storageOf(slot.type) == TStorage::Text)
        L::SetReadLonger(record.data(), slot, false);
}

} // namespace

// The result is GBK text. In utf8Mode a UTF-8 text is converted to GBK; numbers, booleans, dates
// and blob bytes come back as formatted or stored.
std::string SlotText(TRecordView view, const TSlot &slot, bool utf8Mode)
{
    const uint8_t *record = view.bytes;
    if (slotIsNull(record, slot))
        return {};
    if (const TSideValue *beside = storedBeside(view, slot)) {
        // Only texts are converted. Integer, real and blob bytes kept as stored are returned
        // unchanged.
        const bool text = beside->storedAs == TStoredAs::FieldValue || beside->storedAs == TStoredAs::Text;
        return utf8Mode && text ? text::utf8ToGbk(beside->bytes) : beside->bytes;
    }
    switch (storageOf(slot.type)) {
    case TStorage::Text: {
        const std::string_view bytes = slotBytes(record, slot);
        return utf8Mode ? text::utf8ToGbk(bytes) : std::string(bytes);
    }
    case TStorage::Integer:
        return std::to_string(slotInteger(record, slot));
    case TStorage::Boolean:
        return L::Get<int16_t>(record, slot) ? "True" : "False";
    case TStorage::Real:
        return floatToText(L::Get<double>(record, slot));
    case TStorage::Date:
        return dayCountToDateText(dayCountOf(record, slot));
    case TStorage::Time:
        return dayCountToTimeText(dayCountOf(record, slot));
    case TStorage::DateTime:
    case TStorage::TimeStamp:
        return dayCountToDateTimeText(dayCountOf(record, slot));
    case TStorage::Blob: {
        const std::string *blob = L::Blob(record, slot);
        return blob ? *blob : std::string();
    }
    case TStorage::WideText:
        return text::toGbk(wideText(record, slot));
    case TStorage::None:
        break;
    }
    return {};
}

void PutSlotString(TRecord &target, const TSlot &slot, std::string_view gbk, bool utf8Mode)
{
    uint8_t *record = target.data();
    forgetStoredBeside(target, slot);
    L::SetHasValue(record, slot, true);
    // The input is GBK. In utf8Mode it is stored as UTF-8, so Size then counts UTF-8 bytes.
    const std::string utf8 = utf8Mode ? text::gbkToUtf8(gbk) : std::string();
    const std::string_view text = utf8Mode ? std::string_view(utf8) : gbk;
    // The slot holds what fits without splitting a character; a longer text
    // is kept whole beside it: the declared size is a hint of the old
    // format, not a rule of the engine, and what is assigned is what is stored.
    putText(record, slot, text.data(), wholeCharacterLength(text, size_t(std::max(slot.size, 0)), utf8Mode));
    // For example, with Size 3 in utf8Mode and "a€" (4 UTF-8 bytes), the slot gets "a" and all 4
    // bytes are kept beside it with the flag set.
    if (text.size() > size_t(std::max(slot.size, 0))) {
        target.AddSideValue(slot, std::string(text));
        L::SetReadLonger(record, slot, true);
    }
}

void AssignSlotText(TRecord &target, const TSlot &slot, std::string_view text, bool utf8Mode,
                    const std::string &displayName)
{
    uint8_t *record = target.data();
    const TStorage storage = storageOf(slot.type);
    // Text, blob and wide-text fields take an empty text as a value; every other type reads it as
    // NULL below.
    switch (storage) {
    case TStorage::Text:
        PutSlotString(target, slot, text, utf8Mode);
        return;
    case TStorage::Blob: {
        forgetStoredBeside(target, slot);
        blobOf(record, slot).assign(text.data(), text.size());
        L::SetHasValue(record, slot, true);
        return;
    }
    case TStorage::WideText: {
        const std::u16string units = text::fromGbk(text).toStdU16String();
        putWide(record, slot, units.data(), units.size());
        L::SetHasValue(record, slot, true);
        return;
    }
    default:
        break;
    }
    // Clearing both the side value and the bit makes the field NULL.
    if (text.empty()) {
        forgetStoredBeside(target, slot);
        L::SetHasValue(record, slot, false);
        return;
    }
    switch (storage) {
    case TStorage::Integer: {
        int64_t v = 0;
        if (!tryTextToInt64(text, v))
            invalidValue("integer", text, displayName);
        // PutSlotInteger handles narrow slots and side values itself, so this returns without the
        // common tail.
        PutSlotInteger(target, slot, v, utf8Mode, displayName);
        return;
    }
    case TStorage::Real: {
        double v = 0;
        if (!tryTextToFloat(text, v))
            invalidValue("floating point", text, displayName);
        L::Put<double>(record, slot, v);
        break;
    }
    case TStorage::Boolean: {
        // The text may be any beginning of the word: "t", "FA".
        auto isPrefixOf = [&](std::string_view word) { return startsWithIgnoringCase(word, text); };
        bool v;
        // Empty text never reaches this point. No text can be a prefix of both words, since their
        // first letters differ.
        if (isPrefixOf("False"))
            v = false;
        else if (isPrefixOf("True"))
            v = true;
        else
            invalidValue("boolean", text, displayName);
        L::Put<int16_t>(record, slot, v ? int16_t(-1) : int16_t(0));
        break;
    }
    case TStorage::Date:
    case TStorage::Time:
    case TStorage::DateTime:
    case TStorage::TimeStamp: {
        double dayCount = 0;
        // The parser is chosen by storage; both DateTime and TimeStamp read a date and a time.
        const bool ok = storage == TStorage::Date   ? tryDateTextToDayCount(text, dayCount)
                        : storage == TStorage::Time ? tryTimeTextToDayCount(text, dayCount)
                                                    : tryDateTimeTextToDayCount(text, dayCount);
        if (!ok)
            invalidValue(storage == TStorage::Date   ? "date"
                         : storage == TStorage::Time ? "time"
                                                     : "date and time",
                         text, displayName);
        putDayCount(record, slot, dayCount);
        break;
    }
    default:
        return;
    }
    // Parsing failures throw before any write, so an invalid text leaves the field, including its
    // side value, unchanged.
    forgetStoredBeside(target, slot);
    L::SetHasValue(record, slot, true);
}

std::optional<int64_t> IntegerInSlot(TRecordView view, const TSlot &slot)
{
    // The result is nullopt for a non-integer type, for NULL, or for a value kept beside the slot,
    // such as a real read from an integer column.
    if (storageOf(slot.type) != TStorage::Integer || slotIsNull(view.bytes, slot) || storedBeside(view, slot))
        return std::nullopt;
    return slotInteger(view.bytes, slot);
}

void CopySlotValue(const uint8_t *from, const TSlot &fromSlot, uint8_t *to, const TSlot &toSlot)
{
    // This copies the same field between two layouts. When the widths differ, the field must be an
    // integer field whose slot was narrowed.
    assert(fromSlot.type == toSlot.type && fromSlot.index == toSlot.index);
    if (fromSlot.slotSize == toSlot.slotSize) {
        std::memcpy(to + toSlot.offset, from + fromSlot.offset, size_t(fromSlot.slotSize));
        return;
    }
    // A slot whose value is NULL or kept beside it holds nothing that counts.
    const int64_t value = slotInteger(from, fromSlot);
    // A value that does not fit becomes 0; for example, 300 copied into a 1-byte slot gives 0.
    putInteger(to, toSlot, fitsSlot(toSlot, value) ? value : 0);
}

int64_t SlotInteger(TRecordView view, const TSlot &slot, bool utf8Mode)
{
    const uint8_t *record = view.bytes;
    if (slotIsNull(record, slot))
        return 0;
    if (storageOf(slot.type) == TStorage::Integer && !storedBeside(view, slot))
        return slotInteger(record, slot);
    if (const std::optional<double> number = storedNumber(record, slot); number && !storedBeside(view, slot))
        return std::llround(*number);
    const std::string text = SlotText(view, slot, utf8Mode);
    int64_t v = 0;
    if (!tryTextToInt64(text, v))
        throw EConvertError(formatMessage("'%s' is not a valid integer value", {text}));
    return v;
}

double SlotFloat(TRecordView view, const TSlot &slot, bool utf8Mode)
{
    const uint8_t *record = view.bytes;
    if (slotIsNull(record, slot))
        return 0;
    const bool beside = storedBeside(view, slot) != nullptr;
    if (const std::optional<double> number = storedNumber(record, slot); number && !beside)
        return *number;
    // A date or time field reads as its day count.
    if (isDateTimeType(slot.type) && !beside)
        return dayCountOf(record, slot);
    const std::string text = SlotText(view, slot, utf8Mode);
    double v = 0;
    if (!tryTextToFloat(text, v))
        throw EConvertError(formatMessage("'%s' is not a valid floating point value", {text}));
    return v;
}

bool SlotBoolean(TRecordView view, const TSlot &slot, bool utf8Mode)
{
    const uint8_t *record = view.bytes;
    if (slotIsNull(record, slot))
        return false;
    if (!storedBeside(view, slot)) {
        switch (storageOf(slot.type)) {
        case TStorage::Boolean:
            return L::Get<int16_t>(record, slot) != 0;
        case TStorage::Integer:
            return slotInteger(record, slot) != 0;
        default:
            break;
        }
    }
    // Other fields and side values go through their text; textToBool decides what that text means.
    return textToBool(SlotText(view, slot, utf8Mode));
}

double SlotDayCount(TRecordView view, const TSlot &slot, bool utf8Mode)
{
    // A day count is read like any float, so a real field's value is taken as a day count.
    return SlotFloat(view, slot, utf8Mode);
}

void PutSlotInteger(TRecord &target, const TSlot &slot, int64_t value, bool utf8Mode, const std::string &displayName)
{
    switch (storageOf(slot.type)) {
    case TStorage::Integer:
        forgetStoredBeside(target, slot);
        // A value too wide for a narrowed slot is kept beside it, tagged Integer; for example,
        // 1000 into a 1-byte slot. The has-value bit is set either way.
        if (fitsSlot(slot, value))
            putInteger(target.data(), slot, value);
        else
            target.AddSideValue(slot, std::to_string(value), TStoredAs::Integer);
        L::SetHasValue(target.data(), slot, true);
        return;
    case TStorage::Boolean:
        PutSlotBoolean(target, slot, value != 0, utf8Mode, displayName);
        return;
    default:
        // Real and date fields take the value as a number; the rest take its decimal text.
        if (isRealType(slot.type) || isDateTimeType(slot.type))
            PutSlotFloat(target, slot, double(value), utf8Mode, displayName);
        else
            AssignSlotText(target, slot, std::to_string(value), utf8Mode, displayName);
    }
}

void PutSlotFloat(TRecord &target, const TSlot &slot, double value, bool utf8Mode, const std::string &displayName)
{
    uint8_t *record = target.data();
    switch (storageOf(slot.type)) {
    case TStorage::Real:
        L::Put<double>(record, slot, value);
        break;
    case TStorage::Integer:
        // 2^63: the first double past the engine's integers.
        if (!(std::fabs(value) < 9223372036854775808.0))
            invalidValue("integer", floatToText(value), displayName);
        // The value is rounded, then checked against the slot's width by PutSlotInteger.
        PutSlotInteger(target, slot, std::llround(value), utf8Mode, displayName);
        return;
    case TStorage::Date:
    case TStorage::Time:
    case TStorage::DateTime:
    case TStorage::TimeStamp:
        putDayCount(record, slot, value);
        break;
    default:
        AssignSlotText(target, slot, floatToText(value), utf8Mode, displayName);
        return;
    }
    // Only real and date storages reach this tail; the other cases return after delegating.
    forgetStoredBeside(target, slot);
    L::SetHasValue(record, slot, true);
}

void PutSlotBoolean(TRecord &target, const TSlot &slot, bool value, bool utf8Mode, const std::string &displayName)
{
    switch (storageOf(slot.type)) {
    case TStorage::Boolean:
        forgetStoredBeside(target, slot);
        L::Put<int16_t>(target.data(), slot, value ? int16_t(-1) : int16_t(0));
        L::SetHasValue(target.data(), slot, true);
        return;
    case TStorage::Integer:
        // An integer field stores true as 1, not as the Boolean slot's -1.
        PutSlotInteger(target, slot, value ? 1 : 0, utf8Mode, displayName);
        return;
    default:
        AssignSlotText(target, slot, value ? "True" : "False", utf8Mode, displayName);
    }
}

void PutSlotDayCount(TRecord &target, const TSlot &slot, double dayCount, bool utf8Mode, const std::string &displayName)
{
    // Other fields get the day count as date-and-time text through AssignSlotText.
    if (isDateTimeType(slot.type) || isRealType(slot.type)) {
        PutSlotFloat(target, slot, dayCount, utf8Mode, displayName);
        return;
    }
    AssignSlotText(target, slot, dayCountToDateTimeText(dayCount), utf8Mode, displayName);
}

void ClearSlot(TRecord &target, const TSlot &slot)
{
    // The slot bytes are left as they are. The cleared bit alone makes the field NULL for a
    // nullable type.
    forgetStoredBeside(target, slot);
    L::SetHasValue(target.data(), slot, false);
}

namespace {

TParameterValue storedValue(const TSideValue &beside)
{
    // The side value's bytes are parsed back into their original storage class. keepAsStored wrote
    // them with to_string and exactRealText, so parsing is expected to succeed.
    switch (beside.storedAs) {
    case TStoredAs::Integer: {
        int64_t v = 0;
        const bool parsed = tryTextToInt64(beside.bytes, v);
        assert(parsed);
        (void)parsed;
        return v;
    }
    case TStoredAs::Real: {
        double v = 0;
        const auto [end, ec] = std::from_chars(beside.bytes.data(), beside.bytes.data() + beside.bytes.size(), v);
        assert(ec == std::errc());
        (void)end;
        (void)ec;
        return v;
    }
    case TStoredAs::Blob:
        return TBlobValue{beside.bytes};
    case TStoredAs::Text:
        return TTextValue{beside.bytes};
    case TStoredAs::FieldValue:
        break;
    }
    // A long text of the field's own: the empty text is NULL.
    if (beside.bytes.empty())
        return std::monostate();
    return TTextValue{beside.bytes};
}

} // namespace

TParameterValue SlotParameterValue(TRecordView view, const TSlot &slot)
{
    const uint8_t *record = view.bytes;
    if (slotIsNull(record, slot))
        return std::monostate();
    // What the file held goes back as it was read, its storage class and its
    // bytes (a text read longer than its slot, a real in an integer column, a
    // blob in a memo column), until the field is assigned.
    if (const TSideValue *beside = storedBeside(view, slot))
        return storedValue(*beside);
    if (isBlobType(slot.type)) {
        // A blob field's side value normally holds its own bytes, tagged FieldValue. Any other tag
        // came from keepAsStored, such as a text in a blob column, and goes back as stored.
        if (const TSideValue *beside = FindSide(view.side, slot.index); beside && beside->storedAs != TStoredAs::FieldValue)
            return storedValue(*beside);
    }
    switch (traitsOf(slot.type).bindAs) {
    case TBindAs::Integer:
        return slotInteger(record, slot);
    case TBindAs::Real:
        return L::Get<double>(record, slot);
    case TBindAs::Text: {
        const std::string_view bytes = slotBytes(record, slot);
        // An empty text binds as NULL.
        if (bytes.empty())
            return std::monostate();
        return TTextValue{bytes};
    }
    case TBindAs::BooleanText:
        // Booleans are bound as the texts "True" and "False", which slotHoldsExactly accepts back
        // into the slot.
        return TTextValue{L::Get<int16_t>(record, slot) ? "True" : "False"};
    case TBindAs::WideText: {
        std::u16string units = wideText(record, slot).toStdU16String();
        units.resize(std::min(units.size(), size_t(std::max(slot.size, 0)) / 2));
        return units;
    }
    case TBindAs::DayCount:
        return dayCountOf(record, slot);
    case TBindAs::MemoText: {
        const std::string *memo = L::Blob(record, slot);
        // An empty memo binds as NULL.
        if (!memo || memo->empty())
            return std::monostate();
        return TTextValue{*memo};
    }
    case TBindAs::Blob: {
        const std::string *blob = L::Blob(record, slot);
        // An empty or absent blob binds as a zero-length blob, not as NULL.
        return TBlobValue{blob ? std::string_view(*blob) : std::string_view("", 0)};
    }
    case TBindAs::Nothing:
        break;
    }
    return std::monostate();
}

} // namespace torvik::dataset
