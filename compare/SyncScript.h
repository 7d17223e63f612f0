#pragma once

// The script that, run on A (by the sqlite3 shell, or by torvik-db sql
// --script), makes A's compared tables hold the same rows as B's, value for
// value and class for class: the columns B has and A lacks are added with
// B's declared types, the rows only in A deleted, the changed rows given B's
// values in the fields that differ, the rows only in B inserted (they take
// the rowids the engine gives). Texts go in as their stored bytes. The script
// is one savepoint, so it commits whole or not at all, also inside a
// transaction of the caller's.

#include <ostream>

namespace torvik::compare {

class ComparedFile;
struct TableDifference;

void writeScriptStart(std::ostream &out);
// Throws CompareError when a file cannot be read.
void writeTableScript(std::ostream &out, const ComparedFile &a, const ComparedFile &b, const TableDifference &difference);
void writeScriptEnd(std::ostream &out);

} // namespace torvik::compare
