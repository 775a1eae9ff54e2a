// Who holds a local UDP port, as far as the system tells this user: the sockets bound to
// it from /proc/net/udp and udp6, and the processes whose descriptors lead to them.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace platform {

struct PortHolder {
    qint64 pid = 0;
    QString program; // the process's command name
};

struct PortHolders {
    bool socketFound = false;     // a socket on the port is listed at all
    std::optional<uint> ownerUid; // of the first such socket
    QList<PortHolder> processes;  // empty when their descriptors are not readable
};

// procRoot: "/proc", or a folder laid out like it for tests.
PortHolders udpPortHolders(quint16 port, const QString& procRoot = QStringLiteral("/proc"));

// The user name of a uid, or the number when the system has no name for it.
QString userName(uint uid);

} // namespace platform
