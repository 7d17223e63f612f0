#pragma once

// torvik-db run as a process, as a game master runs it on a server.

#include <QStringList>

#include <string>

namespace torvik::test {

struct ProcessResult {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs torvik-db with the arguments; a run that does not finish in a minute
// fails the test.
ProcessResult torvikDb(const QStringList &args);

// Runs a shell script with TORVIK_DB set to torvik-db's path, for runs that
// need the shell's hand: a size limit, a mount of their own.
ProcessResult shellWithTorvikDb(const QString &script);

} // namespace torvik::test
