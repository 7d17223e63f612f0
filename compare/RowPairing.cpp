/*
 * Pairs two lists of row entries by key in one merge pass. Both lists are sorted by keyOrder and
 * walked together one run of equal keys at a time; within a run the entries are paired in rowid
 * order. The counts always grow, but the rowid lists are filled only when asked. Pairs with digest
 * keys are kept even when not asked, since the caller checks them against the stored keys.
 */
#include "compare/RowPairing.h"

#include <algorithm>

namespace torvik::compare {

namespace {

// Entries of one key sort together in rowid order; exact integer keys and
// digests of other keys are apart, so an integer never meets a digest.
bool keyOrder(const RowEntry &x, const RowEntry &y)
{
    // Exact integer keys sort before digest keys.
    if (x.exactKey() != y.exactKey())
        return x.exactKey();
    if (x.key != y.key)
        return x.key < y.key;
    return x.rowid < y.rowid;
}

bool sameKey(const RowEntry &x, const RowEntry &y)
{
    return x.exactKey() == y.exactKey() && x.key == y.key;
}

// The end of the run of entries sharing the key of entries[begin].
size_t runEnd(const std::vector<RowEntry> &entries, size_t begin)
{
    // Equal keys are contiguous once sorted by keyOrder, so a run ends at the first different key.
    size_t end = begin + 1;
    while (end < entries.size() && sameKey(entries[end], entries[begin]))
        ++end;
    return end;
}

} // namespace

Pairing pairRows(std::vector<RowEntry> &a, std::vector<RowEntry> &b, bool keepRows)
{
    Pairing pairing;
    const auto onlyInA = [&](const RowEntry &entry) {
        ++pairing.onlyInACount;
        if (keepRows)
            pairing.onlyInA.push_back(entry.rowid);
    };
    const auto onlyInB = [&](const RowEntry &entry) {
        ++pairing.onlyInBCount;
        if (keepRows)
            pairing.onlyInB.push_back(entry.rowid);
    };
    const auto changed = [&](const RowEntry &x, const RowEntry &y) {
        ++pairing.changedCount;
        // Pairs with digest keys are always kept, so that checkDigestKeys can unpair them even
        // when only counts are wanted.
        if (keepRows || !x.exactKey())
            pairing.changed.push_back({x.rowid, y.rowid, !x.exactKey()});
    };
    // Read in rowid order, entries keyed by rowid come sorted already.
    for (std::vector<RowEntry> *side : {&a, &b})
        if (!std::is_sorted(side->begin(), side->end(), keyOrder))
            std::sort(side->begin(), side->end(), keyOrder);
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size()) {
        // A's key sorts first, so its whole run has no partner. For A keys 1,2,2 and B keys 2,3: 1
        // goes to onlyInA; then A's first 2 pairs with B's 2 and the second 2 is only in A,
        // counting one key paired by rowid; last, 3 is only in B.
        if (j == b.size() || (i < a.size() && keyOrder(a[i], b[j]) && !sameKey(a[i], b[j]))) {
            const size_t end = runEnd(a, i);
            if (end - i > 1 || a[i].nullInKey())
                ++pairing.keysPairedByRowid;
            for (; i < end; ++i)
                onlyInA(a[i]);
            continue;
        }
        // B's key sorts first, or A is used up.
        if (i == a.size() || !sameKey(a[i], b[j])) {
            const size_t end = runEnd(b, j);
            if (end - j > 1 || b[j].nullInKey())
                ++pairing.keysPairedByRowid;
            for (; j < end; ++j)
                onlyInB(b[j]);
            continue;
        }
        const size_t endA = runEnd(a, i);
        const size_t endB = runEnd(b, j);
        // Counted once per key, whichever side repeats it or holds NULL.
        if (endA - i > 1 || endB - j > 1 || a[i].nullInKey() || b[j].nullInKey())
            ++pairing.keysPairedByRowid;
        for (; i < endA && j < endB; ++i, ++j) {
            if (a[i].sameValues(b[j]))
                ++pairing.same;
            else
                changed(a[i], b[j]);
        }
        for (; i < endA; ++i)
            onlyInA(a[i]);
        for (; j < endB; ++j)
            onlyInB(b[j]);
    }
    // Swapping with empty vectors frees the scans' memory before the result lists are sorted.
    std::vector<RowEntry>().swap(a);
    std::vector<RowEntry>().swap(b);
    // Pairs were made in key order; this gives the A-rowid order the header promises.
    std::sort(pairing.changed.begin(), pairing.changed.end(),
              [](const RowPair &x, const RowPair &y) { return x.rowidA < y.rowidA; });
    std::sort(pairing.onlyInA.begin(), pairing.onlyInA.end());
    std::sort(pairing.onlyInB.begin(), pairing.onlyInB.end());
    return pairing;
}

} // namespace torvik::compare
