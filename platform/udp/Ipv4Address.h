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
    explicit Ipv4Address(quint32 hostOrder) : value_(hostOrder), null_(false) {}
    explicit Ipv4Address(SpecialAddress special);
    // A dotted quad such as "192.168.0.7"; anything else gives the null address.
    explicit Ipv4Address(const QString& dotted);

    bool isNull() const { return null_; }
    // In host byte order; 0 for the null address.
    quint32 toIPv4Address() const { return value_; }
    // The dotted quad; empty for the null address.
    QString toString() const;
    bool isLoopback() const { return !null_ && (value_ >> 24) == 127; }

    friend bool operator==(const Ipv4Address&, const Ipv4Address&) = default;

private:
    quint32 value_ = 0;
    bool null_ = true;
};

} // namespace platform
