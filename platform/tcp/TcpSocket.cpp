/*
 * Accepts TCP connections and carries their bytes, with receiving and sending kept apart. The
 * listener passes on a bare descriptor, which the program gives either to TcpSocket::accept() or
 * to refuse(). After accept(), a QTcpSocket reads and follows the connection state, while an
 * Outbox sends on its own duplicate of the descriptor. Both halves must therefore be closed
 * together, the outbox first.
 */
#include "TcpSocket.h"

#include "TcpOutbox.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <unistd.h>
#endif

namespace platform {

// Hands each new connection's descriptor to the program instead of wrapping it itself.
class TcpListener::Server final : public QTcpServer {
public:
    explicit Server(TcpListener& owner) : owner_(owner) {}

protected:
    // The descriptor stays open until accept() or refuse() is called with it; nothing here keeps
    // track of it.
    void incomingConnection(qintptr descriptor) override {
        emit owner_.connectionRequest(descriptor);
    }

private:
    TcpListener& owner_;
};

TcpListener::TcpListener(QObject* parent)
    : QObject(parent), server_(std::make_unique<Server>(*this)) {}

TcpListener::~TcpListener() = default;

bool TcpListener::listen(quint16 port, QString* error) {
    // Port 0 lets the system choose a free port, which localPort() then tells.
    if (server_->listen(QHostAddress::AnyIPv4, port))
        return true;
    if (error)
        *error = server_->errorString();
    return false;
}

quint16 TcpListener::localPort() const {
    return server_->serverPort();
}

void TcpListener::refuse(qintptr requestId) {
#ifdef Q_OS_WIN
    ::closesocket(static_cast<SOCKET>(requestId));
#else
    ::close(static_cast<int>(requestId));
#endif
}

TcpSocket::TcpSocket(QObject* parent)
    : QObject(parent), socket_(new QTcpSocket(this)), outbox_(std::make_unique<detail::Outbox>()) {
    // Once this much lies unread, Qt stops reading from the system, and TCP itself then slows the
    // peer down.
    socket_->setReadBufferSize(ArrivalLimit);
    connect(socket_, &QTcpSocket::readyRead, this,
            [this] { emit dataArrival(socket_->bytesAvailable()); });
    connect(socket_, &QTcpSocket::stateChanged, this, &TcpSocket::onStateChanged);
}

TcpSocket::~TcpSocket() {
    close();
}

bool TcpSocket::accept(qintptr requestId) {
    close();
    closing_ = false;
    peerClosedReported_ = false;
    if (!socket_->setSocketDescriptor(requestId)) {
        // The descriptor is used up on failure too, so the caller must not refuse it again.
        TcpListener::refuse(requestId);
        return false;
    }
    // Pieces are passed on as they arrive; with Nagle on, each piece's short tail would wait
    // for the peer's delayed acknowledgement and stall a stream for tens of milliseconds.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    outbox_->open(static_cast<int>(requestId));
    remoteHostIP_ = QHostAddress(socket_->peerAddress().toIPv4Address()).toString();
    remotePort_ = socket_->peerPort();
    return true;
}

TcpState TcpSocket::state() const {
    switch (socket_->state()) {
    case QAbstractSocket::ConnectedState:
        return TcpState::Connected;
    case QAbstractSocket::UnconnectedState:
        // After the peer has closed, the state stays Closing until close() clears the flag.
        return peerClosedReported_ ? TcpState::Closing : TcpState::Closed;
    default:
        return TcpState::Closing;
    }
}

QByteArray TcpSocket::readAll() {
    return socket_->readAll();
}

bool TcpSocket::send(const QByteArray& data) {
    return socket_->state() == QAbstractSocket::ConnectedState && outbox_->queue(data);
}

qint64 TcpSocket::bytesQueued() const {
    return outbox_->bytesQueued();
}

void TcpSocket::close() {
    // Set first, because abort() changes the state at once and onStateChanged() would take that
    // for a close by the peer. It stays set until the next accept().
    closing_ = true;
    // Goes before abort(), while the connection can still take the queued bytes.
    outbox_->close();
    socket_->abort();
    peerClosedReported_ = false;
}

// The state may pass through ClosingState before UnconnectedState; peerClosedReported_ lets only
// the first change through.
void TcpSocket::onStateChanged() {
    if (closing_ || peerClosedReported_ || socket_->state() == QAbstractSocket::ConnectedState)
        return;
    peerClosedReported_ = true;
    outbox_->close();
    // The last bytes before the end are read before the end is reported.
    if (socket_->bytesAvailable() > 0)
        emit dataArrival(socket_->bytesAvailable());
    // A handler of dataArrival may have called close(), and then no peerClosed may follow.
    if (!closing_)
        emit peerClosed();
}

} // namespace platform
