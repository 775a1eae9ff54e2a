// What a connection still has to send. Worker threads hand it to the system, so a relay
// to many clients spreads the system's per-byte work (copying, waking the readers) over
// several cores instead of the window's one.
#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace platform::detail {

class SendWorker;

class Outbox {
public:
    enum class Step {
        Idle,   // nothing to send, or closed
        Sent,   // the system took some bytes
        NoRoom, // the system's buffer is full; wait until descriptor() is writable
    };

    Outbox();
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Starts sending on a connection. The outbox keeps its own duplicate of the descriptor,
    // so the number cannot be reused for another connection while a worker still uses it.
    void open(int descriptor);
    // Queues the bytes (shared, not copied). False when not open.
    bool queue(const QByteArray& data);
    // Bytes queued and not yet taken by the system.
    qint64 bytesQueued() const { return m_queuedBytes.load(std::memory_order_relaxed); }
    // Bytes the system has taken since open().
    qint64 bytesTaken() const { return m_takenBytes.load(std::memory_order_relaxed); }
    // Called (on whichever thread sends, with the outbox locked: post, do not call back)
    // whenever the queue falls from above the mark to at most it.
    void setDrainMark(qint64 mark, std::function<void()> drained);
    // Hands to the system what it takes at once, drops the rest and lets the duplicate go,
    // after waiting for a send a worker has under way.
    void close();

    // For the worker: one send of the oldest queued bytes, without blocking.
    Step sendSome();
    int descriptor() const { return m_descriptor.load(std::memory_order_relaxed); }

private:
    // Called with m_mutex held.
    void dropQueue();
    void account(qint64 sent);

    SendWorker& m_worker;
    mutable std::mutex m_mutex;
    std::condition_variable m_workerDone;
    std::deque<QByteArray> m_queue;
    qint64 m_frontOffset = 0;
    bool m_workerSending = false;
    std::atomic<int> m_descriptor{-1}; // -1 when not open
    std::atomic<qint64> m_queuedBytes{0};
    std::atomic<qint64> m_takenBytes{0};
    qint64 m_drainMark = -1;
    std::function<void()> m_drained;
};

} // namespace platform::detail
