#pragma once

// Brings rows of the other file (B) into this one (A, open in the editor):
// a row only there is inserted (it takes the rowid the engine gives), a
// changed row gets the other file's values in the fields that differ and in
// nothing else, a row only here is deleted when asked. All of it is one
// write transaction and one step of the connection's undo history; the other
// file is only read.

#include "compare/RowPairing.h"

#include <cstdint>
#include <string>
#include <vector>

namespace torvik::dataset {
class TSqliteDB;
}

namespace torvik::compare {

class ComparedFile;
struct ComparePlan;

struct RowCopyRequest {
    std::vector<RowPair> changed;
    std::vector<int64_t> onlyThere; // B's rowids, inserted here
    std::vector<int64_t> onlyHere;  // A's rowids, deleted
};

struct RowCopyCount {
    int64_t inserted = 0;
    int64_t updated = 0;
    int64_t deleted = 0;
};

// Raises the connection's EDatabaseError (nothing written) when a statement
// fails; CompareError when the other file cannot be read.
RowCopyCount copyRowsHere(dataset::TSqliteDB &here, const ComparedFile &other, const ComparePlan &plan,
                          const RowCopyRequest &request, const std::string &stepLabel);

} // namespace torvik::compare
