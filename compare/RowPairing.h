#pragma once

// Pairs the rows of two scans by key. Rows whose key repeats on a side, or
// holds NULL, are paired in rowid order among the rows of the same key; what
// is left over of such a key is only on its side.

#include "compare/RowDigest.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace torvik::compare {

struct RowPair {
    int64_t rowidA = 0;
    int64_t rowidB = 0;
    // The keys are digests: the stored keys must still be compared.
    bool keyToCheck = false;
};

struct Pairing {
    int64_t same = 0;
    int64_t changedCount = 0;
    int64_t onlyInACount = 0;
    int64_t onlyInBCount = 0;
    // Keys that repeat on a side or hold NULL.
    int64_t keysPairedByRowid = 0;
    // The rows themselves, when asked for; pairs whose keys are to be
    // checked always.
    std::vector<RowPair> changed; // in A's rowid order
    std::vector<int64_t> onlyInA; // ascending
    std::vector<int64_t> onlyInB; // ascending
};

// Sorts both lists by key and pairs them; the lists are used up. Without
// keepRows only the counts are kept (and the pairs whose keys are to be
// checked), so that counting a million rows takes no room beyond the scans.
Pairing pairRows(std::vector<RowEntry> &a, std::vector<RowEntry> &b, bool keepRows);

} // namespace torvik::compare
