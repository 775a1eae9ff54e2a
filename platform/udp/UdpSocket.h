// The UDP seam of the suite: one small interface with a real implementation
// (the system's sockets) and an in-process virtual LAN (VirtualLan.h) for tests and demos.
#pragma once

#include "Ipv4Address.h"
#include "PortHolders.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace platform {

struct Datagram {
    QByteArray data;
    Ipv4Address sender; // plain IPv4
    quint16 senderPort = 0;
    quint16 localPort = 0; // the local port that received it
};

struct LocalInterface {
    Ipv4Address address;
    Ipv4Address netmask;
    Ipv4Address broadcast; // null when the interface cannot broadcast
    QString name;          // as the system names it: "eth0", "wlp2s0"
};

// One UDP endpoint, bound to a port on all local IPv4 addresses with broadcast allowed.
// Received datagrams are emitted on the owning (window's) thread, one at a time, in
// arrival order.
class UdpSocket : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~UdpSocket() override = default;

    // Exclusive IPv4 bind. On failure returns false and, if given, a reason such as
    // "port 67 is in use" or "no permission to bind port 67".
    virtual bool bind(quint16 port, QString* error = nullptr) = 0;
    // The errno of the last bind that failed (EADDRINUSE, EACCES, ...), 0 after one that
    // succeeded: the cause as data, for callers that say it in their own language.
    int lastBindError() const { return m_lastBindError; }
    virtual void close() = 0;
    virtual bool isBound() const = 0;
    virtual quint16 localPort() const = 0;

    // Sends one datagram. A limited broadcast (255.255.255.255) that the system refuses
    // is sent once through each up interface that can broadcast instead. While the
    // network has a broadcast interface, a broadcast goes out of that one only, from its
    // address to its broadcast address.
    virtual bool send(const QByteArray& data, const Ipv4Address& to, quint16 port,
                      QString* error = nullptr) = 0;

    // For a lock-step exchange whose peer answers within microseconds: once the waiting
    // datagrams are handed on, wait up to this long for the next one before going back to
    // the event loop, which would sleep and be woken for it (most of a short round trip).
    // The event loop still runs every few milliseconds. Zero (the default): no waiting.
    virtual void setAnswerWait(std::chrono::microseconds wait) { Q_UNUSED(wait); }

signals:
    void received(const platform::Datagram& datagram);

protected:
    void setLastBindError(int error) { m_lastBindError = error; }

private:
    int m_lastBindError = 0;
};

// The network as one program sees it: makes its sockets and knows the PC's own addresses.
class UdpNetwork {
public:
    virtual ~UdpNetwork() = default;

    virtual std::unique_ptr<UdpSocket> createSocket() = 0;

    // Every up IPv4 interface address of the PC, never loopback and never the host
    // name's address. Cheap to call per datagram (implementations cache).
    virtual QList<LocalInterface> interfaces() const = 0;

    QList<Ipv4Address> localAddresses() const;
    // Asked for every received datagram; implementations may answer from a faster table.
    virtual bool isOwnAddress(const Ipv4Address& address) const;
    // The local interface whose subnet holds target, if any.
    std::optional<LocalInterface> interfaceFacing(const Ipv4Address& target) const;
    std::optional<LocalInterface> interfaceNamed(const QString& name) const;

    // Every broadcast of this network's sockets leaves through via only (nullopt: all
    // interfaces, the system's choice).
    void setBroadcastInterface(std::optional<LocalInterface> via) {
        m_broadcastVia = std::move(via);
    }
    const std::optional<LocalInterface>& broadcastInterface() const { return m_broadcastVia; }
    // True for the limited broadcast and for any local interface's broadcast address.
    bool isBroadcast(const Ipv4Address& address) const;

    // Who holds a local port that could not be bound, where the system tells; the
    // default knows nobody.
    virtual PortHolders holdersOf(quint16 port) const;

private:
    std::optional<LocalInterface> m_broadcastVia;
};

// Real sockets on the PC's interfaces.
std::unique_ptr<UdpNetwork> createRealUdpNetwork();

} // namespace platform
Q_DECLARE_METATYPE(platform::Datagram)
