// The undo history's log: every value comes back with its storage class and
// bytes, every change with its kind, table and rowids, walked forwards and
// backwards over many chunks, and a mark takes back exactly what followed it.

#include "dataset/HistoryLog.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace torvik::dataset;

namespace {

// Pairs the value to round-trip with a name that becomes the test's name.
struct ValueCase {
    const char *name;
    TImageValue value;
};

// These helpers fill TImageValue in member order: storage class, integer part, real part, bytes.
TImageValue integer(int64_t v)
{
    return {TStorageClass::Integer, v, 0, {}};
}
TImageValue real(double v)
{
    return {TStorageClass::Real, 0, v, {}};
}
TImageValue text(std::string_view v)
{
    return {TStorageClass::Text, 0, 0, v};
}
TImageValue blob(std::string_view v)
{
    return {TStorageClass::Blob, 0, 0, v};
}

// All 256 byte values in order, built once at start-up, to show that blob bytes pass unchanged.
const std::string kEveryByte = [] {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes;
}();
// 70000 bytes, more than a two-byte length can count.
const std::string kLongText(70000, 'x');
// The explicit length keeps the NUL inside the string.
const std::string kWithNul("a\0b", 3);

// Covers null, the integer extremes and 128, the signed zeros, a denormal and an infinity. It also
// sets empty text against empty blob, and includes long or binary contents.
const ValueCase kValues[] = {
    {"Null", {}},
    {"Zero", integer(0)},
    {"MinusOne", integer(-1)},
    {"Largest", integer(std::numeric_limits<int64_t>::max())},
    {"Smallest", integer(std::numeric_limits<int64_t>::min())},
    {"PastSevenBits", integer(128)},
    {"RealZero", real(0.0)},
    {"NegativeZero", real(-0.0)},
    {"Huge", real(1e308)},
    {"Tiny", real(std::numeric_limits<double>::denorm_min())},
    {"Infinite", real(-std::numeric_limits<double>::infinity())},
    {"IntegralReal", real(2.0)},
    {"EmptyText", text("")},
    {"EmptyBlob", blob("")},
    {"GbkText", text("\xCD\xC0\xC1\xFA")},
    {"TextWithNul", text(kWithNul)},
    {"LongText", text(kLongText)},
    {"EveryByteBlob", blob(kEveryByte)},
};

bool identical(const TImageValue &a, const TImageValue &b)
{
    // Requires the same storage class, and passes false so that an integral real never stands in
    // for an integer.
    return a.storage == b.storage && sameValue(a, b, false);
}

// Wraps encodeChange, which appends to an out-parameter.
std::string encoded(const TLoggedChange &change)
{
    std::string out;
    encodeChange(out, change);
    return out;
}

} // namespace

class HistoryLogValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(HistoryLogValue, ComesBackAsItWasInAFieldChangeAndInARowImage)
{
    const TImageValue value = GetParam().value;
    // Each value is paired with every value in the table, itself included, both as before and as
    // after.
    for (const ValueCase &other : kValues) {
        std::string fields;
        // Columns 3 and 40000: the first fits in a byte and the second does not.
        appendFieldChange(fields, 3, value, other.value);
        appendFieldChange(fields, 40000, other.value, value);
        TFieldChangeReader reader(fields);
        const TFieldChange first = reader.next();
        EXPECT_EQ(first.column, 3);
        EXPECT_TRUE(identical(first.before, value));
        EXPECT_TRUE(identical(first.after, other.value)) << other.name;
        const TFieldChange second = reader.next();
        EXPECT_EQ(second.column, 40000);
        EXPECT_TRUE(identical(second.before, other.value)) << other.name;
        EXPECT_TRUE(identical(second.after, value));
        // After two changes the reader must stand at the end, so no stray bytes were written.
        EXPECT_TRUE(reader.atEnd());
    }
    std::string image;
    // The value is written on both sides of a fixed integer 5, so a misread length would shift the
    // middle value.
    appendImageValue(image, value);
    appendImageValue(image, integer(5));
    appendImageValue(image, value);
    // The count comes from walking the image, so it also checks each value's length.
    EXPECT_EQ(imageColumnCount(image), 3);
    TRowImageReader reader(image);
    EXPECT_TRUE(identical(reader.next(), value));
    EXPECT_TRUE(identical(reader.next(), integer(5)));
    EXPECT_TRUE(identical(reader.next(), value));
}

// Uses each case's name as the test name.
INSTANTIATE_TEST_SUITE_P(Values, HistoryLogValue, ::testing::ValuesIn(kValues),
                         [](const ::testing::TestParamInfo<ValueCase> &info) { return std::string(info.param.name); });

TEST(HistoryLogValues, SameValueTellsStorageClassesApartExceptIntegralRealsOfARealColumn)
{
    EXPECT_FALSE(sameValue(integer(1), real(1.0), false));
    // With true, an integer and a real of the same whole number match in either order.
    EXPECT_TRUE(sameValue(integer(1), real(1.0), true));
    EXPECT_TRUE(sameValue(real(1.0), integer(1), true));
    EXPECT_FALSE(sameValue(integer(1), real(1.5), true));
    EXPECT_FALSE(sameValue(text("1"), integer(1), true));
    // Empty text, empty blob and null are three different values.
    EXPECT_FALSE(sameValue(text(""), blob(""), false));
    EXPECT_FALSE(sameValue(text(""), TImageValue{}, false));
    // Signed zeros are compared by their bytes; with == they would compare equal.
    EXPECT_FALSE(sameValue(real(0.0), real(-0.0), false)) << "the bytes differ";
    // Past 2^53 a real cannot hold the integer: not the same.
    EXPECT_FALSE(sameValue(integer((int64_t(1) << 53) + 1), real(double(int64_t(1) << 53)), true));
}

// The kind, the table, and the rowid before and after the change.
struct ChangeCase {
    const char *name;
    TChangeKind kind;
    uint32_t table;
    int64_t rowid;
    int64_t newRowid;
};

class HistoryLogChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(HistoryLogChange, HeadAndValuesComeBack)
{
    const ChangeCase &c = GetParam();
    std::string values;
    appendFieldChange(values, 1, integer(1), text("b"));
    // The values are the encoded field change from above and must come back byte for byte.
    const TLoggedChange change{c.kind, c.table, c.rowid, c.newRowid, values};
    const std::string bytes = encoded(change);
    const TLoggedChange back = decodeChange(bytes);
    EXPECT_EQ(back.kind, c.kind);
    EXPECT_EQ(back.table, c.table);
    EXPECT_EQ(back.rowid, c.rowid);
    EXPECT_EQ(back.newRowid, c.newRowid);
    EXPECT_EQ(back.values, values);
}

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// The cases reach both ends of the rowid range and a large table number; UpdateMovedAcrossTheRange
// goes from the smallest rowid to the largest.
INSTANTIATE_TEST_SUITE_P(
    Changes, HistoryLogChange,
    ::testing::Values(ChangeCase{"Insert", TChangeKind::Insert, 0, 1, 1},
                      ChangeCase{"DeleteOfTheLargestRowid", TChangeKind::Delete, 1, kMax, kMax},
                      ChangeCase{"UpdateInPlace", TChangeKind::Update, 7, -5, -5},
                      ChangeCase{"UpdateMovedAcrossTheRange", TChangeKind::Update, 2, kMin, kMax},
                      ChangeCase{"ManyTables", TChangeKind::Update, 0x1FFFFFFF, 0, 1}),
    [](const ::testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

TEST(HistoryLog, WalksEveryChangeForwardsAndBackwardsOverManyChunks)
{
    // Sizes from a byte to past the largest chunk, so changes fill chunks
    // unevenly and one needs a chunk of its own.
    std::vector<std::string> changes;
    for (int i = 0; i < 6000; ++i) {
        // Change 3000 is 3 MiB and the others run from 1 to 700 bytes; for example, i = 1 gives 1
        // + 7919 % 700 = 220.
        const size_t size = i == 3000 ? (size_t(3) << 20) : size_t(1 + (i * 7919) % 700);
        changes.emplace_back(size, char('a' + i % 26));
        // The first byte carries the low bits of i, so neighbouring changes with the same size and
        // letter still differ.
        changes.back()[0] = char(i);
    }
    THistoryLog log;
    for (const std::string &change : changes)
        log.append(change);
    ASSERT_EQ(log.count(), changes.size());

    size_t k = 0;
    // false walks oldest first; true, below, walks newest first, counting k back down to 0.
    log.forEach(false, [&](std::string_view change) {
        ASSERT_LT(k, changes.size());
        EXPECT_EQ(change, changes[k]) << k;
        ++k;
    });
    EXPECT_EQ(k, changes.size());
    log.forEach(true, [&](std::string_view change) {
        ASSERT_GT(k, 0u);
        --k;
        EXPECT_EQ(change, changes[k]) << k;
    });
    EXPECT_EQ(k, 0u);

    size_t total = 0;
    for (const std::string &change : changes)
        total += change.size();
    EXPECT_GE(log.bytes(), total);
    // The log may take more room than its changes, but by less than 2 MiB.
    EXPECT_LE(log.bytes(), total + (size_t(2) << 20)) << "a chunk's spare room at most";
}

TEST(HistoryLog, TruncateToAMarkTakesBackWhatFollowedIt)
{
    THistoryLog log;
    log.append("first");
    // The mark records the log's end after first; truncating to it drops everything appended
    // later, including the change that opened a new chunk.
    const THistoryLog::Mark afterFirst = log.mark();
    log.append("second");
    log.append(std::string(5000, 'x')); // a new chunk
    log.truncate(afterFirst);
    log.append("third");
    std::vector<std::string> seen;
    log.forEach(false, [&](std::string_view change) { seen.emplace_back(change); });
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "third"}));
    // A default Mark is the start of the log, so truncating to it removes every change.
    log.truncate(THistoryLog::Mark{});
    EXPECT_TRUE(log.empty());
    log.forEach(true, [](std::string_view) { ADD_FAILURE() << "no change is left"; });
}
