#pragma once

// What the windows do while a connection waits for another program's lock on
// its file: they paint, show the wait cursor and say in the status bar that
// they wait; nothing else of the program runs until the wait is over.

namespace torvik::ui {

// Installs the dataset layer's lock-wait hooks (part of installDatasetHooks).
void installLockWaitHooks();

} // namespace torvik::ui
