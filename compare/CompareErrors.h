#pragma once

// What stops a comparison: a file that does not open as a database with the
// password given, a missing table or key column, an engine failure while
// reading. The message names the file or table; the companion exits 2 with
// it, the editor shows it.

#include <stdexcept>
#include <string>

namespace torvik::compare {

class CompareError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file does not read as a database with the password given (none, or
// a wrong one): a password may open it.
class CompareNeedsPassword : public CompareError {
public:
    using CompareError::CompareError;
};

// The user stopped a comparison that was running.
class CompareStopped : public std::runtime_error {
public:
    CompareStopped();
};

} // namespace torvik::compare
