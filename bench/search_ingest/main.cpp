// Search ingest: distinct search replies sent over loopback into a running devcfg main
// window, every one to be listed. Each receiver is timed from the first reply it could
// have read to the last one it took in; for the window that is the paint of its list
// after the last row went in. A bare receive loop on the same datagrams in the same run
// is the limit the window is set against; the platform socket alone is timed too, to tell
// the UDP layer's share from the window's.
//
// Each receiver's figure is the best of three runs. Rounds:
//   arriving   10,000 replies sent back to back while the receiver runs; the clock starts
//              at the first datagram handed to the socket.
//   queued     10,000 replies all waiting in the socket's buffer first; the clock starts
//              when the receiver may read. Target: window at most 2.0 x the bare loop.
//   kept busy  10,000 and 100,000 replies, the sender keeping up to 8,000 of them waiting
//              unread (more would overflow the buffer), so the receiver never idles; the
//              clock starts at the first datagram handed to the socket. Target: the
//              window's time per row for 100,000 within 1.2 x that for 10,000.
#include "ControlNames.h"
#include "ModuleSimulator.h"
#include "frmMain.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int SmallCount = 10000;
constexpr int LargeCount = 100000;
constexpr int MaxWaiting = 8000; // kept busy: replies sent but not yet read
constexpr int SendBatch = 64;
constexpr int KeptBusySenders = 4;
constexpr std::chrono::microseconds RoomPoll(100);
constexpr int ReceiveBufferBytes = 8 * 1024 * 1024; // as the platform's real sockets
constexpr int QuietLimitMs = 3000;                  // no progress for this long: the rest is lost
constexpr int Tries = 3;                            // each receiver's best of this many runs
constexpr double QueuedTarget = 2.0;
constexpr double PerRowTarget = 1.2;

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QList<QByteArray> makeReplies(int count) {
    QList<QByteArray> replies;
    replies.reserve(count);
    for (int i = 0; i < count; ++i) {
        sim::ModuleSettings module;
        module.address =
            platform::Ipv4Address(0x0ACB0000u + static_cast<quint32>(i) + 1); // 10.203.x.y on
        module.mac = {0x02,
                      0x51,
                      0x56,
                      static_cast<quint8>(i >> 16),
                      static_cast<quint8>(i >> 8),
                      static_cast<quint8>(i)};
        module.name = QStringLiteral("SIM-%1").arg(i + 1);
        replies.append(sim::SimulatedModule(module).searchReply());
    }
    return replies;
}

enum class Mode { Arriving, Queued, KeptBusy };

sockaddr_in loopback(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Sends every reply from threads of its own (kept busy: KeptBusySenders of them, each
// with a share of the replies, waiting while MaxWaiting replies are unread; one sender
// could not outpace the receiver, since on loopback sending costs as much as receiving).
// Joins on destruction.
class Sender {
public:
    Sender(const QList<QByteArray>& replies, quint16 port, Mode mode,
           const std::atomic<int>& taken) {
        const int threads = mode == Mode::KeptBusy ? KeptBusySenders : 1;
        const int count = int(replies.size());
        for (int t = 0; t < threads; ++t) {
            const int first = count * t / threads, last = count * (t + 1) / threads;
            m_workers.emplace_back([this, &replies, port, mode, &taken, first, last] {
                sendShare(replies.mid(first, last - first), port, mode, taken);
            });
        }
    }
    ~Sender() { finish(); }
    // Waits for the last send.
    void finish() {
        for (std::thread& worker : m_workers) {
            if (worker.joinable())
                worker.join();
        }
    }
    qint64 firstSentNs() const { return m_firstNs.load(); }
    qint64 sendNs() const { return m_lastNs.load() - m_firstNs.load(); }

private:
    // In runs of SendBatch datagrams per call.
    void sendShare(const QList<QByteArray>& share, quint16 port, Mode mode,
                   const std::atomic<int>& taken) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to = loopback(port);
        std::array<iovec, SendBatch> parts{};
        std::array<mmsghdr, SendBatch> messages{};
        qint64 expected = 0;
        const qint64 now = nowNs();
        while (!m_firstNs.compare_exchange_weak(expected, now) && (expected == 0 || now < expected))
            ;
        const int count = int(share.size());
        for (int done = 0; done < count;) {
            const int batch = std::min(SendBatch, count - done);
            if (mode == Mode::KeptBusy && !waitForRoom(batch, taken))
                break;
            for (int i = 0; i < batch; ++i) {
                const QByteArray& reply = share[done + i];
                parts[i] = {const_cast<char*>(reply.constData()), size_t(reply.size())};
                messages[i] = {};
                messages[i].msg_hdr.msg_name = &to;
                messages[i].msg_hdr.msg_namelen = sizeof to;
                messages[i].msg_hdr.msg_iov = &parts[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            const int sentNow = ::sendmmsg(fd, messages.data(), unsigned(batch), 0);
            if (sentNow <= 0)
                break;
            done += sentNow;
            m_sent += sentNow;
        }
        const qint64 end = nowNs();
        qint64 latest = m_lastNs.load();
        while (end > latest && !m_lastNs.compare_exchange_weak(latest, end))
            ;
        ::close(fd);
    }

    // False when the receiver took nothing for QuietLimitMs.
    bool waitForRoom(int batch, const std::atomic<int>& taken) const {
        const qint64 deadline = nowNs() + qint64(QuietLimitMs) * 1000000;
        while (m_sent.load() + batch - taken.load(std::memory_order_relaxed) > MaxWaiting) {
            if (nowNs() > deadline)
                return false;
            // Sleeps rather than spins: on a busy machine a spinning sender takes the
            // receiver's processor time.
            std::this_thread::sleep_for(RoomPoll);
        }
        return true;
    }

    std::atomic<int> m_sent{0};
    std::atomic<qint64> m_firstNs{0};
    std::atomic<qint64> m_lastNs{0};
    std::vector<std::thread> m_workers;
};

struct Figures {
    int received = 0;
    qint64 elapsedNs = 0; // from the round's start to the last reply taken in
    qint64 sendNs = 0;
    double usPerRow() const { return received ? elapsedNs / 1e3 / received : 0.0; }
};

// recv() in a loop on a plain socket with the same receive buffer.
Figures bareReceiveLoop(const QList<QByteArray>& replies, Mode mode) {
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
    std::atomic<int> taken{0};
    Sender sender(replies, ntohs(address.sin_port), mode, taken);
    if (mode == Mode::Queued)
        sender.finish();
    const qint64 start = mode == Mode::Queued ? nowNs() : 0;
    char buffer[2048];
    qint64 last = 0;
    const int count = int(replies.size());
    while (figures.received < count && ::recv(fd, buffer, sizeof buffer, 0) >= 0) {
        taken.store(++figures.received, std::memory_order_relaxed);
        last = nowNs();
    }
    sender.finish();
    figures.elapsedNs = last - (start ? start : sender.firstSentNs());
    figures.sendNs = sender.sendNs();
    ::close(fd);
    return figures;
}

// Runs the event loop until `done` or until `progress` stood still for QuietLimitMs.
void runUntil(const std::function<bool()>& done, const std::function<int()>& progress) {
    QEventLoop loop;
    QTimer watch;
    int seen = -1;
    qint64 lastChange = nowNs();
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (progress() != seen) {
            seen = progress();
            lastChange = nowNs();
        }
        if (done() || nowNs() - lastChange > qint64(QuietLimitMs) * 1000000)
            loop.quit();
    });
    watch.start(5);
    loop.exec();
}

// The platform's real socket on its own, delivering to a handler that only counts.
Figures platformSocketAlone(platform::UdpNetwork& network, const QList<QByteArray>& replies,
                            Mode mode) {
    const auto socket = network.createSocket();
    QString error;
    if (!socket->bind(0, &error)) {
        std::fprintf(stderr, "platform socket: %s\n", qPrintable(error));
        return {};
    }
    Figures figures;
    std::atomic<int> taken{0};
    qint64 last = 0;
    QObject::connect(socket.get(), &platform::UdpSocket::received, [&](const platform::Datagram&) {
        taken.store(++figures.received, std::memory_order_relaxed);
        last = nowNs();
    });
    Sender sender(replies, socket->localPort(), mode, taken);
    if (mode == Mode::Queued)
        sender.finish();
    const qint64 start = mode == Mode::Queued ? nowNs() : 0;
    const int count = int(replies.size());
    runUntil([&] { return figures.received == count; }, [&] { return figures.received; });
    sender.finish();
    figures.elapsedNs = last - (start ? start : sender.firstSentNs());
    figures.sendNs = sender.sendNs();
    return figures;
}

// The window's sockets, counting each datagram as the window is handed it, so that a
// kept-busy sender knows how many wait unread.
class CountingSocket final : public platform::UdpSocket {
public:
    CountingSocket(std::unique_ptr<platform::UdpSocket> inner, std::atomic<int>& taken)
        : m_inner(std::move(inner)) {
        connect(this->m_inner.get(), &platform::UdpSocket::received, this,
                [this, &taken](const platform::Datagram& datagram) {
                    taken.fetch_add(1, std::memory_order_relaxed);
                    emit received(datagram);
                });
    }
    bool bind(quint16 port, QString* error) override { return m_inner->bind(port, error); }
    void close() override { m_inner->close(); }
    bool isBound() const override { return m_inner->isBound(); }
    quint16 localPort() const override { return m_inner->localPort(); }
    bool send(const QByteArray& data, const platform::Ipv4Address& to, quint16 port,
              QString* error) override {
        return m_inner->send(data, to, port, error);
    }

private:
    std::unique_ptr<platform::UdpSocket> m_inner;
};

class CountingNetwork final : public platform::UdpNetwork {
public:
    CountingNetwork(platform::UdpNetwork& inner, std::atomic<int>& taken)
        : m_inner(inner), m_taken(taken) {}
    std::unique_ptr<platform::UdpSocket> createSocket() override {
        return std::make_unique<CountingSocket>(m_inner.createSocket(), m_taken);
    }
    QList<platform::LocalInterface> interfaces() const override { return m_inner.interfaces(); }
    bool isOwnAddress(const platform::Ipv4Address& address) const override {
        return m_inner.isOwnAddress(address);
    }

private:
    platform::UdpNetwork& m_inner;
    std::atomic<int>& m_taken;
};

// Notes the end of the first paint of the list that shows every row.
class PaintWatch final : public QObject {
public:
    PaintWatch(QTreeView* list, int rows) : m_list(list), m_rows(rows) {
        list->viewport()->installEventFilter(this);
    }
    qint64 paintedNs() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_painted == 0 && !m_pending &&
            m_list->model()->rowCount() == m_rows) {
            m_pending = true;
            // Runs once this paint, and the flush of the window it belongs to, are done.
            QTimer::singleShot(0, this, [this] { m_painted = nowNs(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeView* m_list;
    int m_rows;
    bool m_pending = false;
    qint64 m_painted = 0;
};

Figures mainWindow(platform::UdpNetwork& realNetwork, const QList<QByteArray>& replies, Mode mode,
                   int* listedRecords) {
    std::atomic<int> taken{0};
    CountingNetwork counting(realNetwork, taken);
    // Only a kept-busy sender needs the count; elsewhere the window has its own sockets.
    platform::UdpNetwork& network = mode == Mode::KeptBusy ? counting : realNetwork;
    const QTemporaryDir programDir; // program.ini and lang.txt stay out of the build tree
    devcfg::Tfrm_Main window(network, programDir.path());
    window.show();
    auto* list = window.findChild<QTreeView*>(QString::fromLatin1(devcfg::control::lv1));
    if (!list) {
        std::fprintf(stderr, "frm_Main has no lv1 list\n");
        return {};
    }
    QCoreApplication::processEvents();

    const int count = int(replies.size());
    PaintWatch watch(list, count);
    Sender sender(replies, devcfg::DefaultSearchPort, mode, taken);
    if (mode == Mode::Queued)
        sender.finish();
    const qint64 start = mode == Mode::Queued ? nowNs() : 0;
    runUntil([&] { return watch.paintedNs() != 0; },
             [&] { return list->model()->rowCount() + (watch.paintedNs() != 0); });
    sender.finish();
    Figures figures;
    figures.received = list->model()->rowCount();
    figures.elapsedNs = watch.paintedNs() - (start ? start : sender.firstSentNs());
    figures.sendNs = sender.sendNs();
    *listedRecords = window.DeviceRecords().count();
    return figures;
}

void print(const char* name, const Figures& figures, int count) {
    std::printf("  %-24s %6d of %d, %9.3f ms (%.2f us per reply), sender %8.3f ms\n", name,
                figures.received, count, figures.elapsedNs / 1e6, figures.usPerRow(),
                figures.sendNs / 1e6);
}

struct RoundResult {
    Figures bare, window;
    bool complete = false;
    double ratio() const {
        return bare.elapsedNs ? double(window.elapsedNs) / double(bare.elapsedNs) : 0.0;
    }
};

// The fastest of Tries runs that lost nothing (a busy machine slows single runs down).
Figures best(int count, const std::function<Figures()>& run) {
    Figures fastest = run();
    for (int i = 1; i < Tries; ++i) {
        const Figures figures = run();
        const bool complete = figures.received == count && figures.elapsedNs > 0;
        if (complete && (fastest.received < count || figures.elapsedNs < fastest.elapsedNs))
            fastest = figures;
    }
    return fastest;
}

RoundResult round(platform::UdpNetwork& network, const QList<QByteArray>& replies, Mode mode) {
    const int count = int(replies.size());
    RoundResult result;
    result.bare = best(count, [&] { return bareReceiveLoop(replies, mode); });
    const Figures alone = best(count, [&] { return platformSocketAlone(network, replies, mode); });
    int listed = count;
    result.window = best(count, [&] {
        int shown = 0;
        const Figures figures = mainWindow(network, replies, mode, &shown);
        listed = std::min(listed, shown);
        return figures;
    });
    print("bare receive loop", result.bare, count);
    print("platform socket alone", alone, count);
    print("devcfg main window rows", result.window, count);
    result.complete = result.bare.received == count && result.window.received == count &&
                      listed == count && result.window.elapsedNs > 0;
    std::printf("  DeviceRecords %d; window / bare loop %.2f; %s\n\n", listed, result.ratio(),
                result.complete ? "none lost" : "REPLIES LOST");
    return result;
}

const char* verdict(bool met) {
    return met ? "met" : "NOT met";
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<QByteArray> large = makeReplies(LargeCount);
    const QList<QByteArray> small = large.mid(0, SmallCount);
    const auto network = platform::createRealUdpNetwork();

    std::printf("arriving, %d replies (receivers run while sending):\n", SmallCount);
    const RoundResult arriving = round(*network, small, Mode::Arriving);
    std::printf("queued, %d replies (all in the buffer first):\n", SmallCount);
    const RoundResult queued = round(*network, small, Mode::Queued);
    std::printf("kept busy, %d replies (at most %d waiting):\n", SmallCount, MaxWaiting);
    const RoundResult busySmall = round(*network, small, Mode::KeptBusy);
    std::printf("kept busy, %d replies (at most %d waiting):\n", LargeCount, MaxWaiting);
    const RoundResult busyLarge = round(*network, large, Mode::KeptBusy);

    const double perRow = busySmall.window.usPerRow() > 0
                              ? busyLarge.window.usPerRow() / busySmall.window.usPerRow()
                              : 0.0;
    std::printf("queued %d: window / bare loop %.2f (target <= %.2f): %s\n", SmallCount,
                queued.ratio(), QueuedTarget, verdict(queued.ratio() <= QueuedTarget));
    std::printf("kept busy: window us per row %d / %d = %.2f / %.2f = %.2f (target <= %.2f): %s\n",
                LargeCount, SmallCount, busyLarge.window.usPerRow(), busySmall.window.usPerRow(),
                perRow, PerRowTarget, verdict(perRow <= PerRowTarget));
    const bool complete =
        arriving.complete && queued.complete && busySmall.complete && busyLarge.complete;
    return complete ? 0 : 1;
}
