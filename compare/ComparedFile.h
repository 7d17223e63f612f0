#pragma once

// One side of a comparison: a database file opened read-only through the
// page codec, keyed with the password's GBK bytes when one is given, and
// probed, so that a wrong password or a file that is no database fails here
// with a message naming the file (CompareNeedsPassword). The connection never writes; a lock that
// another program holds is waited for up to 5 seconds per read.

#include "engine/Handles.h"

#include <optional>
#include <string>

struct sqlite3;

namespace torvik::compare {

class ComparedFile {
public:
    // path in UTF-8; password as GBK bytes (none or empty: a plain file).
    // Throws CompareError.
    ComparedFile(std::string path, const std::optional<std::string> &gbkPassword);
    // A connection the caller has open and keeps (the editor's own, keyed
    // already): read through it on the caller's thread only.
    ComparedFile(std::string path, sqlite3 *borrowed);

    sqlite3 *handle() const { return borrowed_ ? borrowed_ : connection_.get(); }
    const std::string &path() const { return path_; }
    // Throws CompareError with the engine's message, naming the file.
    [[noreturn]] void fail(const std::string &what) const;

private:
    std::string path_;
    engine::ConnectionHandle connection_;
    sqlite3 *borrowed_ = nullptr;
};

} // namespace torvik::compare
