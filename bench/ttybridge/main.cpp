// ttybridge against socat as the bridge between a pseudo-terminal and a TCP port on
// loopback: the same load through each (bytes one way, then the other; then small messages
// echoed back by the TCP side), and the ratios. Prints figures; checks nothing.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Figures {
    double upMibPerSecond = 0;   // device to TCP
    double downMibPerSecond = 0; // TCP to device
    double roundTripMicroseconds = 0;
    double processorMsPerMib = 0; // the bridge's own processor time for the streams
};

// Processor time (user and system) the process has used so far, in milliseconds.
double processorMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // Fields 14 and 15 of the file (user and system ticks), counted after the name.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) * 1000.0 /
           double(::sysconf(_SC_CLK_TCK));
}

int listenOnLoopback(quint16* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 1) != 0)
        qFatal("cannot listen on loopback");
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

int openRaw(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY);
    termios settings{};
    ::tcgetattr(fd, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(fd, TCSANOW, &settings);
    return fd;
}

// Moves count bytes from `from` to `to` (both blocking descriptors on either side of the
// bridge) with one writer thread; returns MiB per second.
double stream(int from, int to, qsizetype count) {
    const QByteArray block(65536, '\x5A');
    QElapsedTimer timer;
    timer.start();
    QThread* writer = QThread::create([&] {
        for (qsizetype sent = 0; sent < count;) {
            const ssize_t n = ::write(from, block.constData(),
                                      size_t(std::min<qsizetype>(block.size(), count - sent)));
            if (n <= 0)
                return;
            sent += n;
        }
    });
    writer->start();
    std::vector<char> buffer(65536);
    for (qsizetype got = 0; got < count;) {
        const ssize_t n = ::read(to, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        got += n;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    writer->wait();
    delete writer;
    return double(count) / (1024.0 * 1024.0) / seconds;
}

// Median time for 32 bytes written to the device to come back from a TCP echo.
double roundTrip(int device, int peer, int trips) {
    const QByteArray message(32, '\x11');
    std::vector<double> times;
    char buffer[256];
    for (int trip = 0; trip < trips; ++trip) {
        QElapsedTimer timer;
        timer.start();
        if (::write(device, message.constData(), size_t(message.size())) != message.size())
            break;
        for (qsizetype atPeer = 0; atPeer < message.size();) {
            const ssize_t n = ::read(peer, buffer, sizeof buffer);
            if (n <= 0)
                return 0;
            atPeer += n;
        }
        if (::write(peer, message.constData(), size_t(message.size())) != message.size())
            break;
        for (qsizetype back = 0; back < message.size();) {
            const ssize_t n = ::read(device, buffer, sizeof buffer);
            if (n <= 0)
                return 0;
            back += n;
        }
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

bool waitForLink(const QString& path) {
    for (int tries = 0; tries < 250 && !QFile::exists(path); ++tries)
        QThread::msleep(20);
    return QFile::exists(path);
}

Figures measure(const QString& program, const QStringList& arguments, const QString& link,
                int listener, qsizetype bytes, int trips) {
    QProcess bridge;
    bridge.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bridge.start(program, arguments);
    Figures figures;
    const int peer = waitForLink(link) ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    if (peer < 0) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(program));
        return figures;
    }
    const int one = 1;
    ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    QThread::msleep(200);
    const int device = openRaw(link);
    const double processorBefore = processorMs(bridge.processId());
    figures.upMibPerSecond = stream(device, peer, bytes);
    figures.downMibPerSecond = stream(peer, device, bytes);
    figures.processorMsPerMib =
        (processorMs(bridge.processId()) - processorBefore) / double(2 * (bytes >> 20));
    figures.roundTripMicroseconds = roundTrip(device, peer, trips);
    ::close(device);
    ::close(peer);
    bridge.terminate();
    bridge.waitForFinished(5000);
    return figures;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The median of each figure over the rounds.
Figures medians(const std::vector<Figures>& rounds) {
    std::vector<double> up, down, trip, processor;
    for (const Figures& figures : rounds) {
        up.push_back(figures.upMibPerSecond);
        down.push_back(figures.downMibPerSecond);
        trip.push_back(figures.roundTripMicroseconds);
        processor.push_back(figures.processorMsPerMib);
    }
    return {median(up), median(down), median(trip), median(processor)};
}

} // namespace

// The two bridges take turns, round after round, so a change in the machine's load falls on
// both alike; each figure is the median of its rounds.
int main(int argc, char** argv) {
    qsizetype mib = 16;
    int trips = 1000;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (qstrcmp(argv[i], "--mib") == 0)
            mib = QByteArray(argv[i + 1]).toLongLong();
        else if (qstrcmp(argv[i], "--trips") == 0)
            trips = QByteArray(argv[i + 1]).toInt();
        else if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = QByteArray(argv[i + 1]).toInt();
    }
    QTemporaryDir folder;
    quint16 port = 0;
    const int listener = listenOnLoopback(&port);
    const QString target = QStringLiteral("TCP:127.0.0.1:%1").arg(port);
    const QString ownLink = folder.filePath(QStringLiteral("ttybridge"));
    const QString socatLink = folder.filePath(QStringLiteral("socat"));
    std::vector<Figures> ownRounds, socatRounds;
    for (int round = 0; round < rounds; ++round) {
        ownRounds.push_back(
            measure(QStringLiteral(TTYBRIDGE_PATH),
                    {QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--link"), ownLink},
                    ownLink, listener, mib << 20, trips));
        socatRounds.push_back(measure(QStringLiteral("socat"),
                                      {QStringLiteral("PTY,raw,echo=0,link=") + socatLink, target},
                                      socatLink, listener, mib << 20, trips));
    }
    const Figures own = medians(ownRounds);
    const Figures socat = medians(socatRounds);
    std::printf(
        "%lld MiB each way and %d round trips of 32 bytes per round, %d rounds, on loopback\n",
        qint64(mib), trips, rounds);
    std::printf("%-22s %10s %10s %15s %14s\n", "", "up MiB/s", "down MiB/s", "round trip us",
                "processor ms/MiB");
    for (const auto& [name, figures] :
         {std::pair{"ttybridge", own}, std::pair{"socat PTY,raw,echo=0", socat}})
        std::printf("%-22s %10.1f %10.1f %15.1f %14.2f\n", name, figures.upMibPerSecond,
                    figures.downMibPerSecond, figures.roundTripMicroseconds,
                    figures.processorMsPerMib);
    std::printf("ratio (ttybridge/socat): throughput up %.2fx, down %.2fx (target >= 1.0x); "
                "round trip %.2fx (target <= 1.2x); processor time per MiB %.2fx\n",
                own.upMibPerSecond / socat.upMibPerSecond,
                own.downMibPerSecond / socat.downMibPerSecond,
                own.roundTripMicroseconds / socat.roundTripMicroseconds,
                own.processorMsPerMib / socat.processorMsPerMib);
    ::close(listener);
    return 0;
}
