#include "SendWorker.h"

#include "TcpOutbox.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace platform::detail {
namespace {

// A safety net only: every change that matters rouses the worker at once.
constexpr int LongestSleepMs = 1000;

// A quarter of the cores: enough to spread fifteen clients' sends, while the window's
// thread and the clients themselves keep the rest.
size_t workerCount() {
    // The cores this process may run on, not all the machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                          ? CPU_COUNT(&allowed)
                          : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp<size_t>(static_cast<size_t>(cores) / 4, 1, 4);
}

} // namespace

SendWorker& SendWorker::next() {
    static std::vector<std::unique_ptr<SendWorker>> workers = [] {
        std::vector<std::unique_ptr<SendWorker>> made;
        for (size_t i = 0; i < workerCount(); ++i)
            made.push_back(std::make_unique<SendWorker>());
        return made;
    }();
    static std::atomic<size_t> turn{0};
    return *workers[turn.fetch_add(1, std::memory_order_relaxed) % workers.size()];
}

SendWorker::SendWorker() {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("cannot create the send worker's wake-up pipe");
    m_wakeRead = ends[0];
    m_wakeWrite = ends[1];
    m_thread = std::thread(&SendWorker::run, this);
}

SendWorker::~SendWorker() {
    m_stopping = true;
    wake();
    m_thread.join();
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

void SendWorker::add(Outbox& outbox) {
    const std::lock_guard lock(m_outboxesMutex);
    m_outboxes.push_back(&outbox);
}

void SendWorker::remove(Outbox& outbox) {
    const std::lock_guard lock(m_outboxesMutex);
    std::erase(m_outboxes, &outbox);
}

void SendWorker::notify() {
    if (m_sleeping.exchange(false))
        wake();
}

void SendWorker::wake() {
    const char byte = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeWrite, &byte, 1);
}

void SendWorker::run() {
    // Named so that a profile or a benchmark can tell the workers from other threads.
    pthread_setname_np(pthread_self(), "tcp-send");
    std::vector<int> full;
    while (!m_stopping) {
        full.clear();
        if (sendPass(full)) {
            m_sleeping = false;
            continue;
        }
        // Announce the sleep, then look once more: bytes queued before the announcement are
        // found by that look, bytes queued after it come with a wake-up.
        if (!m_sleeping.exchange(true))
            continue;
        sleepUntilWorkOrRoom(full);
        m_sleeping = false;
    }
}

bool SendWorker::sendPass(std::vector<int>& full) {
    const std::lock_guard lock(m_outboxesMutex);
    bool sent = false;
    for (Outbox* outbox : m_outboxes) {
        switch (outbox->sendSome()) {
        case Outbox::Step::Sent:
            sent = true;
            break;
        case Outbox::Step::NoRoom:
            full.push_back(outbox->descriptor());
            break;
        case Outbox::Step::Idle:
            break;
        }
    }
    return sent;
}

void SendWorker::sleepUntilWorkOrRoom(const std::vector<int>& full) {
    std::vector<pollfd> waits{{m_wakeRead, POLLIN, 0}};
    for (const int descriptor : full)
        waits.push_back({descriptor, POLLOUT, 0});
    ::poll(waits.data(), waits.size(), LongestSleepMs);
    char drained[64];
    while (::read(m_wakeRead, drained, sizeof drained) > 0) {
    }
}

} // namespace platform::detail
