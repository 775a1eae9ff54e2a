// Real UDP sockets on the system's socket calls, watched by the event loop. Qt's own
// datagram calls peek at each datagram before reading it; a search can bring thousands of
// replies at once, and reading them many to a call keeps the window up with them.
#include "UdpSocket.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

// The default buffer holds only a few hundred replies.
constexpr int ReceiveBufferBytes = 8 * 1024 * 1024;
// The interface list changes rarely; asking the system per datagram costs more than parsing.
constexpr qint64 InterfaceCacheMs = 1000;
// How long one wake-up may hand on datagrams (and wait for answers), so that a flood
// still lets the window paint and react. Every turn of the event loop costs the search
// list an insertion and a paint, so a turn is given rarely, not every few datagrams.
constexpr qint64 MaxDeliveryMs = 8;
constexpr std::size_t MaxDatagramBytes = 65536;
// Datagrams read per system call. Each slot holds the largest datagram; only the pages a
// datagram fills are ever touched.
constexpr int ReceiveSlots = 16;

const Ipv4Address LimitedBroadcast(Ipv4Address::Broadcast);

quint32 hostOrder(const sockaddr* address) {
    return address ? ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) : 0;
}

// An address added without a broadcast address reports its own address in that place;
// the subnet's broadcast address is then the one a module on that subnet listens to.
Ipv4Address broadcastOf(Ipv4Address address, Ipv4Address netmask, const sockaddr* reported) {
    const Ipv4Address given(hostOrder(reported));
    if (reported && given != address)
        return given;
    return Ipv4Address(address.toIPv4Address() | ~netmask.toIPv4Address());
}

QList<LocalInterface> readInterfaces() {
    QList<LocalInterface> result;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return result;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(flags & IFF_UP) ||
            (flags & IFF_LOOPBACK))
            continue;
        const Ipv4Address address(hostOrder(entry->ifa_addr));
        if (address.isLoopback())
            continue;
        const Ipv4Address netmask(hostOrder(entry->ifa_netmask));
        result.append({address, netmask,
                       (flags & IFF_BROADCAST) ? broadcastOf(address, netmask, entry->ifa_broadaddr)
                                               : Ipv4Address(),
                       QString::fromLocal8Bit(entry->ifa_name)});
    }
    ::freeifaddrs(list);
    return result;
}

QString bindFailure(int error, quint16 port) {
    switch (error) {
    case EADDRINUSE:
        return QStringLiteral("port %1 is in use").arg(port);
    case EACCES:
    case EPERM:
        return QStringLiteral("no permission to bind port %1").arg(port);
    default:
        return QStringLiteral("cannot bind port %1: %2")
            .arg(port)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

sockaddr_in socketAddress(quint32 ipv4, quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(ipv4);
    return address;
}

void raiseReceiveBuffer(int fd) {
    const int size = ReceiveBufferBytes;
    // The forced variant passes the system's ceiling where the process may do so.
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

class RealUdpNetwork final : public UdpNetwork {
public:
    std::unique_ptr<UdpSocket> createSocket() override;

    QList<LocalInterface> interfaces() const override {
        refreshIfOld();
        return m_cached;
    }

    PortHolders holdersOf(quint16 port) const override { return udpPortHolders(port); }

    bool isOwnAddress(const Ipv4Address& address) const override {
        refreshIfOld();
        return std::find(m_ownAddresses.begin(), m_ownAddresses.end(), address.toIPv4Address()) !=
               m_ownAddresses.end();
    }

private:
    void refreshIfOld() const {
        if (m_cacheAge.isValid() && m_cacheAge.elapsed() <= InterfaceCacheMs)
            return;
        m_cached = readInterfaces();
        m_ownAddresses.clear();
        for (const LocalInterface& local : m_cached)
            m_ownAddresses.push_back(local.address.toIPv4Address());
        m_cacheAge.start();
    }

    mutable QList<LocalInterface> m_cached;
    mutable std::vector<quint32> m_ownAddresses;
    mutable QElapsedTimer m_cacheAge;
};

class RealUdpSocket final : public UdpSocket {
public:
    explicit RealUdpSocket(const RealUdpNetwork& network) : m_network(network) {}
    ~RealUdpSocket() override { close(); }

    bool bind(quint16 port, QString* error) override {
        close();
        if (!open(error)) {
            setLastBindError(errno);
            return false;
        }
        const sockaddr_in address = socketAddress(INADDR_ANY, port);
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int reason = errno;
            close();
            setLastBindError(reason);
            if (error)
                *error = bindFailure(reason, port);
            return false;
        }
        setLastBindError(0);
        m_bound = true;
        return true;
    }

    void close() override {
        m_notifier.reset();
        m_delivering = false;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_bound = false;
        m_port = 0;
    }

    bool isBound() const override { return m_bound; }

    void setAnswerWait(std::chrono::microseconds wait) override { m_answerWait = wait; }

    quint16 localPort() const override {
        // Asked once: the port stays until the socket closes.
        if (m_port == 0 && m_fd >= 0) {
            sockaddr_in address{};
            socklen_t size = sizeof address;
            if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
                m_port = ntohs(address.sin_port);
        }
        return m_port;
    }

    bool send(const QByteArray& data, const Ipv4Address& to, quint16 port,
              QString* error) override {
        if (m_fd < 0 && !open(error))
            return false;
        if (const auto& via = m_network.broadcastInterface(); via && m_network.isBroadcast(to))
            return sendVia(data, *via, port, error);
        if (sendOne(data, to, port))
            return true;
        int reason = errno;
        // Without a default route Linux refuses the limited broadcast; each interface's own
        // broadcast address still reaches a module wired straight to the PC.
        if (to == LimitedBroadcast && sendThroughEachInterface(data, port))
            return true;
        if (to == LimitedBroadcast)
            reason = errno;
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(reason));
        return false;
    }

private:
    bool open(QString* error) {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            const int reason = errno;
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(reason));
            errno = reason; // for the caller, past the allocations above
            return false;
        }
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        raiseReceiveBuffer(m_fd);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this,
                &RealUdpSocket::deliverPending);
        return true;
    }

    // A handler that runs a nested event loop must not start a second delivery, which would
    // hand on later datagrams before earlier ones: only then is the notifier turned off
    // until the first delivery ends. Turning it off and on for every wake-up would cost the
    // event loop a wake-up signal each time, several system calls per datagram.
    void deliverPending() {
        if (m_delivering) {
            m_notifier->setEnabled(false);
            return;
        }
        const QPointer<RealUdpSocket> alive(this);
        const int readingFd = m_fd;
        m_delivering = true;
        QElapsedTimer held;
        held.start();
        while (alive && m_fd == readingFd && held.elapsed() < MaxDeliveryMs) {
            QList<Datagram> batch = receiveBatch();
            if (batch.isEmpty())
                batch = awaitBatch(held);
            for (const Datagram& datagram : batch) {
                if (!alive || m_fd != readingFd)
                    return;
                emit received(datagram);
            }
            // Fewer than a full batch: drained (or an ICMP report, which an unconnected
            // socket ignores), unless an answer is awaited.
            if (batch.isEmpty() || (batch.size() < ReceiveSlots && m_answerWait.count() == 0))
                break;
        }
        if (!alive || m_fd != readingFd)
            return;
        m_delivering = false;
        if (!m_notifier->isEnabled())
            m_notifier->setEnabled(true);
    }

    // The next datagrams within the answer wait; none once the event loop has waited
    // MaxDeliveryMs since it last ran.
    QList<Datagram> awaitBatch(const QElapsedTimer& held) {
        QList<Datagram> batch;
        if (m_answerWait.count() == 0 || held.elapsed() >= MaxDeliveryMs)
            return batch;
        QElapsedTimer waited;
        waited.start();
        const qint64 waitNs = std::chrono::nanoseconds(m_answerWait).count();
        while (batch.isEmpty() && waited.nsecsElapsed() < waitNs)
            batch = receiveBatch();
        return batch;
    }

    // Up to ReceiveSlots waiting datagrams, copied out of the slots before any is handed on.
    QList<Datagram> receiveBatch() {
        if (!m_receiveSlots) // not zero-filled: untouched pages are never made resident
            m_receiveSlots =
                std::make_unique_for_overwrite<char[]>(ReceiveSlots * MaxDatagramBytes);
        std::array<iovec, ReceiveSlots> parts{};
        std::array<sockaddr_in, ReceiveSlots> senders{};
        std::array<mmsghdr, ReceiveSlots> messages{};
        for (int i = 0; i < ReceiveSlots; ++i) {
            parts[i] = {m_receiveSlots.get() + i * MaxDatagramBytes, MaxDatagramBytes};
            messages[i].msg_hdr.msg_name = &senders[i];
            messages[i].msg_hdr.msg_namelen = sizeof senders[i];
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int count = ::recvmmsg(m_fd, messages.data(), ReceiveSlots, MSG_DONTWAIT, nullptr);
        QList<Datagram> batch;
        batch.reserve(std::max(count, 0));
        for (int i = 0; i < count; ++i) {
            batch.append({QByteArray(static_cast<const char*>(parts[i].iov_base),
                                     qsizetype(messages[i].msg_len)),
                          Ipv4Address(ntohl(senders[i].sin_addr.s_addr)),
                          ntohs(senders[i].sin_port), localPort()});
        }
        return batch;
    }

    bool sendOne(const QByteArray& data, const Ipv4Address& to, quint16 port) {
        const sockaddr_in address = socketAddress(to.toIPv4Address(), port);
        const ssize_t sent = ::sendto(m_fd, data.constData(), static_cast<size_t>(data.size()), 0,
                                      reinterpret_cast<const sockaddr*>(&address), sizeof address);
        return sent == data.size();
    }

    // From the interface's address and out of that interface, whatever the routes say.
    bool sendVia(const QByteArray& data, const LocalInterface& via, quint16 port, QString* error) {
        sockaddr_in address = socketAddress(via.broadcast.toIPv4Address(), port);
        iovec part{const_cast<char*>(data.constData()), static_cast<size_t>(data.size())};
        std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
        msghdr message{};
        message.msg_name = &address;
        message.msg_namelen = sizeof address;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_ifindex = static_cast<int>(::if_nametoindex(via.name.toLocal8Bit().constData()));
        info.ipi_spec_dst.s_addr = htonl(via.address.toIPv4Address());
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
        if (::sendmsg(m_fd, &message, 0) == data.size())
            return true;
        if (error)
            *error = QStringLiteral("%1: %2").arg(via.name,
                                                  QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }

    bool sendThroughEachInterface(const QByteArray& data, quint16 port) {
        bool sentAny = false;
        for (const LocalInterface& local : m_network.interfaces()) {
            if (!local.broadcast.isNull())
                sentAny = sendOne(data, local.broadcast, port) || sentAny;
        }
        return sentAny;
    }

    const RealUdpNetwork& m_network;
    int m_fd = -1;
    bool m_bound = false;
    mutable quint16 m_port = 0; // 0: not yet known
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::chrono::microseconds m_answerWait{0};
    bool m_delivering = false;              // a delivery of the open socket runs (perhaps nested)
    std::unique_ptr<char[]> m_receiveSlots; // ReceiveSlots datagrams, from the first read
};

std::unique_ptr<UdpSocket> RealUdpNetwork::createSocket() {
    return std::make_unique<RealUdpSocket>(*this);
}

} // namespace

std::unique_ptr<UdpNetwork> createRealUdpNetwork() {
    return std::make_unique<RealUdpNetwork>();
}

} // namespace platform
