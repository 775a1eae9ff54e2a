// An event dispatcher for the fuzz targets: posted events are delivered at once and timers
// run on a virtual clock that only moves when a target asks, so a 2-second time-out or a
// 100 ms quiet gap costs nothing and every run is deterministic. No sockets: the targets
// use the virtual LAN and fake ports only.
#pragma once

#include <QAbstractEventDispatcher>

#include <map>

namespace fuzz {

class VirtualClock final : public QAbstractEventDispatcher {
public:
    // Installs a VirtualClock for the main thread and creates the application; call once.
    static VirtualClock& install(int* argc, char*** argv);

    // Delivers posted events until none is left (bounded, as a handler may post forever).
    void drain();
    // Moves the clock to the earliest running timer, fires it and drains. False when no
    // timer runs.
    bool fireNextTimer();
    // Fires timers in due order until none runs or limit timers have fired.
    void fireTimers(int limit);

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                       QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override { posted = true; }
    void interrupt() override {}

private:
    struct Timer {
        qint64 interval;
        Qt::TimerType type;
        QObject* object;
        qint64 due;
    };
    std::map<int, Timer> timers;
    qint64 now = 0;
    bool posted = false;
};

} // namespace fuzz
