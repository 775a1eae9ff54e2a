// The unattended run of `devcfg --quit-after-first-frame` (and modsetup's): once the main
// window has painted its first frame, print "widgets: N" (every widget of the application)
// and close through the window's normal close path. The start-up benchmark times it from
// process start.
#pragma once

class QWidget;

namespace platform {

// Watches mainForm from now on; the program quits with 0 after its first frame.
void quitAfterFirstFrame(QWidget& mainForm);

} // namespace platform
