/*
 * Converts IPv4 addresses between dotted text and a number in host byte order; text that does not
 * parse leaves the member defaults, null with value 0.
 */
#include "Ipv4Address.h"

#include <arpa/inet.h>

namespace platform {
namespace {

quint32 specialValue(Ipv4Address::SpecialAddress special) {
    switch (special) {
    case Ipv4Address::Broadcast:
        return 0xFFFFFFFFu;
    case Ipv4Address::LocalHost:
        return 0x7F000001u;
    case Ipv4Address::AnyIPv4:
        break;
    }
    return 0;
}

} // namespace

Ipv4Address::Ipv4Address(SpecialAddress special) : Ipv4Address(specialValue(special)) {}

Ipv4Address::Ipv4Address(const QString& dotted) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, dotted.toLatin1().constData(), &parsed) == 1) {
        m_value = ntohl(parsed.s_addr);
        m_null = false;
    }
}

QString Ipv4Address::toString() const {
    if (m_null)
        return {};
    // Written by hand: a search formats the sender of every reply.
    char text[INET_ADDRSTRLEN];
    char* end = text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned part = (m_value >> shift) & 0xFF;
        if (part >= 100)
            *end++ = static_cast<char>('0' + part / 100);
        if (part >= 10)
            *end++ = static_cast<char>('0' + part / 10 % 10);
        *end++ = static_cast<char>('0' + part % 10);
        if (shift > 0)
            *end++ = '.';
    }
    return QString::fromLatin1(text, end - text);
}

} // namespace platform
