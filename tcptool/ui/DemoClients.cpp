/*
 * Opens three loopback connections when constructed and drives them from one timer: a tick sends
 * the lines that are due, then empties the receive buffers without blocking. A client's enum value
 * is its index in m_fds, where -1 means not connected, so sending, draining and closing pass over
 * it. After Rounds ticks, or on destruction, the timer stops and the descriptors are closed.
 */
#include "DemoClients.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace tcptool {
namespace {

enum Client { Sensor, Panel, Logger };

int connectLoopback(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

DemoClients::DemoClients(quint16 port, int roundMs, QObject* parent) : QObject(parent) {
    for (int& fd : m_fds)
        fd = connectLoopback(port);
    connect(&m_timer, &QTimer::timeout, this, &DemoClients::round);
    m_timer.start(roundMs);
}

DemoClients::~DemoClients() {
    closeAll();
}

int DemoClients::connectedCount() const {
    return static_cast<int>(
        std::count_if(m_fds.begin(), m_fds.end(), [](int fd) { return fd >= 0; }));
}

void DemoClients::round() {
    ++m_round;
    const QByteArray count = QByteArray::number(m_round);
    // The reading cycles every 17 rounds between 20.0 and 24.0: round 5 gives 20 + 5/4 = 21.25,
    // round 17 is back at 20.0.
    say(Sensor,
        "sensor: temperature " + QByteArray::number(20.0 + (m_round % 17) / 4.0) + " C\r\n");
    if (m_round % 3 == 0)
        say(Panel, "panel: status OK, round " + count + "\r\n");
    // Sensor and panel discard what they read, so that data relayed to them does not pile up in
    // the server's queues.
    drain(Sensor);
    drain(Panel);
    m_loggerReceived += drain(Logger);
    if (m_round % 4 == 0)
        say(Logger, "logger: " + QByteArray::number(m_loggerReceived) + " bytes relayed to me\r\n");
    if (m_round >= Rounds)
        closeAll();
}

void DemoClients::say(int client, const QByteArray& line) {
    if (m_fds[client] >= 0)
        ::send(m_fds[client], line.constData(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

qint64 DemoClients::drain(int client) {
    char buffer[4096];
    qint64 total = 0;
    // Bounded: what a few rounds can have brought.
    for (int reads = 0; m_fds[client] >= 0 && reads < 64; ++reads) {
        const ssize_t got = ::recv(m_fds[client], buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

// Setting -1 makes a second call harmless: the destructor runs this again after the last round.
void DemoClients::closeAll() {
    m_timer.stop();
    for (int& fd : m_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace tcptool
