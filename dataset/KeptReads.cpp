#include "dataset/KeptReads.h"

#include <algorithm>

namespace torvik::dataset {

void TKeptReads::Keep(TKeptRead read)
{
    std::erase_if(reads_, [&](const TKeptRead &r) { return r.sql == read.sql; });
    reads_.push_back(std::move(read));
}

std::optional<TKeptRead> TKeptReads::Take(const std::string &sql, const TWriteMark &now)
{
    const auto found = std::find_if(reads_.begin(), reads_.end(), [&](const TKeptRead &r) { return r.sql == sql; });
    if (found == reads_.end())
        return std::nullopt;
    std::optional<TKeptRead> read;
    if (found->mark == now)
        read = std::move(*found);
    reads_.erase(found);
    return read;
}

} // namespace torvik::dataset
