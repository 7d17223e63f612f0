/*
 * Converts between text and stored values, using fixed rules for numbers that ignore the locale
 * and the system locale's forms for dates and times. Integers go through parseInteger, which reads
 * decimal or hexadecimal within a 32- or 64-bit range. Reals are checked by hand and rewritten
 * into a form std::from_chars accepts, and to_chars prints them back. Dates and times are day
 * counts since 1899-12-30: splitDayCount and joinDayCount move between a count and a day number
 * plus milliseconds, and the Qt helpers turn those into QDate and QTime for the locale's short
 * date and long time formats.
 */
#include "dataset/TextConvert.h"

#include "dataset/AsciiText.h"
#include "dataset/Errors.h"

#include <QDateTime>
#include <QLocale>

#include <cassert>
#include <charconv>
#include <cmath>

namespace torvik::dataset {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimLeft(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trim(std::string_view s)
{
    s = trimLeft(s);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// This is day count 0, held in a function-local static so it is built on first use.
const QDate &epoch()
{
    static const QDate day(1899, 12, 30);
    return day;
}

QDateTime dayCountToDateTime(double dayCount)
{
    const DayAndTime parts = splitDayCount(dayCount);
    // Day numbers count from 0001-01-01, so subtracting the epoch's number gives the days after
    // 1899-12-30. For example, 2.25 splits to day 693596 and 21600000 ms, which is 1900-01-01
    // 06:00.
    const QDate date = epoch().addDays(parts.dayNumber - kDayNumberOf18991230);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(parts.msOfDay));
}

double dateTimeToDayCount(const QDate &date, const QTime &time)
{
    const int32_t day = int32_t(epoch().daysTo(date)) + kDayNumberOf18991230;
    // An invalid time counts as midnight.
    return joinDayCount(day, time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

// The locale's long time form without a time zone: stored times have none.
QString timeFormat()
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // The 't' in a Qt format is the time zone. trimmed() then drops any blank left at either end.
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QString dateFormat()
{
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

} // namespace

namespace {

// Sign, "$" or "0x" hexadecimal, decimal digits; hexadecimal covers the whole
// bit pattern of `bits` bits, as the platform's reader does.
bool parseInteger(std::string_view text, int bits, int64_t &value)
{
    assert(bits == 32 || bits == 64);
    // Only leading blanks are skipped. A trailing blank stops from_chars short of the end, so the
    // text fails.
    std::string_view s = trimLeft(text);
    bool negative = false;
    // from_chars takes neither a sign nor a prefix, so both are consumed here first. A second
    // sign, as in "--5", then fails.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // A sign or prefix with no digits after it fails, and so does an empty text.
    if (s.empty())
        return false;
    uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    // Hexadecimal is read as a bit pattern: for 32 bits both "$FFFFFFFF" and "-$1" give -1, and
    // anything wider than 32 bits fails. For 64 bits, any value from_chars accepts is taken as the
    // pattern.
    if (base == 16) {
        if (bits == 32) {
            if (magnitude > 0xFFFFFFFFull)
                return false;
            const int32_t pattern = int32_t(uint32_t(magnitude));
            value = negative ? int32_t(0u - uint32_t(pattern)) : pattern;
        } else {
            const int64_t pattern = int64_t(magnitude);
            value = negative ? int64_t(0ull - uint64_t(pattern)) : pattern;
        }
        return true;
    }
    // Decimal keeps the signed range, with one more value on the negative side. For 32 bits,
    // "-2147483648" has magnitude limit+1 and passes, while "2147483648" fails.
    const uint64_t limit = bits == 32 ? 2147483647ull : 9223372036854775807ull;
    if (negative ? magnitude > limit + 1 : magnitude > limit)
        return false;
    // Negating in unsigned arithmetic gives the most negative value without signed overflow.
    value = negative ? int64_t(0ull - magnitude) : int64_t(magnitude);
    return true;
}

} // namespace

bool tryTextToInt(std::string_view text, int32_t &value)
{
    int64_t wide = 0;
    if (!parseInteger(text, 32, wide))
        return false;
    // parseInteger already kept the value within 32 bits, so this narrowing loses nothing.
    value = int32_t(wide);
    return true;
}

bool tryTextToInt64(std::string_view text, int64_t &value)
{
    return parseInteger(text, 64, value);
}

bool tryTextToFloat(std::string_view text, double &value)
{
    const std::string_view s = trim(text);
    // normalized is the text as from_chars takes it, with no leading '+' and a lower-case 'e'; for
    // example, " +1.5E3 " becomes "1.5e3".
    std::string normalized;
    normalized.reserve(s.size());
    size_t i = 0;
    auto digits = [&] {
        size_t n = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            normalized += s[i++];
            ++n;
        }
        return n;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            normalized += '-';
        ++i;
    }
    // The digits before and after the point must number at least one in total: ".5" and "5." pass,
    // "." fails, and spelled-out forms such as "inf" never reach from_chars.
    size_t mantissaDigits = digits();
    if (i < s.size() && s[i] == '.') {
        normalized += '.';
        ++i;
        mantissaDigits += digits();
    }
    if (mantissaDigits == 0)
        return false;
    // An exponent needs digits, so "1e" and "1e+" fail.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        normalized += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            normalized += s[i++];
        if (digits() == 0)
            return false;
    }
    if (i != s.size())
        return false;
    double parsed = 0;
    const auto [end, ec] = std::from_chars(normalized.data(), normalized.data() + normalized.size(), parsed);
    // A value outside the range of double gives an error code and fails.
    if (ec != std::errc() || end != normalized.data() + normalized.size())
        return false;
    value = parsed;
    return true;
}

bool tryTextToBool(std::string_view text, bool &value)
{
    if (equalsIgnoringCase(text, "True")) {
        value = true;
        return true;
    }
    if (equalsIgnoringCase(text, "False")) {
        value = false;
        return true;
    }
    // Any accepted number decides the answer: "0" and "0.0" give false, and "-2.5" gives true.
    double number = 0;
    if (tryTextToFloat(text, number)) {
        value = number != 0;
        return true;
    }
    return false;
}

int32_t textToInt(std::string_view text)
{
    int32_t value = 0;
    if (!tryTextToInt(text, value))
        throw EConvertError(formatMessage("'%s' is not a valid integer value", {std::string(text)}));
    return value;
}

bool textToBool(std::string_view text)
{
    bool value = false;
    if (!tryTextToBool(text, value))
        throw EConvertError(formatMessage("'%s' is not a valid boolean value", {std::string(text)}));
    return value;
}

std::string floatToText(double value)
{
    // NaN and the infinities get fixed upper-case words; to_chars would write them in lower case.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // to_chars ignores the C locale, which Qt takes from the environment: a
    // German LC_NUMERIC must not turn "1.5" into "1,5" in a grid or an export.
    char buffer[64];
    // The general form at 15 digits always fits in 64 bytes, so the error code is only asserted.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    assert(ec == std::errc());
    std::string text(buffer, end);
    // to_chars writes "1.5e+20" and "1e-07"; the stored form is "1.5E20" and "1E-7".
    const size_t e = text.find('e');
    if (e != std::string::npos) {
        const std::string mantissa = text.substr(0, e);
        std::string exponent = text.substr(e + 1);
        const bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
            exponent.erase(0, 1);
        // Leading zeros of the exponent are removed but one digit stays, so an exponent of "+00"
        // becomes "0".
        while (exponent.size() > 1 && exponent[0] == '0')
            exponent.erase(0, 1);
        text = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    return text;
}

DayAndTime splitDayCount(double dayCount)
{
    // Rounding to whole milliseconds first keeps a count such as 0.5 from landing a millisecond
    // short. For example, 1.5 becomes 129600000 ms, which is day 693595 at 43200000 ms (noon).
    const int64_t ms = std::llround(dayCount * double(kMsPerDay));
    return {int32_t(ms / kMsPerDay + kDayNumberOf18991230), int32_t(ms % kMsPerDay)};
}

double joinDayCount(int32_t dayNumber, int32_t msOfDay)
{
    // This is the inverse of splitDayCount: day 693595 with 43200000 ms gives 1.5.
    return double(dayNumber - kDayNumberOf18991230) + double(msOfDay) / double(kMsPerDay);
}

std::string dayCountToDateText(double dayCount)
{
    // Uses the locale's short date format, the same one tryDateTextToDayCount parses.
    return QLocale::system().toString(dayCountToDateTime(dayCount).date(), dateFormat()).toStdString();
}

std::string dayCountToTimeText(double dayCount)
{
    return QLocale::system().toString(dayCountToDateTime(dayCount).time(), timeFormat()).toStdString();
}

std::string dayCountToDateTimeText(double dayCount)
{
    // Midnight shows as the date alone, as the platform's date-time text does.
    if (splitDayCount(dayCount).msOfDay == 0)
        return dayCountToDateText(dayCount);
    // Date and time are joined by one blank, the pattern tryDateTimeTextToDayCount tries first.
    return dayCountToDateText(dayCount) + " " + dayCountToTimeText(dayCount);
}

bool tryDateTextToDayCount(std::string_view text, double &dayCount)
{
    const QDate date = QLocale::system().toDate(QString::fromUtf8(trim(text)), dateFormat());
    if (!date.isValid())
        return false;
    // A date alone becomes that day at midnight, with no fraction.
    dayCount = dateTimeToDayCount(date, QTime(0, 0));
    return true;
}

bool tryTimeTextToDayCount(std::string_view text, double &dayCount)
{
    const QTime time = QLocale::system().toTime(QString::fromUtf8(trim(text)), timeFormat());
    if (!time.isValid())
        return false;
    // The answer is the fraction alone, with a day part of 0, so adding it to a date's count gives
    // that date at that time.
    dayCount = double(time.msecsSinceStartOfDay()) / double(kMsPerDay);
    return true;
}

bool tryDateTimeTextToDayCount(std::string_view text, double &dayCount)
{
    const QString value = QString::fromUtf8(trim(text));
    const QDateTime both = QLocale::system().toDateTime(value, dateFormat() + QLatin1Char(' ') + timeFormat());
    if (both.isValid()) {
        dayCount = dateTimeToDayCount(both.date(), both.time());
        return true;
    }
    // A text with the date alone, which is how dayCountToDateTimeText writes midnight, still
    // parses.
    return tryDateTextToDayCount(text, dayCount);
}

double nowAsDayCount()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Uses local time, not UTC.
    return dateTimeToDayCount(now.date(), now.time());
}

} // namespace torvik::dataset
