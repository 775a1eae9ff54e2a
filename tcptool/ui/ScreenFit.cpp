#include "ScreenFit.h"

#include <QScrollArea>
#include <QWidget>

namespace tcptool {

std::unique_ptr<QWidget> fitToScreen(std::unique_ptr<QWidget> window, QRect available) {
    // The frame a window manager adds is not known before the window is shown: leave room.
    constexpr int FrameAllowance = 40;
    const QSize room = available.size() - QSize(FrameAllowance, FrameAllowance);
    const QSize size = window->size();
    if (size.width() <= room.width() && size.height() <= room.height())
        return window;
    auto area = std::make_unique<QScrollArea>();
    area->setWindowTitle(window->windowTitle());
    area->setWidget(window.release());
    area->resize(size.boundedTo(room));
    area->move(available.topLeft());
    return area;
}

} // namespace tcptool
