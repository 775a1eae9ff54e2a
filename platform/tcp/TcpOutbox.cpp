#include "TcpOutbox.h"

#include "SendWorker.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::detail {
namespace {

ssize_t sendNow(int descriptor, const QByteArray& data, qint64 offset) {
    return ::send(descriptor, data.constData() + offset, static_cast<size_t>(data.size() - offset),
                  MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Bytes a short message may have to be sent by the caller's thread.
constexpr qint64 DirectSendLimit = 4096;

} // namespace

Outbox::Outbox() : m_worker(SendWorker::next()) {
    m_worker.add(*this);
}

Outbox::~Outbox() {
    close();
    m_worker.remove(*this);
}

void Outbox::open(int descriptor) {
    close();
    const std::lock_guard lock(m_mutex);
    m_descriptor = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    m_takenBytes = 0;
}

void Outbox::setDrainMark(qint64 mark, std::function<void()> drained) {
    const std::lock_guard lock(m_mutex);
    m_drainMark = mark;
    m_drained = std::move(drained);
}

bool Outbox::queue(const QByteArray& data) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_descriptor < 0)
            return false;
        // A short message to an idle connection goes at once: handing it to the worker
        // would only add the worker's wake-up to its way.
        const bool idle = m_queue.empty(); // the front stays queued while a worker sends it
        const qint64 sent = idle && data.size() <= DirectSendLimit
                                ? std::max<ssize_t>(sendNow(m_descriptor, data, 0), 0)
                                : 0;
        m_takenBytes += sent;
        if (sent == data.size())
            return true;
        m_queue.push_back(data);
        if (idle)
            m_frontOffset = sent;
        m_queuedBytes += data.size() - sent;
    }
    m_worker.notify();
    return true;
}

void Outbox::close() {
    std::unique_lock lock(m_mutex);
    const int descriptor = m_descriptor.exchange(-1);
    if (descriptor < 0)
        return;
    m_workerDone.wait(lock, [this] { return !m_workerSending; });
    for (; !m_queue.empty(); m_queue.pop_front(), m_frontOffset = 0) {
        const QByteArray& front = m_queue.front();
        if (sendNow(descriptor, front, m_frontOffset) < front.size() - m_frontOffset)
            break;
    }
    dropQueue();
    ::close(descriptor);
    lock.unlock();
    // The worker may be waiting for room on the duplicate; that wait holds the connection.
    m_worker.wake();
}

Outbox::Step Outbox::sendSome() {
    std::unique_lock lock(m_mutex);
    const int descriptor = m_descriptor;
    if (descriptor < 0 || m_queue.empty())
        return Step::Idle;
    // Sent without the lock, so the window's thread can queue meanwhile; close() waits.
    const QByteArray front = m_queue.front();
    const qint64 offset = m_frontOffset;
    m_workerSending = true;
    lock.unlock();
    const ssize_t sent = sendNow(descriptor, front, offset);
    const int error = errno;
    lock.lock();
    m_workerSending = false;
    if (m_descriptor < 0) {
        m_workerDone.notify_all();
        return Step::Idle;
    }
    if (sent >= 0) {
        account(sent);
        return Step::Sent;
    }
    if (error == EAGAIN || error == EWOULDBLOCK)
        return Step::NoRoom;
    if (error == EINTR)
        return Step::Sent;
    // The connection failed; the program hears of it from the reading side.
    dropQueue();
    return Step::Idle;
}

void Outbox::account(qint64 sent) {
    m_frontOffset += sent;
    m_takenBytes += sent;
    const qint64 before = m_queuedBytes.fetch_sub(sent);
    if (m_drained && before > m_drainMark && before - sent <= m_drainMark)
        m_drained();
    if (m_frontOffset == m_queue.front().size()) {
        m_queue.pop_front();
        m_frontOffset = 0;
    }
}

void Outbox::dropQueue() {
    m_queue.clear();
    m_frontOffset = 0;
    m_queuedBytes = 0;
}

} // namespace platform::detail
