#pragma once

// Whether a file can hold a database at all, from its size and first bytes,
// before any password is asked for: an engine file is a whole number of pages
// (512 bytes at least), and one whose size is not begins with the plain
// header. An empty file is a new database.

#include <QString>

namespace torvik::dbwindow {

bool cannotBeDatabaseFile(const QString &path);

} // namespace torvik::dbwindow
