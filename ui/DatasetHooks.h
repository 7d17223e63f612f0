#pragma once

namespace torvik::ui {

// Routes the dataset layer's user-facing hooks into the windows: its message
// boxes into the modal seam, every reported failure (dataset::reportError,
// now or later) into the application's error box, its busy state into the
// wait cursor, its waits for another program's lock into painting only. Run
// once at start-up (and by window tests that exercise those paths).
void installDatasetHooks();

} // namespace torvik::ui
