#pragma once

// The rows a window read from its tables, kept when it turns to another page
// so that turning back shows them at once. A kept read is shown again only
// while its write mark still holds: nothing was written to the table since,
// by another program or through any other statement of this window.

#include "dataset/FieldDefs.h"
#include "dataset/RecordLayout.h"
#include "dataset/ResultCache.h"
#include "dataset/SqliteDB.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace torvik::dataset {

struct TKeptRead {
    std::string sql;   // the statement that read the rows
    std::string table; // the table whose rows, all of them, the statement read in some order
    TFieldDefs defs;
    TRecordLayout layout;
    std::unique_ptr<TFResult> rows;
    TWriteMark mark;
};

class TKeptReads {
public:
    // Replaces what was kept for the same statement or table.
    void Keep(TKeptRead read);
    // The read kept for the statement, taken out, if its mark is `now`; one
    // that no longer holds is dropped.
    std::optional<TKeptRead> Take(const std::string &sql, const TWriteMark &now);
    // A read of all the rows of the table in another order, taken out, if its
    // mark is `now`.
    std::optional<TKeptRead> TakeOfTable(const std::string &table, const TWriteMark &now);

private:
    template <typename Match>
    std::optional<TKeptRead> takeFirst(Match &&match, const TWriteMark &now);

    std::vector<TKeptRead> reads_;
};

} // namespace torvik::dataset
