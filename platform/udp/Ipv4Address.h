// An IPv4 address, the only kind the UDP layer speaks. The suite's own type rather than
// Qt Network's, so that programs that need no TCP do not load Qt Network and the
// libraries it brings (Kerberos, proxy resolution) at every start.
#pragma once

#include <QString>

namespace platform {

class Ipv4Address {
public:
    enum SpecialAddress { Broadcast, LocalHost, AnyIPv4 };

    // The null address: no address at all, unlike 0.0.0.0.
    Ipv4Address() = default;
    explicit Ipv4Address(quint32 hostOrder) : m_value(hostOrder), m_null(false) {}
    explicit Ipv4Address(SpecialAddress special);
    // A dotted quad such as "192.168.0.7"; anything else gives the null address.
    explicit Ipv4Address(const QString& dotted);

    bool isNull() const { return m_null; }
    // In host byte order; 0 for the null address.
    quint32 toIPv4Address() const { return m_value; }
    // The dotted quad; empty for the null address.
    QString toString() const;
    bool isLoopback() const { return !m_null && (m_value >> 24) == 127; }

    friend bool operator==(const Ipv4Address&, const Ipv4Address&) = default;

private:
    quint32 m_value = 0;
    bool m_null = true;
};

} // namespace platform
