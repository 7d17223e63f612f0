#pragma once

// One change of the undo history's step log: the row before (none for an
// insert) and after (none for a delete), each a rowid and a row image. A
// step keeps its changes one after another in one byte string.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvik::dataset {

struct TRowState {
    int64_t rowid = 0;
    std::string_view image;
};

struct TLoggedChange {
    uint32_t table = 0;
    std::optional<TRowState> before;
    std::optional<TRowState> after;
};

// Appends the head of a change: its table and which sides it has. The sides
// follow, each by appendRowState, before first.
void appendChangeHead(std::string &log, uint32_t table, bool hasBefore, bool hasAfter);
void appendRowState(std::string &log, int64_t rowid, std::string_view image);
// The change that starts at `start`; its views point into the log.
TLoggedChange readChange(std::string_view log, size_t start);

} // namespace torvik::dataset
