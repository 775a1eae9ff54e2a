// The server's table of client slots: which slots are in use (SockFree) and how many idle
// ticks each has seen (SockIdle). No sockets here; the window pairs slot i with Sock(i).
#pragma once

#include <QList>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace tcptool {

class SlotTable {
public:
    static constexpr int MaxSlots = 16;
    static constexpr int StartSlots = 2;
    // A slot is dropped at the tick that takes its counter past this.
    static constexpr qint16 IdleTickLimit = 60;

    SlotTable();

    // Highest index of SockFree; slots 0 to this index exist.
    int highestIndex() const { return static_cast<int>(SockFree.size()) - 1; }
    bool isFree(int slot) const { return SockFree.at(slot); }
    int inUseCount() const;
    qint16 idleTicks(int slot) const { return SockIdle.at(slot); }

    // The lowest free slot, growing the table by one when none is free; nullopt while all
    // MaxSlots slots are in use.
    std::optional<int> FindFreeSocket();
    void occupy(int slot);
    // Frees a slot; false when it was free already, so a slot is released once.
    bool release(int slot);
    void resetIdle(int slot) { SockIdle.at(slot) = 0; }
    // Bytes received from the client in a slot since it was taken.
    void countReceived(int slot, qint64 bytes) { m_received.at(slot) += bytes; }
    qint64 received(int slot) const { return m_received.at(slot); }
    // Counts one tick for every slot in use; returns those past the limit, ascending.
    QList<int> tick();

private:
    std::vector<bool> SockFree;
    std::array<qint16, MaxSlots> SockIdle{};
    std::array<qint64, MaxSlots> m_received{};
};

} // namespace tcptool
