/*
 * Answers questions about a network's addresses by walking the list that interfaces() returns, so
 * an implementation has to supply only that list, and may override the lookups that need to be
 * faster.
 */
#include "UdpSocket.h"

namespace platform {

QList<Ipv4Address> UdpNetwork::localAddresses() const {
    QList<Ipv4Address> addresses;
    for (const LocalInterface& local : interfaces())
        addresses.append(local.address);
    return addresses;
}

bool UdpNetwork::isOwnAddress(const Ipv4Address& address) const {
    for (const LocalInterface& local : interfaces()) {
        if (local.address == address)
            return true;
    }
    return false;
}

std::optional<LocalInterface> UdpNetwork::interfaceFacing(const Ipv4Address& target) const {
    const quint32 wanted = target.toIPv4Address();
    for (const LocalInterface& local : interfaces()) {
        const quint32 mask = local.netmask.toIPv4Address();
        if ((local.address.toIPv4Address() & mask) == (wanted & mask))
            return local;
    }
    return std::nullopt;
}

std::optional<LocalInterface> UdpNetwork::interfaceNamed(const QString& name) const {
    for (const LocalInterface& local : interfaces()) {
        if (local.name == name)
            return local;
    }
    return std::nullopt;
}

bool UdpNetwork::isBroadcast(const Ipv4Address& address) const {
    if (address == Ipv4Address(Ipv4Address::Broadcast))
        return true;
    for (const LocalInterface& local : interfaces()) {
        // An interface that cannot broadcast holds a null address here, which must not match a
        // null argument.
        if (!local.broadcast.isNull() && local.broadcast == address)
            return true;
    }
    return false;
}

PortHolders UdpNetwork::holdersOf(quint16) const {
    return {};
}

} // namespace platform
