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

std::unique_ptr<UdpSocket> boundSocket(UdpNetwork& network, quint16 port) {
    auto socket = network.createSocket();
    if (!socket->bind(port))
        qFatal("bind failed");
    return socket;
}

QList<Datagram> received(QSignalSpy& spy) {
    QList<Datagram> result;
    for (const QList<QVariant>& args : spy)
        result.append(args.at(0).value<Datagram>());
    return result;
}

} // namespace

class TestUdp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<Datagram>(); }

    // Without a default route, a limited broadcast leaves by every interface; with one
    // chosen, only that interface's subnet hears it, and other addresses are unchanged.
    void chosenInterfaceNarrowsBroadcasts() {
        VirtualLan lan;
        UdpNetwork& pc = lan.addHost(ip("192.168.0.10"));
        UdpNetwork& near = lan.addHost(ip("192.168.0.7"));
        UdpNetwork& far = lan.addHost(ip("10.0.0.7"));
        auto pcSocket = boundSocket(pc, 1901);
        auto nearSocket = boundSocket(near, 1901);
        auto farSocket = boundSocket(far, 1901);
        QSignalSpy nearSpy(nearSocket.get(), &UdpSocket::received);
        QSignalSpy farSpy(farSocket.get(), &UdpSocket::received);
        QCOMPARE(pc.interfaceNamed(QStringLiteral("vlan0"))->broadcast, ip("192.168.0.255"));
        QVERIFY(!pc.interfaceNamed(QStringLiteral("eth9")));

        pc.setBroadcastInterface(pc.interfaceNamed(QStringLiteral("vlan0")));
        QVERIFY(pcSocket->send("narrow", ip("255.255.255.255"), 1901));
        QVERIFY(pcSocket->send("direct", ip("10.0.0.7"), 1901));
        QTRY_COMPARE(farSpy.size(), 1);
        QCOMPARE(received(farSpy).at(0).data, QByteArray("direct"));
        QCOMPARE(nearSpy.size(), 1);
        QCOMPARE(received(nearSpy).at(0).data, QByteArray("narrow"));

        pc.setBroadcastInterface(std::nullopt);
        QVERIFY(pcSocket->send("wide", ip("255.255.255.255"), 1901));
        QTRY_COMPARE(farSpy.size(), 2);
        QCOMPARE(received(farSpy).at(1).data, QByteArray("wide"));
    }

    void broadcastReachesEveryHostIncludingSender() {
        VirtualLan lan;
        UdpNetwork& pc = lan.addHost(ip("192.168.0.10"));
        UdpNetwork& module = lan.addHost(ip("192.168.0.7"));
        UdpNetwork& other = lan.addHost(ip("192.168.0.8"));
        auto pcSocket = boundSocket(pc, 1901);
        auto moduleSocket = boundSocket(module, 1901);
        auto otherPort = boundSocket(other, 1902);
        QSignalSpy pcSpy(pcSocket.get(), &UdpSocket::received);
        QSignalSpy moduleSpy(moduleSocket.get(), &UdpSocket::received);
        QSignalSpy otherSpy(otherPort.get(), &UdpSocket::received);

        QVERIFY(pcSocket->send(QByteArray::fromHex("ff010102"), ip("255.255.255.255"), 1901));
        QVERIFY(moduleSpy.isEmpty()); // asynchronous, through the event loop
        QTRY_COMPARE(moduleSpy.size(), 1);
        QTRY_COMPARE(pcSpy.size(), 1);
        const Datagram echo = received(pcSpy).at(0);
        QCOMPARE(echo.sender, ip("192.168.0.10"));
        QCOMPARE(echo.senderPort, quint16(1901));
        QCOMPARE(echo.localPort, quint16(1901));
        QCOMPARE(echo.data, QByteArray::fromHex("ff010102"));
        QCOMPARE(otherSpy.size(), 0);
    }

    void unicastAndSubnetBroadcast() {
        VirtualLan lan;
        UdpNetwork& pc = lan.addHost(ip("10.0.0.1"));
        UdpNetwork& a = lan.addHost(ip("10.0.0.2"));
        UdpNetwork& b = lan.addHost(ip("10.0.1.2"));
        auto pcSocket = boundSocket(pc, 69);
        auto aSocket = boundSocket(a, 69);
        auto bSocket = boundSocket(b, 69);
        QSignalSpy aSpy(aSocket.get(), &UdpSocket::received);
        QSignalSpy bSpy(bSocket.get(), &UdpSocket::received);

        pcSocket->send("one", ip("10.0.0.2"), 69);
        pcSocket->send("two", ip("10.0.0.255"), 69);
        QTRY_COMPARE(aSpy.size(), 2);
        QCOMPARE(received(aSpy).at(0).data, QByteArray("one"));
        QCOMPARE(received(aSpy).at(1).data, QByteArray("two"));
        QCOMPARE(bSpy.size(), 0);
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
        first.reset();
        QVERIFY(second->bind(1901));
        QCOMPARE(second->lastBindError(), 0);
    }

    void closedSocketGetsNothingInFlight() {
        VirtualLan lan;
        UdpNetwork& pc = lan.addHost(ip("192.168.0.10"));
        auto sender = boundSocket(pc, 1000);
        auto receiver = boundSocket(lan.addHost(ip("192.168.0.7")), 1901);
        QSignalSpy spy(receiver.get(), &UdpSocket::received);
        sender->send("x", ip("192.168.0.7"), 1901);
        receiver.reset();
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
        QVERIFY(receiver->bind(0));
        const quint16 port = receiver->localPort();
        QVERIFY(port != 0);
        auto rival = network->createSocket();
        QString error;
        QVERIFY(!rival->bind(port, &error));
        QVERIFY2(error.contains("in use"), qPrintable(error));
        QCOMPARE(rival->lastBindError(), EADDRINUSE);
        QVERIFY(rival->bind(0));
        QCOMPARE(rival->lastBindError(), 0);

        QSignalSpy spy(receiver.get(), &UdpSocket::received);
        auto sender = network->createSocket();
        QVERIFY(sender->bind(0));
        constexpr int Count = 200;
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
            deliveredNested = deliveredNested || nested;
            got.append(datagram.data);
            if (datagram.data != "0")
                return;
            nested = true;
            for (int i = 1; i <= 3; ++i)
                sender->send(QByteArray::number(i), loopback, port);
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
            nested = false;
        });
        QVERIFY(sender->send("0", loopback, port));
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
        // Fewer than one wake-up hands on at most, so only the time limit gives the loop a turn.
        constexpr int Exchanges = 1500;
        const int peer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        QVERIFY(peer >= 0);
        const timeval stopAfter{2, 0}; // the echo ends by itself when nothing comes
        ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &stopAfter, sizeof stopAfter);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        QVERIFY(::bind(peer, reinterpret_cast<const sockaddr*>(&address), size) == 0);
        QVERIFY(::getsockname(peer, reinterpret_cast<sockaddr*>(&address), &size) == 0);
        const quint16 peerPort = ntohs(address.sin_port);
        const std::jthread echo([peer] {
            std::array<char, 64> buffer{};
            for (int i = 0; i < Exchanges; ++i) {
                sockaddr_in from{};
                socklen_t fromSize = sizeof from;
                const ssize_t got = ::recvfrom(peer, buffer.data(), buffer.size(), 0,
                                               reinterpret_cast<sockaddr*>(&from), &fromSize);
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
        socket->setAnswerWait(std::chrono::milliseconds(50));
        const platform::Ipv4Address loopback(platform::Ipv4Address::LocalHost);
        int answered = 0;
        bool inOrder = true;
        int answeredWhenLoopRan = -1;
        connect(socket.get(), &UdpSocket::received, this, [&](const Datagram& datagram) {
            inOrder = inOrder && datagram.data == QByteArray::number(answered);
            if (++answered == 10)
                QTimer::singleShot(0, this, [&] { answeredWhenLoopRan = answered; });
            if (answered < Exchanges)
                socket->send(QByteArray::number(answered), loopback, peerPort);
        });
        QVERIFY(socket->send("0", loopback, peerPort));
        QTRY_COMPARE_WITH_TIMEOUT(answered, Exchanges, 20000);
        QVERIFY(inOrder);
        QVERIFY2(answeredWhenLoopRan >= 10 && answeredWhenLoopRan < Exchanges,
                 qPrintable(QString::number(answeredWhenLoopRan)));
    }

    void realInterfacesNeverListLoopback() {
        auto network = platform::createRealUdpNetwork();
        for (const auto& local : network->interfaces())
            QVERIFY(!local.address.isLoopback());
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
        QTest::newRow("private") << "192.168.0.7" << true << 0xC0A80007u;
        QTest::newRow("one and two digits") << "10.9.99.100" << true << 0x0A096364u;
        QTest::newRow("all zero is an address") << "0.0.0.0" << true << 0u;
        QTest::newRow("limited broadcast") << "255.255.255.255" << true << 0xFFFFFFFFu;
        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("three parts") << "10.0.1" << false << 0u;
        QTest::newRow("part over 255") << "10.0.0.256" << false << 0u;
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
