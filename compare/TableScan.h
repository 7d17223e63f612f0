#pragma once

// Reads one side's table in rowid order, a chunk at a time: each chunk is one
// run of a compiled statement, reset when the chunk ends, so that between
// chunks no read lock is held and a game server's commit waits at most for
// one chunk. Each row is kept as a RowEntry only.

#include "compare/RowDigest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace torvik::compare {

class ComparedFile;

// Shared with whoever shows how far a comparison is; a scan counts its rows
// and ends at the next chunk once asked to stop.
struct ScanProgress {
    std::atomic<int64_t> rowsRead{0};
    std::atomic<int64_t> rowsExpected{0};
    std::atomic<bool> stop{false};
};

struct ScanColumns {
    std::string table;
    std::vector<std::string> compared; // in the order both sides use
    std::vector<int> keyColumns;       // indices into compared; empty: the rowid
    // Columns this side has alone whose values count only where they are
    // not all NULL (a script must then set them).
    std::vector<std::string> extra;
};

// Throws CompareError on an engine failure, CompareStopped when stopped.
// betweenChunks, when given, runs after each chunk, while no read is open.
std::vector<RowEntry> scanTable(const ComparedFile &file, const ScanColumns &columns, ScanProgress &progress,
                                const std::function<void()> &betweenChunks = {});

} // namespace torvik::compare
