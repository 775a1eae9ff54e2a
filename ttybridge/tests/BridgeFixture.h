// What the end-to-end tests of ttybridge share: the bridge as a child process whose JSON
// status lines the test reads, raw descriptors for devices and sockets, and a full-duplex
// pump that moves bytes both ways at once within a deadline.
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

namespace fixture {

inline QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A device opened as a program opens a serial port, in raw mode, not blocking.
inline int openDevice(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    if (fd >= 0 && ::tcgetattr(fd, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    return fd;
}

// Sends toB into a and toA into b at the same time, and gathers what comes out of each.
struct Pumped {
    QByteArray atA;
    QByteArray atB;
};
inline Pumped pump(int a, const QByteArray& toB, int b, const QByteArray& toA, qsizetype expectAtA,
                   qsizetype expectAtB, int timeoutMs) {
    Pumped got;
    qsizetype sentToB = 0;
    qsizetype sentToA = 0;
    QDeadlineTimer deadline(timeoutMs);
    char buffer[65536];
    while (!deadline.hasExpired() && (got.atA.size() < expectAtA || got.atB.size() < expectAtB ||
                                      sentToB < toB.size() || sentToA < toA.size())) {
        pollfd fds[2] = {{a, short(POLLIN | (sentToB < toB.size() ? POLLOUT : 0)), 0},
                         {b, short(POLLIN | (sentToA < toA.size() ? POLLOUT : 0)), 0}};
        if (::poll(fds, 2, 50) <= 0)
            continue;
        if (fds[0].revents & POLLOUT) {
            const ssize_t n = ::write(a, toB.constData() + sentToB,
                                      size_t(qMin<qsizetype>(toB.size() - sentToB, 4096)));
            sentToB += qMax<ssize_t>(n, 0);
        }
        if (fds[1].revents & POLLOUT) {
            const ssize_t n = ::write(b, toA.constData() + sentToA,
                                      size_t(qMin<qsizetype>(toA.size() - sentToA, 4096)));
            sentToA += qMax<ssize_t>(n, 0);
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(a, buffer, sizeof buffer);
            got.atA.append(buffer, qMax<ssize_t>(n, 0));
        }
        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(b, buffer, sizeof buffer);
            got.atB.append(buffer, qMax<ssize_t>(n, 0));
        }
    }
    return got;
}

// What arrives on fd within timeoutMs, stopping early once count bytes are there.
inline QByteArray readFor(int fd, qsizetype count, int timeoutMs) {
    QByteArray got;
    QDeadlineTimer deadline(timeoutMs);
    char buffer[65536];
    while (got.size() < count && !deadline.hasExpired()) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 50) > 0)
            got.append(buffer, qMax<ssize_t>(::read(fd, buffer, sizeof buffer), 0));
    }
    return got;
}

// Writes all of bytes to a non-blocking fd within timeoutMs; how many went.
inline qsizetype writeAll(int fd, const QByteArray& bytes, int timeoutMs) {
    qsizetype sent = 0;
    QDeadlineTimer deadline(timeoutMs);
    while (sent < bytes.size() && !deadline.hasExpired()) {
        pollfd ready{fd, POLLOUT, 0};
        if (::poll(&ready, 1, 50) > 0)
            sent += qMax<ssize_t>(
                ::write(fd, bytes.constData() + sent, size_t(bytes.size() - sent)), 0);
    }
    return sent;
}

inline QString bridgePath() {
    return QStringLiteral(TTYBRIDGE_PATH);
}

class BridgeProcess {
public:
    explicit BridgeProcess(const QStringList& arguments) {
        m_process.setProgram(bridgePath());
        m_process.setArguments(arguments + QStringList{QStringLiteral("--json-status")});
        m_process.start();
    }
    ~BridgeProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    BridgeProcess(const BridgeProcess&) = delete;
    BridgeProcess& operator=(const BridgeProcess&) = delete;

    QProcess& process() { return m_process; }

    // The next status line of that event (earlier lines of other events are passed over).
    QJsonObject waitFor(const QString& event, int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (m_process.canReadLine()) {
                QJsonObject line = QJsonDocument::fromJson(m_process.readLine()).object();
                m_seen << line;
                if (line.value(QStringLiteral("event")).toString() == event)
                    return line;
            }
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return {};
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
    }
    // The device from the start line, read now or earlier.
    QString device() {
        for (const QJsonObject& line : std::as_const(m_seen)) {
            if (line.value(QStringLiteral("event")).toString() == QLatin1String("started"))
                return line.value(QStringLiteral("device")).toString();
        }
        return waitFor(QStringLiteral("started")).value(QStringLiteral("device")).toString();
    }
    // Stops it as systemd or Ctrl-C would; true when it ended by itself with status 0.
    bool stop() {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        return m_process.waitForFinished(5000) && m_process.exitStatus() == QProcess::NormalExit &&
               m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    QList<QJsonObject> m_seen;
};

// A TCP listener on loopback, as a module's port in work mode TCP Server is.
class Listener {
public:
    explicit Listener(quint16 port = 0) { listen(port); }
    ~Listener() { close(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    quint16 port() const { return m_port; }
    void listen(quint16 port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 4) != 0)
            qFatal("cannot listen on loopback port %u", unsigned(port));
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // The next connection, non-blocking; -1 when none came in time.
    int accept(int timeoutMs = 5000) {
        pollfd ready{m_fd, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0)
            return -1;
        return ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace fixture
