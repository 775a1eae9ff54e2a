#include "TcpConnection.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ttybridge {

namespace {

constexpr int KeepAliveIdleSeconds = 10;
constexpr int KeepAliveIntervalSeconds = 5;
constexpr int KeepAliveProbes = 4;
constexpr unsigned UnacknowledgedTimeoutMs = 30000;

void setOption(int descriptor, int level, int name, int value) {
    ::setsockopt(descriptor, level, name, &value, sizeof value);
}

} // namespace

QString connectionCause(int code, quint16 port) {
    QString text = QString::fromLocal8Bit(std::strerror(code));
    switch (code) {
    case ECONNREFUSED:
        return QStringLiteral("%1 (nothing listens on port %2: is the module's port in work mode "
                              "TCP Server with local port %2?)")
            .arg(text)
            .arg(port);
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
        return QStringLiteral("%1 (is the module on, wired, and in this PC's network?)").arg(text);
    case ECONNRESET:
    case EPIPE:
        return QStringLiteral("%1 (the module restarted, or another client took its place)")
            .arg(text);
    default:
        return text;
    }
}

ConnectAttempt startConnecting(const QString& host, quint16 port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(QFile::encodeName(host).constData(),
                                     QByteArray::number(port).constData(), &hints, &found);
    if (lookup != 0)
        return {-1, false,
                QStringLiteral("the address %1 is unknown (%2): check the name or give the "
                               "module's IP address")
                    .arg(host, QString::fromLocal8Bit(::gai_strerror(lookup)))};
    const int descriptor =
        ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    ConnectAttempt attempt{descriptor, false, {}};
    if (descriptor < 0 ||
        (::connect(descriptor, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS)) {
        attempt.cause = connectionCause(errno, port);
        if (descriptor >= 0)
            ::close(descriptor);
        attempt.descriptor = -1;
    } else {
        attempt.connected = errno != EINPROGRESS;
    }
    ::freeaddrinfo(found);
    return attempt;
}

QString connectResult(int descriptor, quint16 port) {
    int code = 0;
    socklen_t length = sizeof code;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &code, &length) != 0)
        code = errno;
    return code == 0 ? QString() : connectionCause(code, port);
}

void tuneConnection(int descriptor) {
    setOption(descriptor, IPPROTO_TCP, TCP_NODELAY, 1);
    setOption(descriptor, SOL_SOCKET, SO_KEEPALIVE, 1);
    setOption(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, KeepAliveIdleSeconds);
    setOption(descriptor, IPPROTO_TCP, TCP_KEEPINTVL, KeepAliveIntervalSeconds);
    setOption(descriptor, IPPROTO_TCP, TCP_KEEPCNT, KeepAliveProbes);
    setOption(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT, int(UnacknowledgedTimeoutMs));
}

} // namespace ttybridge
