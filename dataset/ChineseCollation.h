#pragma once

// The engine collation "ZHCN": texts ordered as a Chinese reader expects
// (QCollator for zh_CN, pinyin order), over the text the connection stores.
// Sorting a column by it lets the engine order the rows, so a sorted view
// needs no second pass in memory.

struct sqlite3;

namespace torvik::dataset {

inline constexpr const char *kChineseCollation = "ZHCN";

// Registers the collation on a connection; the engine owns its state and
// drops it when the connection closes. utf8Mode: the connection holds UTF-8
// text; otherwise GBK bytes.
void registerChineseCollation(sqlite3 *connection, bool utf8Mode);

} // namespace torvik::dataset
