#include "TcpSocket.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace platform {

// Hands each new connection's descriptor to the program instead of wrapping it itself.
class TcpListener::Server final : public QTcpServer {
public:
    explicit Server(TcpListener& owner) : owner_(owner) {}

protected:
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

TcpSocket::TcpSocket(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this)) {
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
        TcpListener::refuse(requestId);
        return false;
    }
    // Pieces are passed on as they arrive; with Nagle on, each piece's short tail would wait
    // for the peer's delayed acknowledgement and stall a stream for tens of milliseconds.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    remoteHostIP_ = QHostAddress(socket_->peerAddress().toIPv4Address()).toString();
    remotePort_ = socket_->peerPort();
    return true;
}

TcpState TcpSocket::state() const {
    switch (socket_->state()) {
    case QAbstractSocket::ConnectedState:
        return TcpState::Connected;
    case QAbstractSocket::UnconnectedState:
        return peerClosedReported_ ? TcpState::Closing : TcpState::Closed;
    default:
        return TcpState::Closing;
    }
}

QByteArray TcpSocket::readAll() {
    return socket_->readAll();
}

bool TcpSocket::send(const QByteArray& data) {
    if (socket_->state() != QAbstractSocket::ConnectedState)
        return false;
    qint64 sent = 0;
#ifndef Q_OS_WIN
    // With nothing queued the bytes go straight to the system: a relay to fifteen clients
    // would otherwise copy every arrival into fifteen buffers first.
    if (socket_->bytesToWrite() == 0) {
        const ssize_t written =
            ::send(static_cast<int>(socket_->socketDescriptor()), data.constData(),
                   static_cast<size_t>(data.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        sent = std::max<qint64>(written, 0);
    }
#endif
    if (sent < data.size()) {
        socket_->write(data.constData() + sent, data.size() - sent);
        socket_->flush();
    }
    return true;
}

qint64 TcpSocket::bytesQueued() const {
    return socket_->bytesToWrite();
}

void TcpSocket::close() {
    closing_ = true;
    if (socket_->state() == QAbstractSocket::ConnectedState)
        socket_->flush();
    socket_->abort();
    peerClosedReported_ = false;
}

void TcpSocket::onStateChanged() {
    if (closing_ || peerClosedReported_ || socket_->state() == QAbstractSocket::ConnectedState)
        return;
    peerClosedReported_ = true;
    // The last bytes before the end are read before the end is reported.
    if (socket_->bytesAvailable() > 0)
        emit dataArrival(socket_->bytesAvailable());
    if (!closing_)
        emit peerClosed();
}

} // namespace platform
