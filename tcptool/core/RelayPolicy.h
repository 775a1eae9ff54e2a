// Where what one client sends goes, and how the queues towards slow readers stay bounded
// without cutting them off: while any client has more than the high-water mark waiting to
// be sent to it, the server stops reading from the clients (TCP then slows the senders
// down) and reads again once every queue is at most the low-water mark. Only a client that
// takes no byte at all for the stall time while bytes wait for it is dropped.
#pragma once

#include "SlotTable.h"

#include <QList>
#include <QtGlobal>

#include <array>
#include <vector>

namespace tcptool {

struct RelayLimits {
    static constexpr qint64 HighWater = qint64{8} << 20;
    static constexpr qint64 LowWater = qint64{2} << 20;
    static constexpr int StallTimeoutMs = 30000;

    qint64 highWater = HighWater;
    qint64 lowWater = LowWater;
    int stallTimeoutMs = StallTimeoutMs;
};

class RelayPolicy {
public:
    using Limits = RelayLimits;

    // What the server knows of one slot's connection.
    struct Queue {
        bool connected = false;
        qint64 queued = 0; // waiting to be taken by the system
        qint64 taken = 0;  // taken by the system since the connection began
    };

    explicit RelayPolicy(Limits limits = Limits());

    const Limits& limits() const { return m_limits; }

    // The slots that get what `sender` sent: every other connected slot, ascending; none
    // when relaying is off.
    static QList<int> targets(int sender, const std::vector<Queue>& queues, bool relayOn);

    // Whether reading from the clients is to be off now that the queues are as given.
    bool pauseReading(const std::vector<Queue>& queues);
    bool readingPaused() const { return m_paused; }

    // Slots that have taken nothing for the stall time while bytes waited for them.
    QList<int> stalled(const std::vector<Queue>& queues, qint64 nowMs);
    // A slot's connection ended; a new one in it starts a fresh stall watch.
    void forget(int slot) { m_progress.at(slot) = {}; }

private:
    struct Progress {
        qint64 taken = -1; // -1: not watched
        qint64 sinceMs = 0;
    };

    Limits m_limits;
    bool m_paused = false;
    std::array<Progress, SlotTable::MaxSlots> m_progress{};
};

} // namespace tcptool
