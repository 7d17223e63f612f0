#pragma once

// The SQL function "CharPos" that the window's searches and column filters
// call: CharPos(a, b) is the 1-based byte position of the first occurrence of
// b in a that begins on a character of a, 0 when b is empty, does not occur
// there, or either argument is NULL. Letter case counts.
//
// "Pos" finds bytes: in GBK text the trail byte of one character and the lead
// byte of the next can spell a third character (木剑 holds the bytes of 窘),
// so a search that goes by "Pos" finds names that do not contain what was
// typed. Registered on every connection, beside the Chinese collation.

#include <string_view>

struct sqlite3;

namespace torvik::dataset {

inline constexpr const char *kCharacterPosFunction = "CharPos";

// text and part as the connection stores them: GBK bytes, or UTF-8 when
// utf8Mode (where every match of whole characters begins on one).
int characterPosOf(std::string_view text, std::string_view part, bool utf8Mode);

// The function on a connection; the engine drops it when the connection closes.
void registerCharacterPos(sqlite3 *connection, bool utf8Mode);

} // namespace torvik::dataset
