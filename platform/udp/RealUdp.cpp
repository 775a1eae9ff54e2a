// Real UDP sockets through Qt Network.
#include "UdpSocket.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QUdpSocket>

#include <sys/socket.h>

namespace platform {
namespace {

// A search can bring thousands of replies at once; the default buffer holds a few hundred.
constexpr int ReceiveBufferBytes = 8 * 1024 * 1024;
// The interface list changes rarely; asking the system per datagram costs more than parsing.
constexpr qint64 InterfaceCacheMs = 1000;

const QHostAddress LimitedBroadcast(QHostAddress::Broadcast);

QList<LocalInterface> readInterfaces() {
    QList<LocalInterface> result;
    for (const QNetworkInterface& netif : QNetworkInterface::allInterfaces()) {
        const auto flags = netif.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : netif.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.ip().isLoopback())
                continue;
            const bool canBroadcast = flags.testFlag(QNetworkInterface::CanBroadcast);
            result.append(
                {entry.ip(), entry.netmask(), canBroadcast ? entry.broadcast() : QHostAddress()});
        }
    }
    return result;
}

QString bindFailure(const QUdpSocket& socket, quint16 port) {
    switch (socket.error()) {
    case QAbstractSocket::AddressInUseError:
        return QStringLiteral("port %1 is in use").arg(port);
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("no permission to bind port %1").arg(port);
    default:
        return QStringLiteral("cannot bind port %1: %2").arg(port).arg(socket.errorString());
    }
}

void raiseReceiveBuffer(QUdpSocket& socket) {
    const int fd = static_cast<int>(socket.socketDescriptor());
    const int size = ReceiveBufferBytes;
    // The forced variant passes the system's ceiling where the process may do so.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

class RealUdpNetwork;

class RealUdpSocket final : public UdpSocket {
public:
    explicit RealUdpSocket(const RealUdpNetwork& network) : network(network) {
        connect(&socket, &QUdpSocket::readyRead, this, &RealUdpSocket::deliverPending);
    }

    bool bind(quint16 port, QString* error) override {
        socket.abort();
        if (!socket.bind(QHostAddress::AnyIPv4, port, QUdpSocket::DontShareAddress)) {
            if (error)
                *error = bindFailure(socket, port);
            socket.abort();
            return false;
        }
        raiseReceiveBuffer(socket);
        return true;
    }

    void close() override { socket.abort(); }
    bool isBound() const override { return socket.state() == QAbstractSocket::BoundState; }
    quint16 localPort() const override { return socket.localPort(); }

    bool send(const QByteArray& data, const QHostAddress& to, quint16 port,
              QString* error) override;

private:
    void deliverPending() {
        const QPointer<RealUdpSocket> alive(this);
        while (alive && socket.hasPendingDatagrams()) {
            const QNetworkDatagram incoming = socket.receiveDatagram();
            if (!incoming.isValid())
                break;
            Datagram datagram{incoming.data(),
                              QHostAddress(incoming.senderAddress().toIPv4Address()),
                              static_cast<quint16>(incoming.senderPort()), socket.localPort()};
            emit received(datagram);
        }
    }

    bool sendOne(const QByteArray& data, const QHostAddress& to, quint16 port) {
        return socket.writeDatagram(data, to, port) == data.size();
    }

    const RealUdpNetwork& network;
    QUdpSocket socket;
};

class RealUdpNetwork final : public UdpNetwork {
public:
    std::unique_ptr<UdpSocket> createSocket() override {
        return std::make_unique<RealUdpSocket>(*this);
    }

    QList<LocalInterface> interfaces() const override {
        if (!cacheAge.isValid() || cacheAge.elapsed() > InterfaceCacheMs) {
            cached = readInterfaces();
            cacheAge.start();
        }
        return cached;
    }

private:
    mutable QList<LocalInterface> cached;
    mutable QElapsedTimer cacheAge;
};

bool RealUdpSocket::send(const QByteArray& data, const QHostAddress& to, quint16 port,
                         QString* error) {
    if (sendOne(data, to, port))
        return true;
    QString reason = socket.errorString();
    // Without a default route Linux refuses the limited broadcast; each interface's own
    // broadcast address still reaches a module wired straight to the PC.
    if (to == LimitedBroadcast) {
        bool sentAny = false;
        for (const LocalInterface& local : network.interfaces()) {
            if (!local.broadcast.isNull())
                sentAny = sendOne(data, local.broadcast, port) || sentAny;
        }
        if (sentAny)
            return true;
        reason = socket.errorString();
    }
    if (error)
        *error = reason;
    return false;
}

} // namespace

std::unique_ptr<UdpNetwork> createRealUdpNetwork() {
    return std::make_unique<RealUdpNetwork>();
}

} // namespace platform
