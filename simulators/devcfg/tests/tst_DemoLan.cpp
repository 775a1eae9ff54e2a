// The demo LAN as a program on the PC host sees it: a search brings every demo module,
// and a command reaches only the module it is addressed to.
#include "ModuleSimulator.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A socket on the PC host together with a record of what it receives. The socket must stay
// declared before the spy, which is constructed from it.
struct PcSocket {
    // The spy is attached before the bind, so no datagram can arrive unrecorded.
    explicit PcSocket(sim::DemoLan& demo)
        : socket(demo.pcNetwork().createSocket()),
          spy(socket.get(), &platform::UdpSocket::received) {
        socket->bind(devcfg::DefaultSearchPort);
    }

    // Every datagram that reached the PC, echoes of its own broadcasts left out.
    QList<platform::Datagram> replies() const {
        QList<platform::Datagram> result;
        for (const QList<QVariant>& arguments : spy) {
            const auto datagram = arguments.at(0).value<platform::Datagram>();
            if (datagram.sender != sim::DemoLan::PcAddress)
                result.append(datagram);
        }
        return result;
    }

    std::unique_ptr<platform::UdpSocket> socket;
    QSignalSpy spy;
};

// Broadcasts from the PC. A failing QVERIFY returns only from this helper; the calling test runs
// on with the failure recorded.
void send(PcSocket& pc, const QByteArray& datagram) {
    QVERIFY(pc.socket->send(datagram, platform::Ipv4Address(platform::Ipv4Address::Broadcast),
                            devcfg::DefaultSearchPort));
}

} // namespace

class TestDemoLan : public QObject {
    Q_OBJECT
private slots:
    void searchFindsEveryDemoModule();
    void readReachesOnlyTheAddressedModule_data();
    void readReachesOnlyTheAddressedModule();
    void wakeUpReachesOnlyThatModulesBootLoader();
};

// Checks that each search reply has the right size and names the host it came from, and that both
// firmware versions turn up.
void TestDemoLan::searchFindsEveryDemoModule() {
    sim::DemoLan demo;
    PcSocket pc(demo);
    send(pc, devcfg::BuildSearchRequest());
    // Replies arrive through the event loop, so this retries until the count fits or the time runs
    // out.
    QTRY_COMPARE(pc.replies().size(), demo.moduleCount());

    QList<quint16> versions;
    for (const platform::Datagram& reply : pc.replies()) {
        QCOMPARE(reply.data.size(), devcfg::SearchReplySize);
        QCOMPARE(reply.localPort, devcfg::DefaultSearchPort);
        // Bytes 5 to 8 hold the reported address, first octet first: C0 A8 00 07 becomes the hex
        // text c0a80007, then the number for 192.168.0.7. It must equal the sender's address.
        QCOMPARE(reply.sender, platform::Ipv4Address(platform::Ipv4Address(
                                   reply.data.mid(5, 4).toHex().toUInt(nullptr, 16))));
        // Joins the little-endian version: D2 and 07 give 0x07D2, which is 2002.
        versions.append(static_cast<quint8>(reply.data[15]) | static_cast<quint8>(reply.data[16])
                                                                  << 8);
    }
    QVERIFY(versions.contains(2001));
    QVERIFY(versions.contains(2002));
}

// The first column is an index into both demoModules() and the running DemoLan, so the two must
// keep the same order for the expected images to fit.
void TestDemoLan::readReachesOnlyTheAddressedModule_data() {
    QTest::addColumn<int>("module");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("reply");
    const QString admin = QStringLiteral("admin"), kvxqe = QStringLiteral("kvxqe");
    const QList<sim::ModuleSettings> modules = sim::DemoLan::demoModules();
    QTest::newRow("three ports") << 0 << admin << kvxqe << sim::defaultConfigImage(modules[0]);
    // Module 1 has two ports, so its expected image is 193 bytes instead of 256.
    QTest::newRow("two ports") << 1 << admin << kvxqe << sim::defaultConfigImage(modules[1]);
    // Module 3 has its own login. Sent the default one, it answers with a status reply: code 03
    // for the read, then 50, the letter P for a login error.
    QTest::newRow("own login, default sent")
        << 3 << admin << kvxqe << QByteArray::fromHex("FF010350");
    QTest::newRow("own login, own sent") << 3 << QStringLiteral("tech") << QStringLiteral("54321")
                                         << sim::defaultConfigImage(modules[3]);
}

// The command is broadcast, so only the MAC inside it picks the module. Exactly one reply may
// come, with the expected bytes and from that module's own address.
void TestDemoLan::readReachesOnlyTheAddressedModule() {
    QFETCH(int, module);
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QByteArray, reply);
    sim::DemoLan demo;
    PcSocket pc(demo);
    // Refers into the running demo, so it is valid only as long as demo lives.
    const sim::ModuleSettings& target = demo.module(module).module().settings();
    send(pc, devcfg::BuildCommand(devcfg::MacBytesToText(target.mac.data()), devcfg::cmdReadConfig,
                                  userName, password));
    QTRY_COMPARE(pc.replies().size(), 1);
    QTest::qWait(20); // room for a wrong second answer to arrive
    QCOMPARE(pc.replies().size(), 1);
    QCOMPARE(pc.replies().first().data, reply);
    QCOMPARE(pc.replies().first().sender, target.address);
}

// Broadcasts a wake-up with the MAC of module 2 and expects its boot loader alone to signal, once.
void TestDemoLan::wakeUpReachesOnlyThatModulesBootLoader() {
    sim::DemoLan demo;
    // QSignalSpy cannot be copied, so the list holds shared pointers to the spies.
    QList<std::shared_ptr<QSignalSpy>> woken;
    for (int i = 0; i < demo.moduleCount(); ++i)
        woken.append(
            std::make_shared<QSignalSpy>(&demo.bootLoader(i), &sim::BootLoaderSimulator::woken));
    // A plain sending socket is enough here: the result is read from the boot loaders' signals,
    // not from replies to the PC.
    const auto pc = demo.pcNetwork().createSocket();
    QVERIFY(pc->send(devcfg::BuildWakeUp(demo.module(2).module().settings().mac),
                     platform::Ipv4Address(platform::Ipv4Address::Broadcast), devcfg::WakeUpPort));
    // Waits for the expected signal first; checking the zero counts straight after sending could
    // pass before anything was delivered.
    QTRY_COMPARE(woken[2]->size(), 1);
    for (int i = 0; i < demo.moduleCount(); ++i)
        QCOMPARE(woken[i]->size(), i == 2 ? 1 : 0);
}

// Runs the tests with a QCoreApplication, which supplies the event loop that the waiting macros
// need, without requiring a display.
QTEST_GUILESS_MAIN(TestDemoLan)
#include "tst_DemoLan.moc"
