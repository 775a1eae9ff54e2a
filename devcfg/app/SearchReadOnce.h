// The unattended run of `devcfg --search-read-once`: press "Search Device", choose the
// first module once the replies are in (which reads it), print what the window shows and
// close. Used to check the real program on a real network.
#pragma once

namespace devcfg {

class Tfrm_Main;

// Starts the run on the event loop; the program quits with 0 when the first module's
// configuration was read, 1 otherwise.
void StartSearchReadOnce(Tfrm_Main& mainForm);

} // namespace devcfg
