#include "ScreenPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWidget>

namespace platform {
namespace {

// Room for the window manager's frame and title bar, which are not known before the
// window is first shown.
constexpr QSize FrameAllowance(16, 40);

} // namespace

void placeOnScreen(QWidget* window, const QSize& preferred) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(preferred);
        return;
    }
    const QRect available = screen->availableGeometry();
    window->resize(
        preferred.boundedTo(available.size() - FrameAllowance).expandedTo(window->minimumSize()));
    window->move(available.center() - QPoint(window->width() / 2, window->height() / 2));
}

void useProgramIcon(const QString& name) {
    QIcon icon;
    for (const int size : {48, 128})
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(name);
}

} // namespace platform
