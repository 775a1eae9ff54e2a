// Where a window opens: at its preferred size where the screen has room for it, else at
// the screen's available size (the window then scrolls or wraps its content), and centred
// on the screen either way.
#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace platform {

void placeOnScreen(QWidget* window, const QSize& preferred);

// The program's own icon for all its windows (compiled in as :/icons/NAME-48.png and
// NAME-128.png) and its menu entry NAME.desktop, which the desktop matches windows to.
void useProgramIcon(const QString& name);

} // namespace platform
