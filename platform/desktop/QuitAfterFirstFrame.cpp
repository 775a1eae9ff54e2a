/*
 * Waits for the window's first paint event through an event filter, then prints the figures and
 * quits from a zero-delay timer. The window owns the watcher as its child, so nobody else deletes
 * it.
 */
#include "QuitAfterFirstFrame.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace platform {
namespace {

class FirstFrameWatch final : public QObject {
public:
    explicit FirstFrameWatch(QWidget& window) : QObject(&window), m_window(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Paint) {
            // Removed at the first paint, so a repaint before the timer fires cannot queue a
            // second finish.
            m_window.removeEventFilter(this);
            // Queued, so the frame this paint event starts is finished first.
            QTimer::singleShot(0, &m_window, [&window = m_window] { finish(window); });
        }
        // Never consumes the event: the window still has to paint itself.
        return false;
    }

private:
    static void finish(QWidget& window) {
        // The system's monotonic clock, shared with the process that started this one.
        const auto frameNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        std::printf("first frame: %lld ns\n", static_cast<long long>(frameNs.count()));
        std::printf("widgets: %lld\n", static_cast<long long>(QApplication::allWidgets().size()));
        std::fflush(stdout);
        window.close();
        // Ends the event loop even if closing the window does not.
        QCoreApplication::exit(0);
    }

    QWidget& m_window;
};

} // namespace

void quitAfterFirstFrame(QWidget& mainForm) {
    new FirstFrameWatch(mainForm);
}

} // namespace platform
