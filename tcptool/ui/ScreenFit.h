// The server window keeps its size; on a screen whose free area is smaller (a small display
// or a large scale factor) it is shown inside a scroll area that fits that area instead.
#pragma once

#include <QRect>

#include <memory>

class QWidget;

namespace tcptool {

// The window itself when it fits as it is; otherwise a scroll area that holds it and is no
// larger than available. Show what is returned.
std::unique_ptr<QWidget> fitToScreen(std::unique_ptr<QWidget> window, QRect available);

} // namespace tcptool
