/*
 * Carries datagrams between in-process sockets without touching the system's network. A socket's
 * send() hands the datagram to the LAN, which applies the drop filter at once and queues the rest
 * for the event loop; on arrival it picks one socket per reached host and has it emit the
 * datagram. Hosts keep plain pointers to their sockets, which enter and leave that list in their
 * constructor and destructor, so a socket must not outlive its host.
 */
#include "VirtualLan.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform {

namespace {
constexpr quint16 FirstEphemeralPort = 49152;
}

class VirtualHost;

class VirtualSocket final : public UdpSocket {
public:
    explicit VirtualSocket(VirtualHost& host);
    ~VirtualSocket() override;

    bool bind(quint16 port, QString* error) override;
    void close() override { m_port = 0; }
    bool isBound() const override { return m_port != 0; }
    quint16 localPort() const override { return m_port; }
    bool send(const QByteArray& data, const Ipv4Address& to, quint16 toPort,
              QString* error) override;

    void deliver(const Datagram& datagram) { emit received(datagram); }

private:
    VirtualHost& m_host;
    quint16 m_port = 0;
};

class VirtualHost final : public UdpNetwork {
public:
    VirtualHost(VirtualLan::Impl& lan, const Ipv4Address& address, const Ipv4Address& netmask)
        : lan(lan), address(address), netmask(netmask) {}

    std::unique_ptr<UdpSocket> createSocket() override {
        return std::make_unique<VirtualSocket>(*this);
    }

    QList<LocalInterface> interfaces() const override {
        return {{address, netmask, broadcastAddress(), QStringLiteral("vlan0")}};
    }

    Ipv4Address broadcastAddress() const {
        return Ipv4Address(address.toIPv4Address() | ~netmask.toIPv4Address());
    }

    bool portTaken(quint16 port) const {
        return std::any_of(sockets.begin(), sockets.end(),
                           [port](const VirtualSocket* s) { return s->localPort() == port; });
    }

    // Takes the lowest free port from 49152 up, so a test gets the same numbers on each run, and a
    // released port is handed out again.
    quint16 freeEphemeralPort() const {
        quint16 port = FirstEphemeralPort;
        while (portTaken(port))
            ++port;
        return port;
    }

    // One match is enough: bind() refuses a port that another socket of this host holds.
    VirtualSocket* socketOn(quint16 port) const {
        const auto found =
            std::find_if(sockets.begin(), sockets.end(),
                         [port](const VirtualSocket* s) { return s->localPort() == port; });
        return found == sockets.end() ? nullptr : *found;
    }

    VirtualLan::Impl& lan;
    const Ipv4Address address;
    const Ipv4Address netmask;
    std::vector<VirtualSocket*> sockets;
};

struct VirtualLan::Impl {
    std::vector<std::unique_ptr<VirtualHost>> hosts;
    DropFilter dropFilter;
    QObject deliveryContext; // pending deliveries die with the LAN

    // There is no routing: a unicast address reaches its host whatever the subnets, while a subnet
    // broadcast reaches only hosts whose own address and netmask yield it.
    bool reaches(const VirtualHost& host, const Ipv4Address& to) const {
        return to == Ipv4Address(Ipv4Address::Broadcast) || to == host.address ||
               to == host.broadcastAddress();
    }

    // The filter runs while the sender is still in send(), which reports success even for a
    // dropped datagram. The queued call holds copies, as the caller's arguments are gone by then.
    void post(const Datagram& datagram, const Ipv4Address& to, quint16 toPort) {
        if (dropFilter && dropFilter(datagram, to, toPort))
            return;
        QMetaObject::invokeMethod(
            &deliveryContext, [this, datagram, to, toPort] { deliver(datagram, to, toPort); },
            Qt::QueuedConnection);
    }

    // Recipients are looked up on arrival, so a socket closed in between gets nothing.
    void deliver(Datagram datagram, const Ipv4Address& to, quint16 toPort) {
        // Collected before anything is emitted, because a handler may create or destroy sockets
        // and so change the lists walked here. A socket destroyed by an earlier recipient's
        // handler turns null and is skipped.
        std::vector<QPointer<VirtualSocket>> recipients;
        for (const auto& host : hosts) {
            if (!reaches(*host, to))
                continue;
            if (VirtualSocket* socket = host->socketOn(toPort))
                recipients.emplace_back(socket);
        }
        datagram.localPort = toPort;
        for (const QPointer<VirtualSocket>& socket : recipients) {
            if (socket)
                socket->deliver(datagram);
        }
    }
};

VirtualSocket::VirtualSocket(VirtualHost& host) : m_host(host) {
    host.sockets.push_back(this);
}

VirtualSocket::~VirtualSocket() {
    // A pointer left behind would be followed by the next port lookup on this host.
    std::erase(m_host.sockets, this);
}

bool VirtualSocket::bind(quint16 wanted, QString* error) {
    // Gives up the socket's own port before the check, so binding again to the same port does not
    // clash with itself. After a failure the socket is left unbound.
    m_port = 0;
    if (wanted != 0 && m_host.portTaken(wanted)) {
        setLastBindError(EADDRINUSE);
        if (error)
            *error = QStringLiteral("port %1 is in use").arg(wanted);
        return false;
    }
    setLastBindError(0);
    m_port = wanted != 0 ? wanted : m_host.freeEphemeralPort();
    return true;
}

bool VirtualSocket::send(const QByteArray& data, const Ipv4Address& to, quint16 toPort,
                         QString* error) {
    if (to.isNull() || toPort == 0) {
        if (error)
            *error = QStringLiteral("invalid destination");
        return false;
    }
    if (m_port == 0)
        m_port = m_host.freeEphemeralPort(); // a real socket binds on its first send too
    const auto& via = m_host.broadcastInterface();
    const bool redirected = via && m_host.isBroadcast(to);
    m_host.lan.post(Datagram{data, m_host.address, m_port, 0}, redirected ? via->broadcast : to,
                    toPort);
    return true;
}

VirtualLan::VirtualLan() : m_impl(std::make_unique<Impl>()) {}

VirtualLan::~VirtualLan() = default;

UdpNetwork& VirtualLan::addHost(const Ipv4Address& address, const Ipv4Address& netmask) {
    // Each host is allocated on its own, so the returned reference stays valid when the vector
    // grows.
    m_impl->hosts.push_back(std::make_unique<VirtualHost>(*m_impl, address, netmask));
    return *m_impl->hosts.back();
}

void VirtualLan::setDropFilter(DropFilter filter) {
    m_impl->dropFilter = std::move(filter);
}

} // namespace platform
