/*
 * Byte-wise string helpers for SQL text: case-blind comparison, trimming, quoting of literals and
 * names, and splitting of ";" lists. Each works on raw bytes, so GBK lead and trail bytes are
 * compared and copied unchanged. quotedSqlName also asks the linked SQLite library whether a name
 * is a keyword.
 */
#include "dataset/AsciiText.h"

#include <sqlite3.h>

namespace torvik::dataset {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Equal lengths plus a case-blind prefix match means the whole texts match.
    return a.size() == b.size() && startsWithIgnoringCase(a, b);
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (asciiLower(text[i]) != asciiLower(prefix[i]))
            return false;
    }
    return true;
}

std::string toLowerAscii(std::string text)
{
    for (char &c : text)
        c = asciiLower(c);
    return text;
}

std::string trimmedSqlText(const std::string &text)
{
    // Only space, tab, CR and LF are trimmed here, not the \v and \f that isAsciiSpace also
    // counts; an all-blank text gives an empty string.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

namespace {

// The text between two quote characters, each one inside it doubled.
std::string enclosedIn(char quote, const std::string &text)
{
    // With quote ' the text it's becomes 'it''s'.
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        if (c == quote)
            out += quote;
    }
    return out + quote;
}

} // namespace

std::string quotedSqlLiteral(const std::string &value)
{
    return enclosedIn('\'', value);
}

std::string quotedSqlName(const std::string &name)
{
    auto plainByte = [](unsigned char c) {
        return c == '_' || c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    // An empty name, one starting with a digit, or a keyword is quoted: select becomes "select",
    // 2x becomes "2x".
    bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
                 sqlite3_keyword_check(name.data(), int(name.size())) == 0;
    for (size_t i = 0; plain && i < name.size(); ++i)
        plain = plainByte(static_cast<unsigned char>(name[i]));
    return plain ? name : enclosedIn('"', name);
}

std::vector<std::string> splitList(const std::string &list)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= bound also visits the part after the last ";", even when it is empty: " a; ;b;" gives
    // a and b.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        std::string part = trimmedSqlText(list.substr(start, end - start));
        if (!part.empty())
            parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

} // namespace torvik::dataset
