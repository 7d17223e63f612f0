#include "dataset/HistoryLog.h"

#include "dataset/RowImage.h"

#include <cassert>

namespace torvik::dataset {

namespace {

constexpr uint8_t kHasBefore = 1;
constexpr uint8_t kHasAfter = 2;

TRowState readRowState(std::string_view log, size_t &position)
{
    TRowState state;
    state.rowid = readSignedVarint(log, position);
    const size_t length = size_t(readVarint(log, position));
    assert(position + length <= log.size());
    state.image = log.substr(position, length);
    position += length;
    return state;
}

} // namespace

void appendChangeHead(std::string &log, uint32_t table, bool hasBefore, bool hasAfter)
{
    assert(hasBefore || hasAfter);
    log += char((hasBefore ? kHasBefore : 0) | (hasAfter ? kHasAfter : 0));
    appendVarint(log, table);
}

void appendRowState(std::string &log, int64_t rowid, std::string_view image)
{
    appendSignedVarint(log, rowid);
    appendVarint(log, image.size());
    log += image;
}

TLoggedChange readChange(std::string_view log, size_t start)
{
    assert(start < log.size());
    size_t position = start;
    const auto sides = uint8_t(log[position++]);
    TLoggedChange change;
    change.table = uint32_t(readVarint(log, position));
    if (sides & kHasBefore)
        change.before = readRowState(log, position);
    if (sides & kHasAfter)
        change.after = readRowState(log, position);
    return change;
}

} // namespace torvik::dataset
