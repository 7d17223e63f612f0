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
    std::vector<RowPair> changed; // in A's rowid order
    std::vector<int64_t> onlyInA; // ascending
    std::vector<int64_t> onlyInB; // ascending
    // Keys that repeat on a side or hold NULL.
    int64_t keysPairedByRowid = 0;
};

// Sorts both lists by key and pairs them; the lists are used up.
Pairing pairRows(std::vector<RowEntry> &a, std::vector<RowEntry> &b);

} // namespace torvik::compare
