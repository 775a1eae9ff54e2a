/*
 * Runs Qt's posted events and timers without waiting for real time. Timers sit in a map with their
 * due times, and the clock jumps to the earliest one when a target fires it. Each firing is
 * followed by a drain, so that whatever the handler posted is delivered before the next step. The
 * posted flag, set by wakeUp() when Qt posts an event, tells the drain whether another pass is
 * needed.
 */
#include "VirtualClock.h"

#include <QCoreApplication>
#include <QTimerEvent>

#include <algorithm>

namespace fuzz {

namespace {
constexpr int MaxDrainPasses = 1000;
} // namespace

VirtualClock& VirtualClock::install(int* argc, char*** argv) {
    auto* clock = new VirtualClock;
    // Must come before the application object is created, which would otherwise bring its own
    // dispatcher.
    QCoreApplication::setEventDispatcher(clock);
    new QCoreApplication(*argc, *argv); // lives as long as the fuzzer
    return *clock;
}

void VirtualClock::drain() {
    for (int pass = 0; pass < MaxDrainPasses; ++pass) {
        posted = false;
        QCoreApplication::sendPostedEvents();
        // Deferred deletes are asked for by type, because the plain call leaves them queued while
        // no event loop runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!posted)
            return;
    }
}

bool VirtualClock::fireNextTimer() {
    if (timers.empty())
        return false;
    auto next = timers.begin();
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        // The strict comparison lets the lowest id win when two timers are due together.
        if (it->second.due < next->second.due)
            next = it;
    }
    // Id and object are copied and the timer is rearmed before the event is sent, since the
    // handler may unregister the timer and invalidate the iterator.
    const int id = next->first;
    QObject* object = next->second.object;
    now = std::max(now, next->second.due);
    // An interval of 0 counts as 1 ms: fired at 5, it is due again at 6, so it cannot hold the
    // clock still.
    next->second.due = now + std::max<qint64>(next->second.interval, 1);
    QTimerEvent event(id);
    QCoreApplication::sendEvent(object, &event);
    drain();
    return true;
}

void VirtualClock::fireTimers(int limit) {
    for (int fired = 0; fired < limit && fireNextTimer(); ++fired) {
    }
}

bool VirtualClock::processEvents(QEventLoop::ProcessEventsFlags) {
    posted = false;
    QCoreApplication::sendPostedEvents();
    return posted;
}

// Real sockets have no place in a fuzz run: one showing up is a fault of the target.
void VirtualClock::registerSocketNotifier(QSocketNotifier*) {
    qFatal("a fuzz target opened a real socket or device");
}

void VirtualClock::unregisterSocketNotifier(QSocketNotifier*) {}

void VirtualClock::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                                 QObject* object) {
    timers[timerId] = Timer{interval, timerType, object, now + interval};
}

bool VirtualClock::unregisterTimer(int timerId) {
    return timers.erase(timerId) > 0;
}

bool VirtualClock::unregisterTimers(QObject* object) {
    return std::erase_if(timers,
                         [object](const auto& entry) { return entry.second.object == object; }) > 0;
}

QList<QAbstractEventDispatcher::TimerInfo> VirtualClock::registeredTimers(QObject* object) const {
    QList<TimerInfo> list;
    for (const auto& [id, timer] : timers) {
        if (timer.object == object)
            list.append(TimerInfo(id, int(timer.interval), timer.type));
    }
    return list;
}

int VirtualClock::remainingTime(int timerId) {
    const auto it = timers.find(timerId);
    return it == timers.end() ? -1 : int(std::max<qint64>(it->second.due - now, 0));
}

} // namespace fuzz
