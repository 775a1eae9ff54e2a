#include "TcpSocket.h"

#include "TcpOutbox.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace platform {
namespace {

// Connections waiting to be taken before the system refuses more.
constexpr int Backlog = 64;
// Requests handed on per wake-up, so a flood of connections cannot hold the thread.
constexpr int AcceptsPerWakeUp = 32;

int openListening(quint16 port, int* errorNumber, bool loopbackOnly) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    if (descriptor >= 0 &&
        ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
        ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(descriptor, Backlog) == 0)
        return descriptor;
    if (errorNumber)
        *errorNumber = errno;
    if (descriptor >= 0)
        ::close(descriptor);
    return -1;
}

} // namespace

TcpListener::TcpListener(QObject* parent) : QObject(parent) {}

TcpListener::~TcpListener() {
    close();
}

bool TcpListener::listen(quint16 port, int* errorNumber, bool loopbackOnly) {
    close();
    m_descriptor = openListening(port, errorNumber, loopbackOnly);
    if (m_descriptor < 0)
        return false;
    m_notifier = std::make_unique<QSocketNotifier>(m_descriptor, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TcpListener::acceptPending);
    return true;
}

void TcpListener::close() {
    m_notifier.reset();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

quint16 TcpListener::localPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (m_descriptor < 0 ||
        ::getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

void TcpListener::refuse(qintptr requestId) {
    ::close(static_cast<int>(requestId));
}

void TcpListener::acceptPending() {
    for (int taken = 0; taken < AcceptsPerWakeUp && m_descriptor >= 0; ++taken) {
        const int connection =
            ::accept4(m_descriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0)
            return;
        emit connectionRequest(connection);
    }
}

TcpSocket::TcpSocket(QObject* parent)
    : QObject(parent), m_outbox(std::make_unique<detail::Outbox>()) {}

TcpSocket::~TcpSocket() {
    close();
}

bool TcpSocket::accept(qintptr requestId) {
    close();
    const int descriptor = static_cast<int>(requestId);
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        peer.sin_family != AF_INET) {
        TcpListener::refuse(requestId);
        return false;
    }
    // Pieces are passed on as they arrive; with Nagle on, each piece's short tail would wait
    // for the peer's delayed acknowledgement and stall a stream for tens of milliseconds.
    const int on = 1;
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    m_remoteHostIP = QString::fromLatin1(text);
    m_remotePort = ntohs(peer.sin_port);
    m_descriptor = descriptor;
    m_peerClosedReported = false;
    m_reading = true;
    m_outbox->open(descriptor);
    m_notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TcpSocket::takeArrivals);
    return true;
}

TcpState TcpSocket::state() const {
    if (m_descriptor < 0)
        return TcpState::Closed;
    return m_peerClosedReported ? TcpState::Closing : TcpState::Connected;
}

QByteArray TcpSocket::readAll() {
    return std::exchange(m_received, {});
}

void TcpSocket::setReading(bool on) {
    m_reading = on;
    if (m_notifier && !m_peerClosedReported)
        m_notifier->setEnabled(on);
}

bool TcpSocket::send(const QByteArray& data) {
    return state() == TcpState::Connected && m_outbox->queue(data);
}

qint64 TcpSocket::bytesQueued() const {
    return m_outbox->bytesQueued();
}

qint64 TcpSocket::bytesTaken() const {
    return m_outbox->bytesTaken();
}

void TcpSocket::setDrainMark(qint64 bytes) {
    // The outbox calls from a worker thread; the signal is emitted on this socket's thread.
    m_outbox->setDrainMark(bytes, [this] {
        QMetaObject::invokeMethod(this, &TcpSocket::drained, Qt::QueuedConnection);
    });
}

void TcpSocket::close() {
    if (m_descriptor < 0)
        return;
    m_notifier.reset();
    m_outbox->close();
    ::close(m_descriptor);
    m_descriptor = -1;
    m_received.clear();
    m_peerClosedReported = false;
}

void TcpSocket::takeArrivals() {
    const int descriptor = m_descriptor;
    const bool open = readPiece();
    if (!m_received.isEmpty())
        emit dataArrival(m_received.size());
    // The handler may have closed the socket or taken another connection into it.
    if (open || m_descriptor != descriptor || m_peerClosedReported)
        return;
    m_peerClosedReported = true;
    m_notifier->setEnabled(false);
    m_outbox->close();
    emit peerClosed();
}

bool TcpSocket::readPiece() {
    int waiting = 0;
    if (::ioctl(m_descriptor, FIONREAD, &waiting) != 0)
        return false;
    const qsizetype room = ArrivalLimit - m_received.size();
    // Sized to what waits, so a short message does not hold a large buffer in the queues
    // it is relayed to. Nothing waiting on a readable socket means its end (or an error).
    const qsizetype want = std::clamp<qsizetype>(waiting, 1, std::max<qsizetype>(room, 1));
    const qsizetype before = m_received.size();
    m_received.resize(before + want);
    const ssize_t got = ::recv(m_descriptor, m_received.data() + before, want, 0);
    m_received.resize(before + std::max<ssize_t>(got, 0));
    if (got > 0)
        return true;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

} // namespace platform
