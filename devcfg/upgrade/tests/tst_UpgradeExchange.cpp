// The upgrade exchange on the virtual LAN: against the simulated boot loader for whole
// transfers and losses, and against a module played by hand where the order of
// datagrams matters.
#include "UpgradeExchange.h"
#include "UpgradeLanFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <utility>

#include <sys/stat.h>

using namespace devcfg;
using namespace upgradetest;
using sim::BootLoaderSimulator;

// Lets the tables of startChecks_data hold UpgradeMessage values: QtTest keeps a test column's
// cells as metatype values and QFETCH reads them back by type.
Q_DECLARE_METATYPE(devcfg::UpgradeMessage)

namespace {

constexpr int Patience = 5000; // ms a QTRY waits; nothing here needs it unless it fails

// How long a test watches for something that must not happen.
constexpr int QuietWatch = 100;

// One emission of the message signal. The detail holds the percentage for Progress; for failures
// it can hold the image's path or a text with the port number.
struct Shown {
    UpgradeMessage message;
    QString detail;
    bool operator==(const Shown&) const = default;
};

// The exchange on the PC host with every signal recorded.
struct Pc {
    // The lambdas store into this very object, so a Pc has to stay where it was built. With the
    // exchange as context object the connections end when it does.
    explicit Pc(UpgradeLan& lan) : exchange(lan.pc) {
        QObject::connect(&exchange, &UpgradeExchange::message, &exchange,
                         [this](UpgradeMessage m, const QString& d) {
                             shown.append({m, d});
                         });
        QObject::connect(&exchange, &UpgradeExchange::progressChanged, &exchange,
                         [this](int position) { bar.append(position); });
    }

    // moduleSearchReply takes the opposite flag: true describes a module with the cipher off. An
    // enciphered job therefore passes false, and cipherOff() is expected to equal !enciphered. The
    // last member, the list of further records, stays empty.
    UpgradeJob job(const QString& imagePath, bool enciphered = true) const {
        return {ModuleIP, ModuleMacText, imagePath, moduleSearchReply(!enciphered), {}};
    }

    QList<UpgradeMessage> messages() const {
        QList<UpgradeMessage> list;
        for (const Shown& s : shown)
            list.append(s.message);
        return list;
    }

    // Keeps the order of emission and repeats, so the result has one entry per Progress message.
    // Tests use its length as the number of reported blocks too.
    QStringList progressTexts() const {
        QStringList texts;
        for (const Shown& s : shown) {
            if (s.message == UpgradeMessage::Progress)
                texts.append(s.detail);
        }
        return texts;
    }

    UpgradeExchange exchange;
    QList<Shown> shown;
    QList<int> bar;
};

// A module played by hand: its sockets on the module host, everything received kept.
struct HandModule {
    // Only the data socket is bound, to the port the exchange sends its blocks to. The tftp socket
    // just sends the read request. Blocks are kept whole, header included, so blockNumber() can be
    // applied to them.
    explicit HandModule(platform::UdpNetwork& network)
        : tftp(network.createSocket()), data(network.createSocket()) {
        data->bind(ModuleDataPort);
        QObject::connect(data.get(), &platform::UdpSocket::received, data.get(),
                         [this](const platform::Datagram& d) { blocks.append(d.data); });
    }
    void sendReadRequest(const QByteArray& request = BootLoaderSimulator::buildReadRequest()) {
        tftp->send(request, platform::Ipv4Address(PcIP), TftpPort);
    }
    // Goes out from the data socket, so the acknowledgement comes from the address and port the
    // blocks were sent to. No check is made that the block was received, which lets a test
    // acknowledge a block twice or one never sent.
    void sendAck(quint16 block) {
        data->send(BootLoaderSimulator::buildAck(block), platform::Ipv4Address(PcIP),
                   DataSourcePort);
    }
    std::unique_ptr<platform::UdpSocket> tftp;
    std::unique_ptr<platform::UdpSocket> data;
    QList<QByteArray> blocks;
};

// An upgrade of imageSize bytes to a module played by hand, which has asked for the image
// as a boot loader does; the test sends the acknowledgements.
struct HandTransfer {
    // The request is sent only after start() has returned, when the exchange has its TFTP port
    // open; a request sent earlier would find nobody listening.
    explicit HandTransfer(int imageSize) {
        pc.exchange.start(pc.job(lan.writeImage(sampleImage(imageSize))));
        module.sendReadRequest();
    }
    // Runs the event loop while it waits. It asks for exactly one block: no acknowledgement has
    // gone out yet, so a second one would mean the exchange sent ahead or repeated itself.
    bool firstBlockArrived() {
        return QTest::qWaitFor([this] { return module.blocks.size() == 1; }, Patience);
    }
    // Declared first because module and pc are built from its hosts. Members are destroyed in
    // reverse order, so the sockets of both are gone before the LAN is.
    UpgradeLan lan;
    HandModule module{lan.module};
    Pc pc{lan};
};

} // namespace

// QtTest runs the private slots one by one, and a slot named with _data fills the table for the
// slot of the same name without it. The tests build their own LAN and exchange, so no port or
// recorded datagram passes from one to the next.
class TestUpgradeExchange : public QObject {
    Q_OBJECT
private slots:
    void transfersImage_data();
    void transfersImage();
    void progressIsReportedSparingly();
    void lostDatagramIsResent_data();
    void lostDatagramIsResent();
    void tenLossesTimeOut();
    void silentModuleTimesOutAfterDiscovery();
    void duplicatedAckSendsNothingTwice();
    void staleAckIsIgnored();
    void readRequestMidTransferRestarts();
    void readRequestAfterFinalBlockRestarts();
    void badReadRequestsAreIgnored_data();
    void badReadRequestsAreIgnored();
    void strangerAckIsIgnored();
    void garbageOnEveryPortIsDropped();
    void portInUseFailsAtOnce();
    void startChecks_data();
    void startChecks();
    void wideSubnetNeighbourIsOneSegment();
    void oversizedImageIsRefused();
    void missingImageFails();
    void imageThatIsNoRegularFileIsRefused_data();
    void imageThatIsNoRegularFileIsRefused();
};

// An image takes size / 512 + 1 blocks, because a block shorter than 512 bytes, possibly empty,
// ends the transfer. The percentage is the block number over the count of full blocks, rounded and
// held at 100. For 1536 bytes: 1/3 is 33%, 2/3 is 67%, 3/3 is 100%, and the empty fourth block
// says 100% again. For 1000 bytes there is one full block, so both blocks say 100%.
void TestUpgradeExchange::transfersImage_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("enciphered");
    QTest::addColumn<QStringList>("progress");
    const QList<std::pair<int, QStringList>> sizes = {
        {0, {"100%"}},
        {1000, {"100%", "100%"}},
        {1024, {"50%", "100%", "100%"}},
        {1536, {"33%", "67%", "100%", "100%"}},
    };
    for (const auto& [size, progress] : sizes) {
        QTest::addRow("%d bytes, enciphered", size) << size << true << progress;
        QTest::addRow("%d bytes, plain", size) << size << false << progress;
    }
}

void TestUpgradeExchange::transfersImage() {
    QFETCH(int, size);
    QFETCH(bool, enciphered);
    QFETCH(QStringList, progress);
    UpgradeLan lan;
    // The simulator's setting has to match the record handed to the job: if only one side ciphers,
    // the received image differs from the file.
    lan.bootLoader.setDeciphers(enciphered);
    QVERIFY(lan.bootLoader.listen());
    Pc pc(lan);
    pc.exchange.setTimings({10000, 2000, 0}); // every block reports its progress
    const QByteArray image = sampleImage(size);

    pc.exchange.start(pc.job(lan.writeImage(image), enciphered));

    QTRY_COMPARE_WITH_TIMEOUT(pc.exchange.state(), UpgradeState::Succeeded, Patience);
    QCOMPARE(lan.bootLoader.receivedImage(), image);
    QCOMPARE(lan.bootLoader.assignedAddress(), platform::Ipv4Address(ModuleIP));
    QCOMPARE(lan.bootLoader.serverAddress(), platform::Ipv4Address(PcIP));
    QCOMPARE(pc.exchange.cipherOff(), !enciphered);
    QCOMPARE(pc.progressTexts(), progress);
    // The whole sequence is compared, so a message that is missing, repeated or out of order fails
    // the test. The list constructor used here repeats Progress once for each expected percentage.
    QList<UpgradeMessage> expected = {UpgradeMessage::Searching, UpgradeMessage::Ready};
    expected.append(QList<UpgradeMessage>(progress.size(), UpgradeMessage::Progress));
    expected.append(UpgradeMessage::Success);
    QCOMPARE(pc.messages(), expected);
    QCOMPARE(pc.bar.first(), 0);
    QCOMPARE(pc.bar.last(), 100);
    // Nothing is lost on this LAN, so the number of blocks sent equals the number of reports. One
    // block sent twice would show here.
    QCOMPARE(lan.dataBlocks.size(), progress.size());
    // Looks at the bytes on the wire: past the header, the first block must differ from the image
    // when enciphered and equal it when plain. The empty image is left out, since two empty
    // payloads are equal and the enciphered row would fail.
    if (size > 0)
        QCOMPARE(lan.dataBlocks.first().mid(DataHeaderSize) != image.left(BlockSize), enciphered);
    QVERIFY(!pc.exchange.isRunning());
}

// Progress is reported for the first and the final block, and between them no more often
// than the interval allows.
void TestUpgradeExchange::progressIsReportedSparingly() {
    UpgradeLan lan;
    QVERIFY(lan.bootLoader.listen());
    Pc pc(lan);
    // The third value is the least time in ms between two reports. A minute is longer than the
    // test can run, so blocks 2 and 3 of the four fall inside it and go unreported.
    pc.exchange.setTimings({10000, 2000, 60000});
    const QByteArray image = sampleImage(1536);

    pc.exchange.start(pc.job(lan.writeImage(image)));

    QTRY_COMPARE_WITH_TIMEOUT(pc.exchange.state(), UpgradeState::Succeeded, Patience);
    QCOMPARE(lan.bootLoader.receivedImage(), image);
    QCOMPARE(lan.dataBlocks.size(), 4);
    QCOMPARE(pc.progressTexts(), (QStringList{"33%", "100%"}));
    // The bar moves twice more than there are percentages: it is set to 0 before the first block
    // and to 100 once more after the final one.
    QCOMPARE(pc.bar, (QList<int>{0, 33, 100, 100}));
}

// A lost acknowledgement or a lost data block (the final one too) is made up for by
// sending that block again, byte for byte.
void TestUpgradeExchange::lostDatagramIsResent_data() {
    // 1300 bytes make blocks of 512, 512 and 276 bytes, so block 1 has successors. 700 bytes make
    // 512 and 188, so block 2 is the final one.
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<int>("lostBlock");
    QTest::addColumn<bool>("ackLost");
    QTest::newRow("ack of block 1") << 1300 << 1 << true;
    QTest::newRow("final block") << 700 << 2 << false;
}

void TestUpgradeExchange::lostDatagramIsResent() {
    QFETCH(int, imageSize);
    QFETCH(int, lostBlock);
    QFETCH(bool, ackLost);
    UpgradeLan lan;
    QVERIFY(lan.bootLoader.listen());
    bool lost = false;
    // The LAN asks this hook about a datagram on its way and drops it when the answer is true. The
    // port is the destination's, which tells acknowledgements to the PC from blocks to the module.
    lan.drop = [&](const platform::Datagram& d, const platform::Ipv4Address&, quint16 port) {
        const bool chosen =
            ackLost ? port == DataSourcePort && d.data == BootLoaderSimulator::buildAck(lostBlock)
                    : port == ModuleDataPort && blockNumber(d.data) == lostBlock;
        // std::exchange returns the old value of lost, so the first match is dropped and later
        // ones pass. Because && stops early, lost is set only by a datagram that matched.
        return chosen && !std::exchange(lost, true);
    };
    Pc pc(lan);
    // The second value is the wait in ms before a block is sent again; 100 keeps the test short.
    // The third is left at its default.
    pc.exchange.setTimings({10000, 100});
    const QByteArray image = sampleImage(imageSize);

    pc.exchange.start(pc.job(lan.writeImage(image)));

    QTRY_COMPARE_WITH_TIMEOUT(pc.exchange.state(), UpgradeState::Succeeded, Patience);
    // Without a drop the transfer would succeed as well and prove nothing about resending.
    QVERIFY(lost);
    QCOMPARE(lan.bootLoader.receivedImage(), image);
    QList<QByteArray> sendings;
    for (const QByteArray& block : lan.dataBlocks) {
        if (blockNumber(block) == lostBlock)
            sendings.append(block);
    }
    // Dropped blocks are recorded too, so a lost block counts as one sending. The test asks for at
    // least two, not exactly two, as a slow run may let the resend timer fire once more.
    QVERIFY(sendings.size() >= 2);
    // True only if all sendings equal the first one, byte for byte.
    QCOMPARE(sendings.count(sendings.first()), sendings.size());
}

void TestUpgradeExchange::tenLossesTimeOut() {
    UpgradeLan lan;
    QVERIFY(lan.bootLoader.listen());
    // Drops every data block and nothing else, so the module can still wake up and ask for the
    // image, but no acknowledgement ever comes back.
    lan.drop = [](const platform::Datagram&, const platform::Ipv4Address&, quint16 port) {
        return port == ModuleDataPort;
    };
    Pc pc(lan);
    pc.exchange.setTimings({10000, 20});
    QSignalSpy running(&pc.exchange, &UpgradeExchange::runningChanged);

    pc.exchange.start(pc.job(lan.writeImage(sampleImage(5000))));

    QTRY_COMPARE_WITH_TIMEOUT(pc.exchange.state(), UpgradeState::TimedOut, Patience);
    // The first sending plus MaxResends repeats. The check below shows that they were all block 1,
    // so the exchange never moved on without an acknowledgement.
    QCOMPARE(lan.dataBlocks.size(), 1 + MaxResends);
    QCOMPARE(lan.sendingsOf(1), 1 + MaxResends);
    QCOMPARE(pc.messages().last(), UpgradeMessage::TimeOut);
    // Block 1 of 5000 bytes has already moved the bar to about a ninth, so a last value of 0 means
    // the time-out put it back.
    QCOMPARE(pc.bar.last(), 0);
    // Two emissions: true at the start and false at the end. A third would mean the running state
    // was announced without changing or changed again.
    QCOMPARE(running.size(), 2);
    QCOMPARE(running.last().first().toBool(), false);
}

void TestUpgradeExchange::silentModuleTimesOutAfterDiscovery() {
    UpgradeLan lan; // the boot loader never listens
    Pc pc(lan);
    // The first value is how long the exchange waits in Discovery for a read request. No block is
    // ever sent here, so the 20 ms resend wait plays no part.
    pc.exchange.setTimings({50, 20});

    pc.exchange.start(pc.job(lan.writeImage(sampleImage(100))));

    // Checked before the event loop has run: start() enters Discovery itself and returns without
    // waiting for the module.
    QCOMPARE(pc.exchange.state(), UpgradeState::Discovery);
    QTRY_COMPARE_WITH_TIMEOUT(pc.exchange.state(), UpgradeState::TimedOut, Patience);
    QCOMPARE(pc.messages(), (QList{UpgradeMessage::Searching, UpgradeMessage::TimeOut}));
    QVERIFY(lan.dataBlocks.isEmpty());
}

void TestUpgradeExchange::duplicatedAckSendsNothingTwice() {
    HandTransfer transfer(1500);
    QVERIFY(transfer.firstBlockArrived());
    HandModule& module = transfer.module;

    // Both copies are sent before the event loop runs again. The first must bring block 2; the
    // second then names a block no longer pending. If it were taken as well, block 3 would follow
    // and each later block could go out twice.
    module.sendAck(1);
    module.sendAck(1);
    QTRY_COMPARE_WITH_TIMEOUT(module.blocks.size(), 2, Patience);
    // A wrong third block would arrive during this wait. No resend may fall into it, so the test
    // relies on the default resend wait being longer than QuietWatch.
    QTest::qWait(QuietWatch);

    QCOMPARE(module.blocks.size(), 2);
    QCOMPARE(blockNumber(module.blocks[1]), quint16(2));
}

void TestUpgradeExchange::staleAckIsIgnored() {
    HandTransfer transfer(1500);
    QVERIFY(transfer.firstBlockArrived());
    HandModule& module = transfer.module;
    module.sendAck(1);
    QTRY_COMPARE_WITH_TIMEOUT(module.blocks.size(), 2, Patience);

    module.sendAck(1); // late copy while block 2 is pending
    module.sendAck(7); // names no block sent yet
    QTest::qWait(QuietWatch);
    QCOMPARE(module.blocks.size(), 2);

    // Shows that the two ignored acknowledgements left the transfer intact: block 2 is still the
    // pending one, and its own acknowledgement brings block 3, the last 476 of the 1500 bytes.
    module.sendAck(2);
    QTRY_COMPARE_WITH_TIMEOUT(module.blocks.size(), 3, Patience);
    QCOMPARE(blockNumber(module.blocks[2]), quint16(3));
}

void TestUpgradeExchange::readRequestMidTransferRestarts() {
    UpgradeLan lan;
    QVERIFY(lan.bootLoader.listen());
    bool requestedAgain = false;
    // The hook serves only to watch: it returns false for every datagram. When block 3 of the five
    // passes, it makes the module ask again, once, so that the second run is left to finish.
    lan.drop = [&](const platform::Datagram& d, const platform::Ipv4Address&, quint16 port) {
        if (port == ModuleDataPort && blockNumber(d.data) == 3 && !requestedAgain) {
            requestedAgain = true;
            // Queued, because the hook runs while the exchange is still sending block 3. A direct
            // call would put a new request on the LAN in the middle of that send.
            QMetaObject::invokeMethod(&lan.bootLoader, &BootLoaderSimulator::sendReadRequest,
                                      Qt::QueuedConnection);
        }
        return false;
    };
    Pc pc(lan);
    const QByteArray image = sampleImage(2500);

    pc.exchange.start(pc.job(lan.writeImage(image)));

    QTRY_COMPARE_WITH_TIMEOUT(pc.exchange.state(), UpgradeState::Succeeded, Patience);
    QVERIFY(requestedAgain);
    // Block 1 goes out once for each read request, which shows that the transfer began anew and
    // did not carry on from block 3.
    QCOMPARE(lan.sendingsOf(1), 2);
    QCOMPARE(lan.bootLoader.receivedImage(), image);
}

void TestUpgradeExchange::readRequestAfterFinalBlockRestarts() {
    UpgradeLan lan;
    QVERIFY(lan.bootLoader.listen());
    bool requestedAgain = false;
    lan.drop = [&](const platform::Datagram& d, const platform::Ipv4Address&, quint16 port) {
        // A block shorter than a full one marks the end. Of 1200 bytes that is block 3, with 1200
        // - 1024 = 176 bytes.
        const bool final = port == ModuleDataPort && d.data.size() < DataHeaderSize + BlockSize;
        if (final && !requestedAgain) {
            requestedAgain = true;
            QMetaObject::invokeMethod(&lan.bootLoader, &BootLoaderSimulator::sendReadRequest,
                                      Qt::QueuedConnection);
            // The final block is lost, so the module cannot acknowledge it and the exchange is
            // still waiting when the new request comes in.
            return true;
        }
        return false;
    };
    Pc pc(lan);
    const QByteArray image = sampleImage(1200);

    pc.exchange.start(pc.job(lan.writeImage(image)));

    QTRY_COMPARE_WITH_TIMEOUT(pc.exchange.state(), UpgradeState::Succeeded, Patience);
    QCOMPARE(lan.sendingsOf(1), 2);
    QCOMPARE(lan.bootLoader.receivedImage(), image);
}

void TestUpgradeExchange::badReadRequestsAreIgnored_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("fromStranger");
    QByteArray secondOpcode = BootLoaderSimulator::buildReadRequest();
    // Turns the opcode from 1, a read request, into 2, which in TFTP is a write request. The rest
    // stays valid, so only the opcode can be the reason to ignore it.
    secondOpcode[1] = 2;
    // The length is given because the text contains zero bytes and would otherwise end at the
    // first: 2 for the opcode, 12 + 1 for the file name, 5 + 1 for the mode, 21 in all. The
    // literal is split after \x01 because the f of firmware would be read as another hex digit.
    QTest::newRow("capital OCTET") << QByteArray("\x00\x01"
                                                 "firmware.bin\0OCTET\0",
                                                 21)
                                   << false;
    QTest::newRow("opcode 2") << secondOpcode << false;
    QTest::newRow("wrong sender") << BootLoaderSimulator::buildReadRequest() << true;
}

void TestUpgradeExchange::badReadRequestsAreIgnored() {
    QFETCH(QByteArray, request);
    QFETCH(bool, fromStranger);
    UpgradeLan lan;
    HandModule module(lan.module);
    HandModule stranger(lan.stranger);
    Pc pc(lan);
    pc.exchange.start(pc.job(lan.writeImage(sampleImage(600))));

    (fromStranger ? stranger : module).sendReadRequest(request);
    QTest::qWait(QuietWatch);
    // Nothing may go to the sender of the bad request either, so both hosts are checked.
    QVERIFY(module.blocks.isEmpty() && stranger.blocks.isEmpty());
    QCOMPARE(pc.exchange.state(), UpgradeState::Discovery);

    // A good request still starts the transfer. Without this step an exchange that had stopped
    // listening would pass the checks above.
    module.sendReadRequest();
    QTRY_COMPARE_WITH_TIMEOUT(module.blocks.size(), 1, Patience);
}

void TestUpgradeExchange::strangerAckIsIgnored() {
    // 600 bytes make two blocks, so a block 2 is there to be sent if the stranger's
    // acknowledgement were wrongly accepted.
    HandTransfer transfer(600);
    HandModule stranger(transfer.lan.stranger);
    QVERIFY(transfer.firstBlockArrived());

    stranger.sendAck(1);
    QTest::qWait(QuietWatch);

    QCOMPARE(transfer.module.blocks.size(), 1);
    QCOMPARE(transfer.pc.exchange.state(), UpgradeState::Transfer);
}

void TestUpgradeExchange::garbageOnEveryPortIsDropped() {
    UpgradeLan lan;
    QVERIFY(lan.bootLoader.listen());
    Pc pc(lan);
    const QByteArray image = sampleImage(1100);
    pc.exchange.start(pc.job(lan.writeImage(image)));
    // The noise comes from the module's own host, so the sender's address alone does not rule it
    // out and the contents have to be checked.
    auto noise = lan.module.createSocket();
    for (quint16 port : {WakeUpPort, BootServerPort, TftpPort, DataSourcePort}) {
        // Includes the lengths just around real datagrams: a TFTP acknowledgement has 4 bytes and
        // the read request for firmware.bin 21. Size 0 tests code that reads a header before
        // looking at the length.
        for (int size : {0, 1, 3, 4, 5, 20, 21, 22, 299, 300, 301, 1500})
            noise->send(QByteArray(size, char(size & 0xFF)), platform::Ipv4Address(PcIP), port);
    }

    QTRY_COMPARE_WITH_TIMEOUT(pc.exchange.state(), UpgradeState::Succeeded, Patience);
    QCOMPARE(lan.bootLoader.receivedImage(), image);
}

void TestUpgradeExchange::portInUseFailsAtOnce() {
    UpgradeLan lan;
    auto holder = lan.pc.createSocket();
    // Another socket on the PC holds the TFTP port, so the exchange's own bind to it fails.
    QVERIFY(holder->bind(TftpPort));
    Pc pc(lan);
    pc.exchange.setTimings({50, 20});

    pc.exchange.start(pc.job(lan.writeImage(sampleImage(100))));

    // No waiting here: a failed bind has to be reported before start() returns.
    QCOMPARE(pc.exchange.state(), UpgradeState::Failed);
    QCOMPARE(pc.shown.last().message, UpgradeMessage::Failed);
    QVERIFY2(pc.shown.last().detail.contains(QLatin1String("69")),
             qPrintable(pc.shown.last().detail));
    QVERIFY(!pc.exchange.isRunning());
    // Longer than the 50 ms discovery wait, so a timer left running after the failure would add a
    // TimeOut message and be caught by the next check.
    QTest::qWait(QuietWatch);
    QCOMPARE(pc.messages().last(), UpgradeMessage::Failed);
    auto wakeUp = lan.pc.createSocket();
    QVERIFY(wakeUp->bind(WakeUpPort)); // the ports bound before the failure are free again
}

void TestUpgradeExchange::startChecks_data() {
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<UpgradeMessage>("message");
    QTest::newRow("no IP") << QString() << ModuleMacText << true << UpgradeMessage::NoClient;
    QTest::newRow("no MAC") << ModuleIP << QString() << true << UpgradeMessage::NoClient;
    QTest::newRow("no file") << ModuleIP << ModuleMacText << false << UpgradeMessage::NoFileName;
    QTest::newRow("other segment")
        << "192.168.1.7" << ModuleMacText << true << UpgradeMessage::NoSameNetwork;
    // One equal number in the address is not enough to pass: the network part as a whole has to
    // agree.
    QTest::newRow("same third number, other net")
        << "10.0.0.7" << ModuleMacText << true << UpgradeMessage::NoSameNetwork;
    QTest::newRow("loopback") << "127.0.0.1" << ModuleMacText << true
                              << UpgradeMessage::NoSameNetwork;
    QTest::newRow("not an address")
        << "192.168.0" << ModuleMacText << true << UpgradeMessage::Failed;
    // The MAC is expected with blanks between its numbers. An address or MAC that cannot be read
    // gives Failed, whereas an empty one gives NoClient.
    QTest::newRow("colons in MAC")
        << ModuleIP << "00:1B:2C:3D:4E:5F" << true << UpgradeMessage::Failed;
}

void TestUpgradeExchange::startChecks() {
    QFETCH(QString, ip);
    QFETCH(QString, mac);
    QFETCH(bool, withFile);
    QFETCH(UpgradeMessage, message);
    UpgradeLan lan;
    Pc pc(lan);
    const QString path = withFile ? lan.writeImage(sampleImage(10)) : QString();

    pc.exchange.start({ip, mac, path, std::nullopt, {}});

    // The refusal is the only message: Searching must not have been shown first.
    QCOMPARE(pc.messages(), QList{message});
    QVERIFY(!pc.exchange.isRunning());
    auto probe = lan.pc.createSocket();
    QVERIFY(probe->bind(BootServerPort)); // nothing was opened
}

void TestUpgradeExchange::wideSubnetNeighbourIsOneSegment() {
    platform::VirtualLan lan;
    platform::UdpNetwork& pcHost = lan.addHost(platform::Ipv4Address(QStringLiteral("172.16.0.5")),
                                               platform::Ipv4Address("255.255.0.0"));
    UpgradeExchange exchange(pcHost);
    QTemporaryDir directory;
    QFile image(directory.filePath(QStringLiteral("a.bin")));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.close();

    exchange.start(
        {QStringLiteral("172.16.9.7"), ModuleMacText, image.fileName(), std::nullopt, {}});

    // Reaching Discovery means the segment check let the target through; no module is needed for
    // that.
    QCOMPARE(exchange.state(), UpgradeState::Discovery);
}

void TestUpgradeExchange::oversizedImageIsRefused() {
    UpgradeLan lan;
    Pc pc(lan);
    const QString path = lan.writeImage({});
    QFile file(path);
    // A multiple of the block size needs an empty block at the end, so 65535 full blocks would
    // take number 65536, which does not fit the 16-bit block number.
    QVERIFY(file.resize(MaxImageBlocks * BlockSize)); // needs one block more than 65535

    pc.exchange.start(pc.job(path));
    QCOMPARE(pc.messages(), QList{UpgradeMessage::ImageTooLarge});
    // The socket is a temporary and gives the port back at the end of the statement, which leaves
    // it free for the second start() below.
    QVERIFY(lan.pc.createSocket()->bind(WakeUpPort));

    // One byte less makes the last block 511 bytes long, so it ends the transfer itself and 65535
    // blocks are enough. The same exchange must accept a new start after its refusal.
    QVERIFY(file.resize(MaxImageBlocks * BlockSize - 1));
    pc.exchange.start(pc.job(path));
    QCOMPARE(pc.exchange.state(), UpgradeState::Discovery);
}

void TestUpgradeExchange::missingImageFails() {
    UpgradeLan lan;
    Pc pc(lan);
    const QString path = lan.directory.filePath(QStringLiteral("gone.bin"));

    pc.exchange.start(pc.job(path));

    QCOMPARE(pc.messages(), QList{UpgradeMessage::ImageUnreadable});
    // Only the path and the separator are compared; the reason that follows is left open.
    QVERIFY2(pc.shown.last().detail.startsWith(path + QStringLiteral(": ")),
             qPrintable(pc.shown.last().detail));
    QVERIFY(!pc.exchange.isRunning());
    QVERIFY(lan.pc.createSocket()->bind(WakeUpPort)); // nothing was opened
}

// A pipe would hold the window until someone wrote to it, /dev/zero would fill the
// memory: only a regular file is taken, and the message names it.
void TestUpgradeExchange::imageThatIsNoRegularFileIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("/dev/zero") << "/dev/zero";
    QTest::newRow("link to /dev/zero") << "link";
    QTest::newRow("folder") << "folder";
}

void TestUpgradeExchange::imageThatIsNoRegularFileIsRefused() {
    QFETCH(QString, kind);
    UpgradeLan lan;
    Pc pc(lan);
    // The pipe, link and folder are made under this name in the temporary directory. For /dev/zero
    // the last branch replaces the path with the device itself.
    QString path = lan.directory.filePath(kind + QStringLiteral(".bin"));
    if (kind == QLatin1String("pipe"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else
        path = kind;

    // Has to return at once in the pipe row too: opening a pipe for reading normally blocks until
    // a writer appears, and there is none.
    pc.exchange.start(pc.job(path));

    QCOMPARE(pc.messages(), QList{UpgradeMessage::ImageNotRegular});
    // For the link this is the link's own path, the one the user chose, not the device it leads
    // to.
    QCOMPARE(pc.shown.last().detail, path);
    QVERIFY(!pc.exchange.isRunning());
    QVERIFY(lan.pc.createSocket()->bind(WakeUpPort));
}

// Starts a QCoreApplication, which supplies the event loop for sockets and timers without needing
// a display.
QTEST_GUILESS_MAIN(TestUpgradeExchange)
#include "tst_UpgradeExchange.moc"
