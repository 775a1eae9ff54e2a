/*
 * Keeps slot use, idle ticks and byte counts side by side under the slot number: a slot from
 * FindFreeSocket() goes to occupy(), which zeroes its counters, and release() makes it findable
 * again.
 */
#include "SlotTable.h"

#include <algorithm>

namespace tcptool {

SlotTable::SlotTable() : SockFree(StartSlots, true) {}

int SlotTable::inUseCount() const {
    return static_cast<int>(std::count(SockFree.begin(), SockFree.end(), false));
}

std::optional<int> SlotTable::FindFreeSocket() {
    const auto free = std::find(SockFree.begin(), SockFree.end(), true);
    if (free != SockFree.end())
        return static_cast<int>(free - SockFree.begin());
    if (highestIndex() + 1 >= MaxSlots)
        return std::nullopt;
    // A slot added here is in use at once; one found free above stays free until occupy().
    SockFree.push_back(false);
    return highestIndex();
}

void SlotTable::occupy(int slot) {
    SockFree.at(slot) = false;
    SockIdle.at(slot) = 0;
    m_received.at(slot) = 0;
}

bool SlotTable::release(int slot) {
    if (SockFree.at(slot))
        return false;
    SockFree.at(slot) = true;
    SockIdle.at(slot) = 0;
    return true;
}

QList<int> SlotTable::tick() {
    QList<int> idle;
    for (int slot = 0; slot <= highestIndex(); ++slot) {
        if (SockFree[slot])
            continue;
        // The 61st tick without a reset is the first to report the slot, and later ones repeat it
        // until it is reset or released.
        if (++SockIdle[slot] > IdleTickLimit)
            idle.append(slot);
    }
    return idle;
}

} // namespace tcptool
