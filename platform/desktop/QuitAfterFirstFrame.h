// The unattended run of `devcfg --quit-after-first-frame` (and modsetup's): once the main
// window's first frame is painted and flushed, print "first frame: T ns" (the steady clock,
// CLOCK_MONOTONIC on Linux) and "widgets: N" (every widget of the application), then close
// through the window's normal close path. The start-up benchmark times both the first frame
// and the exit from the moment it starts the process.
#pragma once

class QWidget;

namespace platform {

// Watches mainForm from now on; the program quits with 0 after its first frame.
void quitAfterFirstFrame(QWidget& mainForm);

} // namespace platform
