// The threads that hand outboxes to the system. Each outbox belongs to one worker for its
// whole life, so its bytes leave in order.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::detail {

class Outbox;

class SendWorker {
public:
    // The next worker in turn; the workers start on first use and stop at exit.
    static SendWorker& next();

    SendWorker();
    ~SendWorker();
    SendWorker(const SendWorker&) = delete;
    SendWorker& operator=(const SendWorker&) = delete;

    void add(Outbox& outbox);
    // Waits for a pass over the outboxes under way.
    void remove(Outbox& outbox);
    // After bytes were queued: rouses the worker if it sleeps.
    void notify();
    // Rouses it whatever it does, so it stops waiting on a descriptor being let go.
    void wake();

private:
    void run();
    // Gives each outbox one send; false when none took any bytes. Descriptors whose
    // buffers are full are added to the wait list.
    bool sendPass(std::vector<int>& full);
    void sleepUntilWorkOrRoom(const std::vector<int>& full);

    std::mutex m_outboxesMutex;
    std::vector<Outbox*> m_outboxes;
    std::atomic<bool> m_sleeping{false};
    std::atomic<bool> m_stopping{false};
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;
};

} // namespace platform::detail
