// Where a window opens: at its preferred size where the screen has room for it, else at
// the screen's available size (the window then scrolls or wraps its content), and centred
// on the screen either way.
#pragma once

#include <QSize>

class QWidget;

namespace platform {

void placeOnScreen(QWidget* window, const QSize& preferred);

} // namespace platform
