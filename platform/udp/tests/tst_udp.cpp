// The UDP seam: the virtual LAN behaves like a broadcast segment, real sockets bind
// exclusively and deliver in order (loopback only).
#include "VirtualLan.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <array>
#include <cerrno>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::Datagram;
using platform::UdpNetwork;
using platform::UdpSocket;
using platform::VirtualLan;

namespace {

platform::Ipv4Address ip(const char* text) {
    return platform::Ipv4Address(QString::fromLatin1(text));
}

// A helper that returns a value cannot use QVERIFY, so a failed bind ends the whole test run here.
std::unique_ptr<UdpSocket> boundSocket(UdpNetwork& network, quint16 port) {
    auto socket = network.createSocket();
    if (!socket->bind(port))
        qFatal("bind failed");
    return socket;
}

// Each spy entry is the argument list of one emission; its single argument is unpacked back into a
// Datagram, in arrival order.
QList<Datagram> received(QSignalSpy& spy) {
    QList<Datagram> result;
    for (const QList<QVariant>& args : spy)
        result.append(args.at(0).value<Datagram>());
    return result;
}

// A host of a virtual LAN with one socket bound on port, and what it received.
struct Listener {
    Listener(VirtualLan& lan, const char* address, quint16 port)
        : network(lan.addHost(ip(address))), socket(boundSocket(network, port)) {}
    QList<Datagram> datagrams() { return received(spy); }

    // The order of these members matters: the socket is made from the network, and the spy
    // attaches to the finished socket. They are destroyed in reverse, so the spy goes first.
    UdpNetwork& network;
    std::unique_ptr<UdpSocket> socket;
    QSignalSpy spy{socket.get(), &UdpSocket::received};
};

} // namespace

class TestUdp : public QObject {
    Q_OBJECT
private slots:
    // The signal's argument type has to be known to the meta-type system before a spy can record
    // it.
    void initTestCase() { qRegisterMetaType<Datagram>(); }

    // Without a default route, a limited broadcast leaves by every interface; with one
    // chosen, only that interface's subnet hears it, and other addresses are unchanged.
    void chosenInterfaceNarrowsBroadcasts() {
        // Declared before the listeners, here and in the tests below, so that it is destroyed
        // after them: a socket's destructor still reaches into its host.
        VirtualLan lan;
        Listener pc(lan, "192.168.0.10", 1901);
        Listener near(lan, "192.168.0.7", 1901);
        Listener far(lan, "10.0.0.7", 1901);
        QCOMPARE(pc.network.interfaceNamed(QStringLiteral("vlan0"))->broadcast,
                 ip("192.168.0.255"));
        QVERIFY(!pc.network.interfaceNamed(QStringLiteral("eth9")));

        pc.network.setBroadcastInterface(pc.network.interfaceNamed(QStringLiteral("vlan0")));
        QVERIFY(pc.socket->send("narrow", ip("255.255.255.255"), 1901));
        QVERIFY(pc.socket->send("direct", ip("10.0.0.7"), 1901));
        // "narrow" was queued before "direct", so once "direct" has arrived, "narrow" has been
        // delivered too. A count of one here shows that it passed this host by, and near can be
        // checked without waiting.
        QTRY_COMPARE(far.spy.size(), 1);
        QCOMPARE(far.datagrams().at(0).data, QByteArray("direct"));
        QCOMPARE(near.spy.size(), 1);
        QCOMPARE(near.datagrams().at(0).data, QByteArray("narrow"));

        // Clearing the choice must bring the plain limited broadcast back, which again reaches the
        // other subnet.
        pc.network.setBroadcastInterface(std::nullopt);
        QVERIFY(pc.socket->send("wide", ip("255.255.255.255"), 1901));
        QTRY_COMPARE(far.spy.size(), 2);
        QCOMPARE(far.datagrams().at(1).data, QByteArray("wide"));
    }

    void broadcastReachesEveryHostIncludingSender() {
        VirtualLan lan;
        Listener pc(lan, "192.168.0.10", 1901);
        Listener module(lan, "192.168.0.7", 1901);
        Listener otherPort(lan, "192.168.0.8", 1902);

        QVERIFY(pc.socket->send(QByteArray::fromHex("ff010102"), ip("255.255.255.255"), 1901));
        QVERIFY(module.spy.isEmpty()); // asynchronous, through the event loop
        QTRY_COMPARE(module.spy.size(), 1);
        QTRY_COMPARE(pc.spy.size(), 1);
        // The sender hears its own broadcast, with its own address and port as the source.
        const Datagram echo = pc.datagrams().at(0);
        QCOMPARE(echo.sender, ip("192.168.0.10"));
        QCOMPARE(echo.senderPort, quint16(1901));
        QCOMPARE(echo.localPort, quint16(1901));
        QCOMPARE(echo.data, QByteArray::fromHex("ff010102"));
        // All recipients of a datagram are served in one queued call, so a wrong delivery to port
        // 1902 would already show by now.
        QCOMPARE(otherPort.spy.size(), 0);
    }

    void unicastAndSubnetBroadcast() {
        VirtualLan lan;
        Listener pc(lan, "10.0.0.1", 69);
        Listener a(lan, "10.0.0.2", 69);
        Listener b(lan, "10.0.1.2", 69);

        pc.socket->send("one", ip("10.0.0.2"), 69);
        pc.socket->send("two", ip("10.0.0.255"), 69);
        // Both datagrams are queued on the same object, which keeps them in sending order.
        QTRY_COMPARE(a.spy.size(), 2);
        QCOMPARE(a.datagrams().at(0).data, QByteArray("one"));
        QCOMPARE(a.datagrams().at(1).data, QByteArray("two"));
        QCOMPARE(b.spy.size(), 0);
    }

    void bindingATakenPortFails() {
        VirtualLan lan;
        UdpNetwork& pc = lan.addHost(ip("192.168.0.10"));
        auto first = boundSocket(pc, 1901);
        auto second = pc.createSocket();
        QString error;
        QVERIFY(!second->bind(1901, &error));
        QVERIFY(error.contains("1901"));
        QCOMPARE(second->lastBindError(), EADDRINUSE);
        QVERIFY(!second->isBound());
        // Destroying the socket takes it off the host's list, which is what frees the port for the
        // second bind.
        first.reset();
        QVERIFY(second->bind(1901));
        QCOMPARE(second->lastBindError(), 0);
    }

    // The receiver goes away after the send but before the event loop has run, the moment at which
    // a stale pointer would be followed.
    void closedSocketGetsNothingInFlight() {
        VirtualLan lan;
        UdpNetwork& pc = lan.addHost(ip("192.168.0.10"));
        auto sender = boundSocket(pc, 1000);
        auto receiver = boundSocket(lan.addHost(ip("192.168.0.7")), 1901);
        QSignalSpy spy(receiver.get(), &UdpSocket::received);
        sender->send("x", ip("192.168.0.7"), 1901);
        receiver.reset();
        // That nothing arrives cannot be waited for as a condition, so the event loop gets a fixed
        // time in which the queued delivery runs and finds no socket.
        QTest::qWait(20);
        QCOMPARE(spy.size(), 0);
    }

    void dropFilterLosesDatagrams() {
        VirtualLan lan;
        auto sender = boundSocket(lan.addHost(ip("192.168.0.10")), 1000);
        auto receiver = boundSocket(lan.addHost(ip("192.168.0.7")), 2000);
        QSignalSpy spy(receiver.get(), &UdpSocket::received);
        lan.setDropFilter([](const Datagram& d, const platform::Ipv4Address&, quint16) {
            return d.data == "lost";
        });
        // "lost" goes first: were it not dropped, it would arrive ahead of "kept" and be the first
        // datagram recorded.
        sender->send("lost", ip("192.168.0.7"), 2000);
        sender->send("kept", ip("192.168.0.7"), 2000);
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(received(spy).at(0).data, QByteArray("kept"));
    }

    void ownAddressAndFacingInterface() {
        VirtualLan lan;
        UdpNetwork& pc = lan.addHost(ip("192.168.5.10"), ip("255.255.0.0"));
        QVERIFY(pc.isOwnAddress(ip("192.168.5.10")));
        QVERIFY(!pc.isOwnAddress(ip("192.168.5.11")));
        QVERIFY(pc.interfaceFacing(ip("192.168.77.3")).has_value());
        QVERIFY(!pc.interfaceFacing(ip("10.0.0.7")).has_value());
    }

    void realSocketsBindExclusivelyAndDeliverInOrder() {
        auto network = platform::createRealUdpNetwork();
        auto receiver = network->createSocket();
        // Port 0 lets the system pick a free port, so localPort() has to ask for the number before
        // others can send to it.
        QVERIFY(receiver->bind(0));
        const quint16 port = receiver->localPort();
        QVERIFY(port != 0);
        auto rival = network->createSocket();
        QString error;
        QVERIFY(!rival->bind(port, &error));
        QVERIFY2(error.contains("in use"), qPrintable(error));
        QCOMPARE(rival->lastBindError(), EADDRINUSE);
        // A failed bind closes its descriptor, and the next one opens a new socket, so the same
        // object can be used again.
        QVERIFY(rival->bind(0));
        QCOMPARE(rival->lastBindError(), 0);

        QSignalSpy spy(receiver.get(), &UdpSocket::received);
        auto sender = network->createSocket();
        QVERIFY(sender->bind(0));
        constexpr int Count = 200;
        // All 200 are sent before the event loop runs, so they wait in the receive buffer
        // together. Read 16 at a time, they make 12 full batches and one of 8, which tests the
        // order across batches as well as within one.
        for (int i = 0; i < Count; ++i)
            QVERIFY(sender->send(QByteArray::number(i),
                                 platform::Ipv4Address(platform::Ipv4Address::LocalHost), port));
        QTRY_COMPARE(spy.size(), Count);
        const QList<Datagram> got = received(spy);
        for (int i = 0; i < Count; ++i)
            QCOMPARE(got.at(i).data, QByteArray::number(i));
        QCOMPARE(got.at(0).sender, platform::Ipv4Address(platform::Ipv4Address::LocalHost));
        QCOMPARE(got.at(0).localPort, port);
        // Read many at a time, the largest datagram still arrives whole.
        const QByteArray largest(65507, 'L');
        // 65507 bytes is the most an IPv4 datagram can carry: 65535 less 20 for the IP header and
        // 8 for the UDP header. A smaller receive slot would cut it short.
        QVERIFY(
            sender->send(largest, platform::Ipv4Address(platform::Ipv4Address::LocalHost), port));
        QTRY_COMPARE(spy.size(), Count + 1);
        QCOMPARE(received(spy).last().data, largest);
    }

    // A handler that waits in a nested event loop (a message box) while more datagrams
    // arrive gets them only after it returns, still in order.
    void realSocketsNeverDeliverInsideNestedLoop() {
        auto network = platform::createRealUdpNetwork();
        auto receiver = network->createSocket();
        QVERIFY(receiver->bind(0));
        auto sender = network->createSocket();
        QVERIFY(sender->bind(0));
        const platform::Ipv4Address loopback(platform::Ipv4Address::LocalHost);
        const quint16 port = receiver->localPort();
        QList<QByteArray> got;
        bool nested = false;
        bool deliveredNested = false;
        connect(receiver.get(), &UdpSocket::received, this, [&](const Datagram& datagram) {
            // Stays true once set, so a single delivery during the nested loop is enough to fail
            // the test at the end.
            deliveredNested = deliveredNested || nested;
            got.append(datagram.data);
            // Only the first datagram opens a nested loop; the later ones are just recorded.
            if (datagram.data != "0")
                return;
            nested = true;
            // Sent from inside the handler, these three reach the receiver's descriptor while its
            // first delivery is still running.
            for (int i = 1; i <= 3; ++i)
                sender->send(QByteArray::number(i), loopback, port);
            QEventLoop loop;
            // Leaves the nested loop long enough for the notifier to fire. The receiver then finds
            // a delivery in progress and turns the notifier off instead of reading.
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
            nested = false;
        });
        QVERIFY(sender->send("0", loopback, port));
        // The three held back are read on a later wake-up, after the first delivery has ended and
        // turned the notifier on again.
        QTRY_COMPARE(got.size(), 4);
        QVERIFY(!deliveredNested);
        QCOMPARE(got, (QList<QByteArray>{"0", "1", "2", "3"}));
        // Delivery goes on after the nested loop: the socket still reads.
        QVERIFY(sender->send("4", loopback, port));
        QTRY_COMPARE(got.size(), 5);
    }

    // While a peer answers at once, the answer wait hands each answer on in order within
    // the same wake-up, yet gives the event loop its turn every few milliseconds.
    void realSocketsAnswerWaitLetsEventLoopRun() {
        constexpr int Exchanges = 3000; // at most; one wake-up would hand on all of them
        constexpr int AfterTurn = 10;   // exchanges still made after the loop's turn
        // The peer is a plain blocking socket served by its own thread, so its answers do not
        // depend on the event loop under test.
        const int peer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        QVERIFY(peer >= 0);
        const timeval stopAfter{1, 0}; // the echo ends by itself when nothing comes
        ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &stopAfter, sizeof stopAfter);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        QVERIFY(::bind(peer, reinterpret_cast<const sockaddr*>(&address), size) == 0);
        // Bound with port 0, so the number the system chose is read back into the same structure.
        QVERIFY(::getsockname(peer, reinterpret_cast<sockaddr*>(&address), &size) == 0);
        const quint16 peerPort = ntohs(address.sin_port);
        // The thread joins when this object is destroyed, also when a check below returns early.
        // It is declared before the network and the socket, so it is joined after both are gone;
        // the receive timeout bounds that wait to about a second.
        const std::jthread echo([peer] {
            std::array<char, 64> buffer{};
            for (int i = 0; i < Exchanges; ++i) {
                sockaddr_in from{};
                socklen_t fromSize = sizeof from;
                const ssize_t got = ::recvfrom(peer, buffer.data(), buffer.size(), 0,
                                               reinterpret_cast<sockaddr*>(&from), &fromSize);
                // A timeout also ends up here, as a negative result.
                if (got < 0)
                    break;
                ::sendto(peer, buffer.data(), size_t(got), 0,
                         reinterpret_cast<const sockaddr*>(&from), fromSize);
            }
            ::close(peer);
        });

        auto network = platform::createRealUdpNetwork();
        auto socket = network->createSocket();
        QVERIFY(socket->bind(0));
        // Far longer than a loopback round trip and longer than the 8 ms one delivery may last.
        // The wait itself therefore hardly ever runs out, and it is the delivery limit that must
        // give the event loop its turn.
        socket->setAnswerWait(std::chrono::milliseconds(50));
        const platform::Ipv4Address loopback(platform::Ipv4Address::LocalHost);
        int answered = 0;
        bool inOrder = true;
        // Stays -1 until the event loop has had a turn, then holds the number of answers handed on
        // by that time.
        int answeredWhenLoopRan = -1;
        connect(socket.get(), &UdpSocket::received, this, [&](const Datagram& datagram) {
            // The count before it is raised is also the number expected: "0" comes back while
            // answered is 0, and then "1" is sent.
            inOrder = inOrder && datagram.data == QByteArray::number(answered);
            // A zero timer fires only from the event loop, so it tells when the loop really ran.
            // Started at the tenth answer, it cannot record less than 10.
            if (++answered == 10)
                QTimer::singleShot(0, this, [&] { answeredWhenLoopRan = answered; });
            // Goes on freely until the loop has run, then for ten more exchanges: if it ran after
            // 500 answers, the last one awaited is number 510. This shows that delivery resumes
            // after the turn.
            const bool goOn = answeredWhenLoopRan < 0 || answered < answeredWhenLoopRan + AfterTurn;
            if (answered < Exchanges && goOn)
                socket->send(QByteArray::number(answered), loopback, peerPort);
        });
        // One send starts the chain; from then on each answer's handler sends the next number, so
        // at most one datagram is under way.
        QVERIFY(socket->send("0", loopback, peerPort));
        // Ends either way, with all exchanges made or with the ten after the loop's turn. The
        // check on answeredWhenLoopRan below then tells the two apart.
        QTRY_VERIFY_WITH_TIMEOUT(
            answered == Exchanges ||
                (answeredWhenLoopRan >= 0 && answered == answeredWhenLoopRan + AfterTurn),
            20000);
        QVERIFY(inOrder);
        // A value of 3000 would mean that the loop got its turn only after every exchange was
        // over.
        QVERIFY2(answeredWhenLoopRan >= 10 && answeredWhenLoopRan < Exchanges,
                 qPrintable(QString::number(answeredWhenLoopRan)));
    }

    void realInterfacesNeverListLoopback() {
        auto network = platform::createRealUdpNetwork();
        // The result depends on the machine: without any interface up but loopback, the list is
        // empty and these loops check nothing.
        for (const auto& local : network->interfaces())
            QVERIFY(!local.address.isLoopback());
        // Own addresses are taken from the same interface list, so loopback is not counted among
        // them either.
        QVERIFY(!network->isOwnAddress(platform::Ipv4Address(platform::Ipv4Address::LocalHost)));
        // An address added without a broadcast address reports its own one there; sending a
        // search to it would reach no module.
        for (const auto& local : network->interfaces())
            QVERIFY(local.broadcast != local.address);
    }

    void addressTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("value");
        // The expected number has the first part in its highest byte: 192, 168, 0 and 7 are C0,
        // A8, 00 and 07.
        QTest::newRow("private") << "192.168.0.7" << true << 0xC0A80007u;
        QTest::newRow("one and two digits") << "10.9.99.100" << true << 0x0A096364u;
        // Its value is 0, the same as for a text that is refused, so only isNull() tells the two
        // apart.
        QTest::newRow("all zero is an address") << "0.0.0.0" << true << 0u;
        QTest::newRow("limited broadcast") << "255.255.255.255" << true << 0xFFFFFFFFu;
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("three parts") << "10.0.1" << false << 0u;
        QTest::newRow("part over 255") << "10.0.0.256" << false << 0u;
        // Blanks are not trimmed; the text has to be the address and nothing else.
        QTest::newRow("blank around") << " 10.0.0.1" << false << 0u;
        QTest::newRow("name") << "localhost" << false << 0u;
        QTest::newRow("IPv6") << "::1" << false << 0u;
    }

    void addressTexts() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(quint32, value);
        const platform::Ipv4Address address(text);
        QCOMPARE(!address.isNull(), valid);
        QCOMPARE(address.toIPv4Address(), value);
        QCOMPARE(address.toString(), valid ? text : QString());
    }
};

QTEST_GUILESS_MAIN(TestUdp)
#include "tst_udp.moc"
