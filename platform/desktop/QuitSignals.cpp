#include "QuitSignals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int QuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

int wakePipe[2] = {-1, -1};
std::atomic<bool> requested{false};

// Only async-signal-safe calls: the event loop does the rest when it reads the byte.
extern "C" void onQuitSignal(int signalNumber) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], &byte, 1);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signalNumber, &fallback, nullptr);
    errno = savedErrno;
}

// Hidden windows (a window in the notification area) are closed too: their settings
// count as much as those of a visible one.
void closeAllWindows() {
    requested = true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->parentWidget())
            window->close();
    }
    QCoreApplication::quit();
}

} // namespace

void closeWindowsOnQuitSignals() {
    if (wakePipe[0] >= 0 || pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        while (::read(wakePipe[0], &byte, 1) == 1) {
        }
        closeAllWindows();
    });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [] { closeAllWindows(); });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : QuitSignals)
        sigaction(signalNumber, &action, nullptr);
}

bool quitRequested() {
    return requested;
}

} // namespace platform
