// An in-process LAN: hosts with their own IPv4 addresses whose sockets exchange
// datagrams through the event loop. A limited or subnet broadcast reaches every socket
// bound to that port, the sender's own included, as a real LAN echoes broadcasts.
#pragma once

#include "UdpSocket.h"

#include <functional>

namespace platform {

class VirtualLan {
public:
    VirtualLan();
    ~VirtualLan();
    VirtualLan(const VirtualLan&) = delete;
    VirtualLan& operator=(const VirtualLan&) = delete;

    // A new host on the LAN; its network lives as long as the LAN, and every socket made
    // from it must be destroyed before the LAN.
    UdpNetwork& addHost(const Ipv4Address& address,
                        const Ipv4Address& netmask = Ipv4Address(QStringLiteral("255.255.255.0")));

    // Test hook: return true to drop a datagram in flight (loss injection).
    using DropFilter =
        std::function<bool(const Datagram& datagram, const Ipv4Address& to, quint16 toPort)>;
    void setDropFilter(DropFilter filter);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
