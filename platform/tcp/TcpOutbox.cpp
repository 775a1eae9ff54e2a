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

Outbox::Outbox() : worker_(SendWorker::next()) {
    worker_.add(*this);
}

Outbox::~Outbox() {
    close();
    worker_.remove(*this);
}

void Outbox::open(int descriptor) {
    close();
    const std::lock_guard lock(mutex_);
    descriptor_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    takenBytes_ = 0;
}

void Outbox::setDrainMark(qint64 mark, std::function<void()> drained) {
    const std::lock_guard lock(mutex_);
    drainMark_ = mark;
    drained_ = std::move(drained);
}

bool Outbox::queue(const QByteArray& data) {
    {
        const std::lock_guard lock(mutex_);
        if (descriptor_ < 0)
            return false;
        // A short message to an idle connection goes at once: handing it to the worker
        // would only add the worker's wake-up to its way.
        const bool idle = queue_.empty(); // the front stays queued while a worker sends it
        const qint64 sent = idle && data.size() <= DirectSendLimit
                                ? std::max<ssize_t>(sendNow(descriptor_, data, 0), 0)
                                : 0;
        takenBytes_ += sent;
        if (sent == data.size())
            return true;
        queue_.push_back(data);
        if (idle)
            frontOffset_ = sent;
        queuedBytes_ += data.size() - sent;
    }
    worker_.notify();
    return true;
}

void Outbox::close() {
    std::unique_lock lock(mutex_);
    const int descriptor = descriptor_.exchange(-1);
    if (descriptor < 0)
        return;
    workerDone_.wait(lock, [this] { return !workerSending_; });
    for (; !queue_.empty(); queue_.pop_front(), frontOffset_ = 0) {
        const QByteArray& front = queue_.front();
        if (sendNow(descriptor, front, frontOffset_) < front.size() - frontOffset_)
            break;
    }
    dropQueue();
    ::close(descriptor);
    lock.unlock();
    // The worker may be waiting for room on the duplicate; that wait holds the connection.
    worker_.wake();
}

Outbox::Step Outbox::sendSome() {
    std::unique_lock lock(mutex_);
    const int descriptor = descriptor_;
    if (descriptor < 0 || queue_.empty())
        return Step::Idle;
    // Sent without the lock, so the window's thread can queue meanwhile; close() waits.
    const QByteArray front = queue_.front();
    const qint64 offset = frontOffset_;
    workerSending_ = true;
    lock.unlock();
    const ssize_t sent = sendNow(descriptor, front, offset);
    const int error = errno;
    lock.lock();
    workerSending_ = false;
    if (descriptor_ < 0) {
        workerDone_.notify_all();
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
    frontOffset_ += sent;
    takenBytes_ += sent;
    const qint64 before = queuedBytes_.fetch_sub(sent);
    if (drained_ && before > drainMark_ && before - sent <= drainMark_)
        drained_();
    if (frontOffset_ == queue_.front().size()) {
        queue_.pop_front();
        frontOffset_ = 0;
    }
}

void Outbox::dropQueue() {
    queue_.clear();
    frontOffset_ = 0;
    queuedBytes_ = 0;
}

} // namespace platform::detail
