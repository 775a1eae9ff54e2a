// The server window opens a step on from the copy opened last (see WindowPlacement).
#pragma once

#include <QRect>

class QWidget;

namespace tcptool {

class WindowPlacement;

// form moved to its place, which is remembered for the next copy. When the place file
// cannot be written, the user is told once the window shows: which file, why, and that
// the old file was kept.
void placeWindow(QWidget& form, WindowPlacement& placement, QRect available);

} // namespace tcptool
