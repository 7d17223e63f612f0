/*
 * Tests how single engine values are stored into record slots and read back through fields, how
 * text assigned to a field is parsed or refused, how a new record starts, and how a record layout
 * packs its slots. Fetched runs a one-column select on an in-memory SQLite database, resets a
 * one-field standalone record and stores the column with StoreColumn, as a row fetch does. Each
 * test then reads the field through AsString, AsInteger, AsFloat, AsBoolean or AsDateTime, or
 * assigns text to it.
 */
#include "DatasetTestSupport.h"
#include "dataset/Errors.h"
#include "dataset/Field.h"
#include "dataset/RecordValues.h"
#include "dataset/TextConvert.h"

#include <QDateTime>

#include <limits>
#include <optional>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace torvik::dataset;
using torvik::test::thrownMessage;

namespace {

// One engine value stored into a one-field record, as a fetch does.
class Fetched {
public:
    // If StoreColumn throws, the statement and database are released before the exception is
    // rethrown, so a failing case leaves no open handle.
    Fetched(TFieldType type, int size, const std::string &valueSql)
    {
        TFieldDefs defs;
        defs.Add({"Value", type, size, 0});
        record_ = std::make_unique<TStandaloneRecord>(defs);
        sqlite3 *db = nullptr;
        sqlite3_open(":memory:", &db);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, ("select " + valueSql).c_str(), -1, &stmt, nullptr);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        const TSlot &slot = record_->Layout().slot(0);
        record_->Record().Reset(record_->Layout()); // as the fetch starts each row
        try {
            StoreColumn(stmt, 0, slot, record_->Record());
        } catch (...) {
            sqlite3_finalize(stmt);
            sqlite3_close(db);
            throw;
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    TField &field() { return *record_->Fields()[0]; }

private:
    std::unique_ptr<TStandaloneRecord> record_;
};

} // namespace

TEST(ColumnIntoSlot, TextLongerThanItsDeclaredSizeIsShownWhole)
{
    // A declared size of 14 does not cut a 20-character text. Raw bytes cast to text come back
    // byte for byte.
    Fetched f(ftString, 14, "'12345678901234567890'");
    EXPECT_EQ(f.field().AsString(), "12345678901234567890");
    Fetched gbk(ftString, 14, "cast(x'CDC0C1FA' as text)");
    EXPECT_EQ(gbk.field().AsString(), "\xCD\xC0\xC1\xFA");
}

// An integer column shows what the file holds, whatever its storage class:
// a number past 32 bits, a real, a text.
TEST(ColumnIntoSlot, IntegersShowWhatTheFileHolds)
{
    // Any storage class is kept as shown. AsInteger accepts numbers and integer texts, including "
    // 12" with its leading space and "$1F" as hex 31, and refuses reals, blobs and other texts.
    const struct {
        const char *sql;
        const char *shown;
        std::optional<int64_t> integer; // none: AsInteger refuses
    } cases[] = {
        {"42", "42", 42},
        {"-7", "-7", -7},
        {"2147483647", "2147483647", 2147483647},
        {"5000000000", "5000000000", 5000000000},
        {"-9223372036854775808", "-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"3.7", "3.7", std::nullopt},
        {"0.1", "0.1", std::nullopt},
        {"'abc'", "abc", std::nullopt},
        {"''", "", std::nullopt},
        {"' 12'", " 12", 12},
        {"'$1F'", "$1F", 31},
        {"x'0102'", "\x01\x02", std::nullopt},
    };
    for (const auto &c : cases) {
        Fetched f(ftInteger, 0, c.sql);
        EXPECT_EQ(f.field().AsString(), c.shown) << c.sql;
        EXPECT_FALSE(f.field().IsNull()) << c.sql;
        if (c.integer)
            EXPECT_EQ(f.field().AsInteger(), *c.integer) << c.sql;
        else
            EXPECT_THROW(f.field().AsInteger(), EConvertError) << c.sql;
    }
}

TEST(ColumnIntoSlot, NullReadsAsNullThoughTheSlotHoldsTheEmptyValue)
{
    // For every type, NULL reads as null with empty text.
    const TFieldType types[] = {ftString, ftInteger, ftFloat, ftBoolean, ftDate, ftDateTime, ftBlob};
    for (TFieldType t : types) {
        Fetched f(t, 10, "NULL");
        EXPECT_TRUE(f.field().IsNull()) << t;
        EXPECT_EQ(f.field().AsString(), "") << t;
    }
}

TEST(ColumnIntoSlot, RealsAndBooleans)
{
    // A text in a real or Boolean column is shown as stored and read
    // through its text.
    Fetched realText(ftFloat, 0, "'1.5e3'");
    EXPECT_EQ(realText.field().AsString(), "1.5e3");
    EXPECT_DOUBLE_EQ(realText.field().AsFloat(), 1500.0);
    EXPECT_EQ(Fetched(ftFloat, 0, "'x'").field().AsString(), "x");
    EXPECT_THROW(Fetched(ftFloat, 0, "'x'").field().AsFloat(), EConvertError);
    EXPECT_DOUBLE_EQ(Fetched(ftFloat, 0, "0.1").field().AsFloat(), 0.1);
    // 9007199254740993 is 2^53+1, which a double cannot hold exactly, so the exact digits show
    // that the stored value is read as it is in the file.
    EXPECT_EQ(Fetched(ftFloat, 0, "9007199254740993").field().AsString(), "9007199254740993");
    EXPECT_EQ(Fetched(ftBoolean, 0, "'True'").field().AsString(), "True");
    EXPECT_EQ(Fetched(ftBoolean, 0, "'False'").field().AsString(), "False");
    EXPECT_EQ(Fetched(ftBoolean, 0, "'true'").field().AsString(), "true");
    EXPECT_TRUE(Fetched(ftBoolean, 0, "'true'").field().AsBoolean());
    // A Boolean column treats a nonzero number such as 2 as true and 0 as false. Texts must be
    // valid Boolean words, so "yes" raises.
    EXPECT_EQ(Fetched(ftBoolean, 0, "2").field().AsString(), "2");
    EXPECT_TRUE(Fetched(ftBoolean, 0, "2").field().AsBoolean());
    EXPECT_FALSE(Fetched(ftBoolean, 0, "0").field().AsBoolean());
    Fetched yes(ftBoolean, 0, "'yes'");
    EXPECT_EQ(yes.field().AsString(), "yes");
    EXPECT_EQ(thrownMessage<EConvertError>([&] { yes.field().AsBoolean(); }), "'yes' is not a valid boolean value");
}

TEST(ColumnIntoSlot, DayCountsBecomeDatesAndTimes)
{
    // In the day count, the whole part counts days from the base day 1899-12-30 and .5 is
    // 12*3600*1000 ms. A date field drops the fraction (41592.75 becomes 41592), a time field
    // keeps only the fraction (0.75), and a timestamp keeps both.
    Fetched dt(ftDateTime, 0, "41592.5");
    const double back = dt.field().AsDateTime();
    EXPECT_DOUBLE_EQ(back, 41592.5);
    const DayAndTime parts = splitDayCount(back);
    EXPECT_EQ(QDate(1899, 12, 30).addDays(parts.dayNumber - kDayNumberOf18991230), QDate(2013, 11, 14));
    EXPECT_EQ(parts.msOfDay, 12 * 3600 * 1000);
    EXPECT_DOUBLE_EQ(Fetched(ftDate, 0, "41592.75").field().AsDateTime(), 41592.0);
    EXPECT_DOUBLE_EQ(Fetched(ftTime, 0, "41592.75").field().AsDateTime(), 0.75);
    EXPECT_DOUBLE_EQ(Fetched(ftTimeStamp, 0, "41592.5").field().AsDateTime(), 41592.5);
    EXPECT_EQ(Fetched(ftDateTime, 0, "'garbage'").field().AsString(), "garbage");
    EXPECT_THROW(Fetched(ftDateTime, 0, "'garbage'").field().AsDateTime(), EConvertError);
}

TEST(ColumnIntoSlot, BlobsAndWideTexts)
{
    Fetched blob(ftBlob, 0, "x'000102'");
    EXPECT_EQ(blob.field().AsString(), std::string("\x00\x01\x02", 3));
    // Unlike a plain string, a wide string declared with size 4 shows only "ab" of "abcdef".
    Fetched wide(ftWideString, 4, "'abcdef'");
    EXPECT_EQ(wide.field().AsString(), "ab");
}

namespace {

// One assignment case: the field type, the text assigned, and either the expected read-back text
// or the expected message.
struct AssignCase {
    TFieldType type;
    const char *text;
    const char *readBack; // nullptr: raises with `message`
    const char *message;
};

} // namespace

// Each field has size 5 and display label "Title", and the messages name that label. "-0x10" reads
// as -16. Floats come back as 1E20, 1E-5 and 15 significant digits. The Boolean prefixes "t" and
// "FA" are accepted, and 5000000000 is kept beyond 32 bits.
TEST(TextAssignedToField, ParsesOrRaisesWithTheFieldsDisplayName)
{
    const AssignCase cases[] = {
        {ftInteger, "12", "12", nullptr},
        {ftInteger, "-0x10", "-16", nullptr},
        {ftInteger, "", "", nullptr},
        {ftInteger, "1.5", nullptr, "'1.5' is not a valid integer value for field 'Title'"},
        {ftFloat, "2.5", "2.5", nullptr},
        {ftFloat, "1e20", "1E20", nullptr},
        {ftFloat, "0.00001", "1E-5", nullptr},
        {ftFloat, "123456789012345678", "1.23456789012346E17", nullptr},
        {ftFloat, "abc", nullptr, "'abc' is not a valid floating point value for field 'Title'"},
        {ftBoolean, "t", "True", nullptr},
        {ftBoolean, "FA", "False", nullptr},
        {ftBoolean, "yes", nullptr, "'yes' is not a valid boolean value for field 'Title'"},
        {ftString, "abcdefgh", "abcdefgh", nullptr}, // what is assigned is stored whole
        {ftInteger, "5000000000", "5000000000", nullptr},
    };
    for (const AssignCase &c : cases) {
        TFieldDefs defs;
        defs.Add({"Value", c.type, 5, 0});
        TStandaloneRecord r(defs);
        TField &f = *r.Fields()[0];
        f.setDisplayLabel("Title");
        if (c.readBack) {
            f.setAsString(c.text);
            EXPECT_EQ(f.AsString(), c.readBack) << c.text;
            // Empty text makes a non-string field null, while a string field holding "" is not
            // null.
            EXPECT_EQ(f.IsNull(), std::string(c.text).empty() && c.type != ftString) << c.text;
        } else {
            EXPECT_EQ(thrownMessage<EDatabaseError>([&] { f.setAsString(c.text); }), c.message) << c.text;
        }
    }
}

TEST(TextAssignedToField, DatesReadBackInTheLocaleForms)
{
    TFieldDefs defs;
    defs.Add({"d", ftDate, 0, 0});
    defs.Add({"dt", ftDateTime, 0, 0});
    TStandaloneRecord r(defs);
    TField &date = *r.Fields()[0];
    TField &both = *r.Fields()[1];
    // The date texts depend on the locale, so the test checks only that each text assigned back
    // gives the same day count.
    date.setAsFloat(41592.0);
    const std::string text = date.AsString();
    EXPECT_FALSE(text.empty());
    date.Clear();
    date.setAsString(text);
    EXPECT_DOUBLE_EQ(date.AsDateTime(), 41592.0);
    both.setAsFloat(41592.5);
    const std::string bothText = both.AsString();
    both.setAsString(bothText);
    EXPECT_DOUBLE_EQ(both.AsDateTime(), 41592.5);
    EXPECT_THROW(date.setAsString("not a date"), EDatabaseError);
}

TEST(NewRecord, FieldsStartNullWithEmptyValuesAndDatesNow)
{
    TFieldDefs defs;
    defs.Add({"s", ftString, 4, 0});
    defs.Add({"i", ftInteger, 0, 0});
    defs.Add({"dt", ftDateTime, 0, 0});
    defs.Add({"m", ftMemo, 0, 0});
    const double before = nowAsDayCount();
    TStandaloneRecord r(defs);
    // All four fields start null, whatever slot value they hold.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(r.Fields()[i]->IsNull());
    const TSlot &dt = r.Layout().slot(2);
    // Once its has-value bit is set, the date-time slot reads the current time it was created
    // with. The one-second slack (1/86400 day) allows for rounding.
    TRecordLayout::SetHasValue(r.Data(), dt, true);
    EXPECT_GE(r.Fields()[2]->AsDateTime(), before - 1.0 / 86400);
    // The memo slot already holds a stream in a new record.
    EXPECT_NE(TRecordLayout::Blob(r.Data(), r.Layout().slot(3)), nullptr) << "a new empty stream";
}

TEST(RecordLayout, UnsupportedTypeIsRefusedWithTheFieldName)
{
    TFieldDefs defs;
    // ftBytes is a type the layout cannot hold, and Build names the field in its message.
    defs.Add({"Raw", ftBytes, 0, 0});
    TRecordLayout layout;
    EXPECT_EQ(thrownMessage<ESqliteError>([&] { layout.Build(defs); }),
              "Fieldtype of Field \"Raw\" not supported!");
}

TEST(RecordLayout, SlotsArePackedAfterTheHasValueBits)
{
    TFieldDefs defs;
    defs.Add({"Name", ftString, 14, 0});
    for (int i = 0; i < 38; ++i)
        defs.Add({std::string("N").append(std::to_string(i)), ftInteger, 0, 0});
    TRecordLayout layout;
    layout.Build(defs);
    // 39 fields need 5 bytes of has-value bits (ceil(39/8)). The string of size 14 takes 15 bytes,
    // and the 38 integers take 4 each, so the second slot starts at 5+15=20.
    EXPECT_EQ(layout.DataSize(), 5 + 15 + 38 * 4);
    EXPECT_EQ(layout.slot(1).offset, 5 + 15);
}
