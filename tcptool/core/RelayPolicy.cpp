/*
 * Turns snapshots of the queues, indexed by slot, into decisions and touches no socket: targets()
 * keeps no state, while pauseReading() and stalled() weigh each snapshot against what earlier
 * calls left behind.
 */
#include "RelayPolicy.h"

#include <algorithm>

namespace tcptool {

RelayPolicy::RelayPolicy(Limits limits) : m_limits(limits) {}

QList<int> RelayPolicy::targets(int sender, const std::vector<Queue>& queues, bool relayOn) {
    QList<int> result;
    for (int slot = 0; relayOn && slot < static_cast<int>(queues.size()); ++slot) {
        if (slot != sender && queues[slot].connected)
            result.append(slot);
    }
    return result;
}

bool RelayPolicy::pauseReading(const std::vector<Queue>& queues) {
    const auto above = [&queues](qint64 mark) {
        return std::any_of(queues.begin(), queues.end(),
                           [mark](const Queue& queue) { return queue.queued > mark; });
    };
    // Between the marks the last answer stands: with the default limits, 5 MiB keeps a pause going
    // but does not start one.
    m_paused = m_paused ? above(m_limits.lowWater) : above(m_limits.highWater);
    return m_paused;
}

QList<int> RelayPolicy::stalled(const std::vector<Queue>& queues, qint64 nowMs) {
    QList<int> result;
    const int count = std::min(static_cast<int>(queues.size()), SlotTable::MaxSlots);
    for (int slot = 0; slot < count; ++slot) {
        const Queue& queue = queues[slot];
        Progress& progress = m_progress[slot];
        // No real count equals the -1 of an unwatched slot, so the first call with bytes waiting
        // starts the clock: started at 1000 ms, the slot is reported from 31000 ms on.
        if (!queue.connected || queue.queued == 0)
            progress = {};
        else if (progress.taken != queue.taken)
            progress = {queue.taken, nowMs};
        else if (nowMs - progress.sinceMs >= m_limits.stallTimeoutMs)
            result.append(slot);
    }
    return result;
}

} // namespace tcptool
