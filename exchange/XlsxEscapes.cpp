/*
 * Both directions of the workbook text escapes, with one matcher, escapeAt, that works over UTF-8
 * bytes and over QString units alike.
 */
#include "exchange/XlsxEscapes.h"

namespace torvik::exchange {

namespace {

char16_t unit(QChar c)
{
    return c.unicode();
}

// The cast goes through unsigned char so that a UTF-8 byte of 0x80 or more compares as 128 to 255,
// never as a negative unit.
char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Whether an escape "_xHHHH_" starts at `at`.
template <typename Text>
bool escapeAt(const Text &text, size_t at)
{
    if (at + 7 > size_t(text.size()) || unit(text[at]) != u'_' || unit(text[at + 1]) != u'x'
        || unit(text[at + 6]) != u'_')
        return false;
    for (size_t i = at + 2; i < at + 6; ++i)
        if (!isHexDigit(unit(text[i])))
            return false;
    return true;
}

} // namespace

std::string_view escapeLiteralEscapes(std::string_view utf8, std::string &buffer)
{
    if (utf8.find("_x") == std::string_view::npos)
        return utf8;
    buffer.clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        // For "_x0041_", the underscore at 0 is written as "_x005F" followed by itself, which
        // gives "_x005F_x0041_".
        if (escapeAt(utf8, i))
            buffer += "_x005F";
        buffer += utf8[i];
    }
    return buffer;
}

QString unescapeXlsxText(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (escapeAt(text, size_t(i))) {
            out += QChar(char16_t(text.mid(i + 2, 4).toUShort(nullptr, 16)));
            // With the loop's own step, all seven units are skipped. "_x005F_x0041_" gives "_" and
            // then the literal "x0041_", because that escape's closing underscore is used up.
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace torvik::exchange
