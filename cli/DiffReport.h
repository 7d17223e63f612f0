#pragma once

// What torvik-db diff prints of one compared table: the summary lines
// (English, for scripts) and the text form, values shown as sql prints them
// with their storage class visible: 3, 3.0, '3' (GBK decoded), X'33', NULL.

#include <ostream>
#include <string>

namespace torvik::compare {
class ComparedFile;
struct StoredValue;
struct TableDifference;
} // namespace torvik::compare

namespace torvik::cli {

std::string shownValue(const compare::StoredValue &value);

// "TABLE key: COLUMNS", "TABLE: N changed, N only in A, N only in B, N same",
// and, where there are any, the columns one side has alone and the keys
// paired by rowid.
void writeSummary(std::ostream &out, const compare::TableDifference &difference);

// The summary, then each row only in A or only in B by its key, and each
// changed row with every changed field as "field: old → new".
void writeTextForm(std::ostream &out, const compare::ComparedFile &a, const compare::ComparedFile &b,
                   const compare::TableDifference &difference);

} // namespace torvik::cli
