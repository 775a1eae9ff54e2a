// Search ingest: 10,000 distinct search replies sent back to back over loopback into a
// running devcfg main window. Every one must be listed; the time from the first to the
// last row is set against a bare receive loop on the same datagrams in the same run
// (target: at most 5 times). The platform socket alone is timed too, to tell the UDP
// layer's share from the window's.
//
// Two rounds: "arriving", where the receiver works while the sender still sends (the
// loop then mostly waits for the sender), and "queued", where all replies wait in the
// socket's buffer first, so the times are the receivers' own work.
#include "ModuleSimulator.h"
#include "frmMain.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace {

constexpr int ReplyCount = 10000;
constexpr int ReceiveBufferBytes = 8 * 1024 * 1024; // as the platform's real sockets
constexpr int QuietLimitMs = 3000; // no new datagram for this long: the rest is lost

QList<QByteArray> makeReplies() {
    QList<QByteArray> replies;
    replies.reserve(ReplyCount);
    for (int i = 0; i < ReplyCount; ++i) {
        sim::ModuleSettings module;
        module.address =
            platform::Ipv4Address(0x0ACB0000u + static_cast<quint32>(i) + 1); // 10.203.x.y
        module.mac = {0x02, 0x51, 0x56, 0x00, static_cast<quint8>(i >> 8), static_cast<quint8>(i)};
        module.name = QStringLiteral("SIM-%1").arg(i + 1);
        replies.append(sim::SimulatedModule(module).searchReply());
    }
    return replies;
}

sockaddr_in loopback(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Sends every reply back to back from its own thread; joins on destruction.
class Sender {
public:
    Sender(const QList<QByteArray>& replies, quint16 port)
        : thread([this, &replies, port] { sendAll(replies, port); }) {}
    ~Sender() { finish(); }
    qint64 elapsedNs() {
        finish();
        return sendNs;
    }

private:
    void finish() {
        if (thread.joinable())
            thread.join();
    }

    void sendAll(const QList<QByteArray>& replies, quint16 port) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in to = loopback(port);
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray& reply : replies)
            ::sendto(fd, reply.constData(), static_cast<size_t>(reply.size()), 0,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to);
        sendNs = timer.nsecsElapsed();
        ::close(fd);
    }

    qint64 sendNs = 0;
    std::thread thread;
};

struct Figures {
    int received = 0;
    qint64 firstToLastNs = 0;
    qint64 sendNs = 0;
};

// recv() in a loop on a plain socket with the same receive buffer.
Figures bareReceiveLoop(const QList<QByteArray>& replies, bool queued) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &ReceiveBufferBytes,
                     sizeof ReceiveBufferBytes) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &ReceiveBufferBytes, sizeof ReceiveBufferBytes);
    const timeval quiet{QuietLimitMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof quiet);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::fprintf(stderr, "bare socket: %s\n", std::strerror(errno));
        ::close(fd);
        return {};
    }

    Figures figures;
    QElapsedTimer sinceFirst;
    Sender sender(replies, ntohs(address.sin_port));
    if (queued)
        sender.elapsedNs();
    char buffer[2048];
    while (figures.received < ReplyCount && ::recv(fd, buffer, sizeof buffer, 0) >= 0) {
        if (figures.received++ == 0)
            sinceFirst.start();
        figures.firstToLastNs = sinceFirst.nsecsElapsed();
    }
    figures.sendNs = sender.elapsedNs();
    ::close(fd);
    return figures;
}

// Runs the event loop until `done` or until nothing new arrived for QuietLimitMs.
void runUntil(const std::function<bool()>& done, const int& progress) {
    QEventLoop loop;
    QTimer watch;
    int seen = -1;
    QElapsedTimer quiet;
    quiet.start();
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (progress != seen) {
            seen = progress;
            quiet.restart();
        }
        if (done() || quiet.elapsed() > QuietLimitMs)
            loop.quit();
    });
    watch.start(10);
    loop.exec();
}

// The platform's real socket on its own, delivering to a handler that only counts.
Figures platformSocketAlone(platform::UdpNetwork& network, const QList<QByteArray>& replies,
                            bool queued) {
    const auto socket = network.createSocket();
    QString error;
    if (!socket->bind(0, &error)) {
        std::fprintf(stderr, "platform socket: %s\n", qPrintable(error));
        return {};
    }
    Figures figures;
    QElapsedTimer sinceFirst;
    QObject::connect(socket.get(), &platform::UdpSocket::received, [&](const platform::Datagram&) {
        if (figures.received++ == 0)
            sinceFirst.start();
        figures.firstToLastNs = sinceFirst.nsecsElapsed();
    });
    Sender sender(replies, socket->localPort());
    if (queued)
        sender.elapsedNs();
    runUntil([&] { return figures.received == ReplyCount; }, figures.received);
    figures.sendNs = sender.elapsedNs();
    return figures;
}

// Rows of the window's search list, timed as they are inserted.
Figures mainWindow(platform::UdpNetwork& network, const QList<QByteArray>& replies, bool queued,
                   int* listedRecords) {
    const QTemporaryDir programDir; // program.ini and lang.txt stay out of the build tree
    devcfg::Tfrm_Main window(network, programDir.path());
    window.show();
    auto* list = window.findChild<QAbstractItemView*>(QStringLiteral("lv1"));
    if (!list) {
        std::fprintf(stderr, "frm_Main has no lv1 list\n");
        return {};
    }
    QCoreApplication::processEvents();

    Figures figures;
    QElapsedTimer sinceFirst;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) {
                         if (figures.received == 0)
                             sinceFirst.start();
                         figures.received += last - first + 1;
                         figures.firstToLastNs = sinceFirst.nsecsElapsed();
                     });
    Sender sender(replies, devcfg::DefaultSearchPort);
    if (queued)
        sender.elapsedNs();
    runUntil([&] { return figures.received == ReplyCount; }, figures.received);
    figures.sendNs = sender.elapsedNs();
    *listedRecords = window.DeviceRecords().count();
    return figures;
}

void print(const char* name, const Figures& figures) {
    std::printf(
        "  %-24s %6d of %d received, first to last %9.3f ms (%.2f us each), sender %8.3f ms\n",
        name, figures.received, ReplyCount, figures.firstToLastNs / 1e6,
        figures.received ? figures.firstToLastNs / 1e3 / figures.received : 0.0,
        figures.sendNs / 1e6);
}

// One round; true when nothing was lost and the window stayed within 5 times the bare loop.
bool round(platform::UdpNetwork& network, const QList<QByteArray>& replies, bool queued) {
    std::printf("%s:\n", queued ? "queued (all replies in the buffer first)"
                                : "arriving (receivers run while sending)");
    const Figures bare = bareReceiveLoop(replies, queued);
    const Figures alone = platformSocketAlone(network, replies, queued);
    int listed = 0;
    const Figures window = mainWindow(network, replies, queued, &listed);
    print("bare receive loop", bare);
    print("platform socket alone", alone);
    print("devcfg main window rows", window);
    const double ratio =
        bare.firstToLastNs ? double(window.firstToLastNs) / double(bare.firstToLastNs) : 0.0;
    const bool complete =
        bare.received == ReplyCount && window.received == ReplyCount && listed == ReplyCount;
    std::printf("  DeviceRecords %d; ratio window / bare loop %.2f (target <= 5.00); %s\n\n",
                listed, ratio, complete ? "none lost" : "REPLIES LOST");
    return complete && ratio <= 5.0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<QByteArray> replies = makeReplies();
    const auto network = platform::createRealUdpNetwork();
    const bool arriving = round(*network, replies, false);
    const bool queued = round(*network, replies, true);
    return arriving && queued ? 0 : 1;
}
