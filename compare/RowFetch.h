#pragma once

// Reads single rows again by rowid, each in a read of its own, for the rows a
// comparison reports.

#include "compare/StoredValue.h"
#include "engine/Handles.h"

#include <optional>
#include <string>
#include <vector>

namespace torvik::compare {

class ComparedFile;

class RowFetch {
public:
    RowFetch(const ComparedFile &file, const std::string &table, const std::vector<std::string> &columns);
    // The row's values in the order of the columns; none when the row is
    // gone. Throws CompareError.
    std::optional<StoredRow> fetch(int64_t rowid);

private:
    const ComparedFile &file_;
    std::string table_;
    int columnCount_;
    engine::StatementHandle statement_;
};

} // namespace torvik::compare
