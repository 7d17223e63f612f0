#include "dataset/CharacterPos.h"

#include <sqlite3.h>

namespace torvik::dataset {

namespace {

// A GBK lead byte takes the byte after it; every other byte is a character
// of its own (ASCII, and the two bytes GBK never leads with).
bool isGbkLead(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

std::string_view textOf(sqlite3_value *value)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    if (!bytes)
        return {};
    return {bytes, size_t(sqlite3_value_bytes(value))};
}

void characterPos(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const bool utf8Mode = sqlite3_user_data(context) != nullptr;
    // Read in this order: the text of the first argument stays valid while
    // the second is converted.
    const std::string_view text = textOf(argv[0]);
    const std::string_view part = textOf(argv[1]);
    sqlite3_result_int(context, characterPosOf(text, part, utf8Mode));
}

} // namespace

int characterPosOf(std::string_view text, std::string_view part, bool utf8Mode)
{
    if (part.empty())
        return 0;
    size_t character = 0; // the start of a character, never past a candidate
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        if (utf8Mode)
            return int(at + 1);
        while (character < at)
            character += isGbkLead(static_cast<unsigned char>(text[character])) ? 2 : 1;
        if (character == at)
            return int(at + 1);
    }
    return 0;
}

void registerCharacterPos(sqlite3 *connection, bool utf8Mode)
{
    // The user data only says which text the connection holds.
    static int utf8Marker = 0;
    sqlite3_create_function(connection, kCharacterPosFunction, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                            utf8Mode ? &utf8Marker : nullptr, characterPos, nullptr, nullptr);
}

} // namespace torvik::dataset
