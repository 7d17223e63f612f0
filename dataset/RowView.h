#pragma once

// Which rows of its table a table dataset reads, and in what order: what a
// window narrows and sorts its grid by, handed to the table as one value.

#include "dataset/Params.h"

#include <string>

namespace torvik::dataset {

struct TRowView {
    std::string where;   // an SQL condition without the keyword; empty: every row
    TParams values;      // bound to the placeholders of where, in order
    std::string orderBy; // ORDER BY terms without the keywords; empty: the file's order

    bool narrowed() const { return !where.empty(); }
    bool ordered() const { return !orderBy.empty(); }
    bool operator==(const TRowView &) const = default;
};

} // namespace torvik::dataset
