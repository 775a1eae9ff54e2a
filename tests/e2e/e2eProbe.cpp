// e2e-probe: the PC side of the simulator's end-to-end check on real sockets. Broadcasts
// a search on the search port, expects the given number of modules, then reads the
// first one with the right login and with a wrong one. Prints what it got; exit 0
// only when every answer was the expected one.
#include "UdpSocket.h"
#include "untPublic.h"
#include "untUDPRead.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

#include <functional>

#include <cstdio>

namespace {

// One Probe owns a single UDP socket, and main sends three requests through it in a fixed order: a
// search, a read with the right login and a read with a wrong one. The MAC in the first search
// reply addresses both reads, so they can't run without an answered search. Incoming datagrams
// collect in the inbox while exchange runs the event loop, for at most about three seconds a
// request. Results add up in ok, which becomes the exit code.
constexpr int AnswerWaitMs = 3000;
constexpr int MacOffset = 9;

class Probe {
public:
    explicit Probe(platform::UdpNetwork& network)
        : m_network(network), m_socket(network.createSocket()) {
        // The handler keeps this, so a Probe must stay where it was built.
        QObject::connect(m_socket.get(), &platform::UdpSocket::received,
                         [this](const platform::Datagram& datagram) {
                             // The socket listens on the port it broadcasts to, so the request
                             // itself can come back. Counted as an answer, it would satisfy a
                             // search for one module before the module replied.
                             if (!this->m_network.isOwnAddress(datagram.sender))
                                 m_inbox.append(datagram.data);
                         });
    }

    bool bind(QString* error) { return m_socket->bind(devcfg::DefaultSearchPort, error); }

    // Sends, then collects answers until `enough` says so or the wait ends.
    QList<QByteArray> exchange(const QByteArray& request,
                               const std::function<bool(const QList<QByteArray>&)>& enough) {
        // Answers are not matched to requests: whatever arrives after this line counts for the new
        // one.
        m_inbox.clear();
        QString error;
        // A failed send is only logged. The wait still runs, and the caller's check then fails on
        // the empty inbox.
        if (!m_socket->send(request, platform::Ipv4Address(platform::Ipv4Address::Broadcast),
                            devcfg::DefaultSearchPort, &error))
            std::fprintf(stderr, "send failed: %s\n", qPrintable(error));
        QElapsedTimer waited;
        waited.start();
        // The inbox fills only while events are processed. The wait ends once enough answers are
        // in, so a surplus reply that comes later is not seen.
        while (!enough(m_inbox) && waited.elapsed() < AnswerWaitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return m_inbox;
    }

private:
    platform::UdpNetwork& m_network;
    std::unique_ptr<platform::UdpSocket> m_socket;
    QList<QByteArray> m_inbox;
};

QString macOf(const QByteArray& searchReply) {
    return devcfg::MacBytesToText(reinterpret_cast<const quint8*>(searchReply.constData()) +
                                  MacOffset);
}

bool check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is no number gives 0: the search then returns at once with no replies, and the run
    // ends with exit code 1.
    const int expectedModules = argc > 1 ? QByteArray(argv[1]).toInt() : 1;
    const auto network = platform::createRealUdpNetwork();
    Probe probe(*network);
    QString error;
    if (!probe.bind(&error)) {
        std::fprintf(stderr, "e2e-probe: %s\n", qPrintable(error));
        return 1;
    }

    const QList<QByteArray> replies =
        probe.exchange(devcfg::BuildSearchRequest(),
                       [&](const QList<QByteArray>& got) { return got.size() >= expectedModules; });
    QSet<QString> macs;
    for (const QByteArray& reply : replies) {
        if (reply.size() == devcfg::SearchReplySize)
            macs.insert(macOf(reply));
    }
    // Both counts are needed: with two modules expected, two replies from the same one give
    // replies 2 but macs 1.
    bool ok = check(macs.size() == expectedModules && replies.size() == expectedModules,
                    "each module answered the search once");
    if (replies.isEmpty())
        return 1;

    const QString first = macOf(replies.first());
    const auto one = [](const QList<QByteArray>& got) { return !got.isEmpty(); };
    const QList<QByteArray> read =
        probe.exchange(devcfg::BuildCommand(first, devcfg::cmdReadConfig, QStringLiteral("admin"),
                                            QStringLiteral("kvxqe")),
                       one);
    // check stands before ok, so it runs and prints even after an earlier failure.
    ok = check(read.size() == 1 && read.first().size() == 256,
               "read answered with a 256-byte configuration") &&
         ok;
    const QList<QByteArray> refused =
        probe.exchange(devcfg::BuildCommand(first, devcfg::cmdReadConfig, QStringLiteral("admin"),
                                            QStringLiteral("wrong")),
                       one);
    // Comparing whole lists asks for exactly one answer and for its exact bytes; the last, 0x50,
    // is the "P".
    ok = check(refused == QList<QByteArray>{QByteArray::fromHex("FF010350")},
               "a wrong login answered \"P\"") &&
         ok;
    return ok ? 0 : 1;
}
