// A program asked to stop (SIGTERM, SIGHUP, SIGINT, or the end of the desktop session)
// ends as if the user had closed its windows: each window's close handler runs, so the
// settings are saved exactly as on a normal close, and then the event loop ends.
#pragma once

namespace platform {

// Installs the handling; call once, after the application object exists. A second
// signal while the first is being handled ends the program at once.
void closeWindowsOnQuitSignals();

// True once such a request arrived: no one may be left to answer a question then, so
// messages go to standard error instead of a dialog.
bool quitRequested();

} // namespace platform
