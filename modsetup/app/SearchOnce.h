// The unattended run of `modsetup --search-once`: press the LAN search, wait for the reply
// window to end, print List1 and the operation log and close. Used to check the real
// program on a real network.
#pragma once

namespace modsetup {

class Form1;

// Starts the run on the event loop; the program quits with 0 when a module answered, 1
// otherwise. Output lines: "List1: <row>" for every row (the header first), then
// "log: <line>" for every line of the operation log.
void StartSearchOnce(Form1& window);

} // namespace modsetup
