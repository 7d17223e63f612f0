/*
 * Keeps at most one read per statement and per table. Keep replaces any earlier read that matches
 * either one. Take and TakeOfTable remove the first matching read and return it only while its
 * write mark equals `now`.
 */
#include "dataset/KeptReads.h"

#include <algorithm>

namespace torvik::dataset {

void TKeptReads::Keep(TKeptRead read)
{
    // One read of a table at a time: a million rows are not kept twice.
    std::erase_if(reads_, [&](const TKeptRead &r) { return r.sql == read.sql || r.table == read.table; });
    reads_.push_back(std::move(read));
}

std::optional<TKeptRead> TKeptReads::Take(const std::string &sql, const TWriteMark &now)
{
    return takeFirst([&](const TKeptRead &r) { return r.sql == sql; }, now);
}

std::optional<TKeptRead> TKeptReads::TakeOfTable(const std::string &table, const TWriteMark &now)
{
    return takeFirst([&](const TKeptRead &r) { return r.table == table; }, now);
}

template <typename Match>
std::optional<TKeptRead> TKeptReads::takeFirst(Match &&match, const TWriteMark &now)
{
    const auto found = std::find_if(reads_.begin(), reads_.end(), match);
    if (found == reads_.end())
        return std::nullopt;
    std::optional<TKeptRead> read;
    // A read whose mark no longer matches is still erased, so a stale read is dropped on its first
    // lookup.
    if (found->mark == now)
        read = std::move(*found);
    reads_.erase(found);
    return read;
}

} // namespace torvik::dataset
