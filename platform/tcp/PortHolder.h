// Which program listens on a local TCP port, as far as the system tells this user: from
// the socket tables in /proc/net and the descriptors in /proc/<pid>/fd that are readable.
#pragma once

#include <QString>

namespace platform {

// "ncat (process 1234)", or empty when no readable process holds a listening socket on it.
QString tcpPortHolder(quint16 port);

// For tests: the same from another root than /proc.
QString tcpPortHolder(quint16 port, const QString& procRoot);

} // namespace platform
