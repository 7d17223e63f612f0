#pragma once

// Rows first to last of what a view shows (0-based view rows), as a
// selection keeps them: a selection of a million rows is one range.

namespace torvik::dbwindow {

struct ViewRowRange {
    int first = 0;
    int last = 0;
    int size() const { return last - first + 1; }
};

} // namespace torvik::dbwindow
