// The simulated module's answers, byte for byte, without any network.
#include "SimulatedModule.h"
#include "untCheckSum.h"
#include "untPublic.h"

#include <QTest>

using sim::SimulatedModule;

namespace {

// Must spell the same MAC as settings() below, or the module would ignore each command built with
// it and answer nothing.
const QString MacText = QStringLiteral("00 11 22 33 44 55");

// The three-letter name leaves most of the name field empty, so the padding shows in the expected
// replies.
sim::ModuleSettings settings(int portCount = 3) {
    sim::ModuleSettings module;
    module.address = platform::Ipv4Address(QStringLiteral("192.168.0.7"));
    module.mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    module.name = QStringLiteral("K3X");
    module.firmwareVersion = 2002;
    module.upgradeBytes = {0xA1, 0xB2};
    module.portCount = portCount;
    return module;
}

// A well-formed command for the test module, with the default login unless a test passes another
// one.
QByteArray command(quint8 code, const QByteArray& payload = {},
                   const QString& user = QStringLiteral("admin"),
                   const QString& password = QStringLiteral("kvxqe")) {
    return devcfg::BuildCommand(MacText, code, user, password, payload);
}

// Recomputes the last byte over everything after the head. A datagram altered on purpose then has
// a valid checksum, so its wrong length is the only thing left to report. Works on its own copy
// and needs at least two bytes.
QByteArray withChecksum(QByteArray datagram) {
    datagram[datagram.size() - 1] = static_cast<char>(
        devcfg::ByteCheckSum(reinterpret_cast<const quint8*>(datagram.constData()) + 1,
                             static_cast<int>(datagram.size()) - 2));
    return datagram;
}

} // namespace

class TestSimulatedModule : public QObject {
    Q_OBJECT
private slots:
    void searchReplyCarriesTheModulesIdentity();
    void defaultImageHoldsAddressLoginAndPorts();
    void answers_data();
    void answers();
    void ignoresWhatIsNotForIt_data();
    void ignoresWhatIsNotForIt();
    void writtenRecordIsReadBack();
    void baseWriteChangesTheLogin();
    void loadDefaultsRestoresTheFactoryImage();
};

void TestSimulatedModule::searchReplyCarriesTheModulesIdentity() {
    SimulatedModule module(settings());
    // fromHex skips the spaces. In order: head, length 0x24 (36), code, two zero bytes, address,
    // MAC, version 2002 as D2 07, upgrade bytes. The 14 zeros are 13 unused name bytes and one
    // last byte: 19 + 3 + 14 = 36.
    const QByteArray expected = QByteArray::fromHex("FF2401 0000 C0A80007 001122334455 D207 A1B2") +
                                QByteArray("K3X") + QByteArray(14, '\0');
    QCOMPARE(module.answer(devcfg::BuildSearchRequest()), std::optional(expected));
}

void TestSimulatedModule::defaultImageHoldsAddressLoginAndPorts() {
    const QByteArray image = sim::defaultConfigImage(settings());
    QCOMPARE(image.size(), 256);
    QCOMPARE(image.mid(9, 4), QByteArray::fromHex("0700A8C0"));
    // The explicit length is needed because the text contains zeros; each six-byte field is five
    // letters and one zero.
    QCOMPARE(image.mid(37, 12), QByteArray("admin\0kvxqe\0", 12));
    // Each record starts with 115200 (0x0001C200) as 00 C2 01 00, then 8 data bits, and 1 each for
    // parity, stop bits and flow.
    for (int port = 0; port < 3; ++port)
        QCOMPARE(image.mid(67 + 63 * port, 8), QByteArray::fromHex("00C2010008010101"));
    QCOMPARE(sim::defaultConfigImage(settings(2)).size(), 193);
}

void TestSimulatedModule::answers_data() {
    QTest::addColumn<int>("portCount");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    const QByteArray image3 = sim::defaultConfigImage(settings(3));
    const QByteArray image2 = sim::defaultConfigImage(settings(2));
    QByteArray longLength = command(devcfg::cmdReset);
    // A reset without payload is 22 bytes, so the right value is 0x13; this one claims a byte too
    // many.
    longLength[1] = 0x14;
    QByteArray badSum = command(devcfg::cmdReset);
    // Offset 21 is the last byte of the 22, the checksum. Adding one makes it wrong whatever its
    // value was.
    badSum[21] = static_cast<char>(badSum[21] + 1);

    QTest::newRow("read, three ports") << 3 << command(devcfg::cmdReadConfig) << image3;
    QTest::newRow("read temporary, two ports") << 2 << command(devcfg::cmdReadTempConfig) << image2;
    QTest::newRow("reset") << 3 << command(devcfg::cmdReset) << QByteArray::fromHex("FF01024B");
    QTest::newRow("save") << 3 << command(devcfg::cmdSaveConfig) << QByteArray::fromHex("FF01044B");
    QTest::newRow("defaults") << 3 << command(devcfg::cmdLoadDefault)
                              << QByteArray::fromHex("FF010B4B");
    QTest::newRow("length byte wrong") << 3 << withChecksum(longLength) << QByteArray("E\x01", 2);
    // Twelve bytes still contain the full MAC, so the module takes the command as its own and
    // reports a length error instead of staying silent.
    QTest::newRow("too short for a login")
        << 3 << withChecksum(command(devcfg::cmdReset).left(12)) << QByteArray("E\x01", 2);
    QTest::newRow("checksum wrong") << 3 << badSum << QByteArray("E\x02", 2);
    QTest::newRow("wrong password")
        << 3 << command(devcfg::cmdReadConfig, {}, QStringLiteral("admin"), QStringLiteral("kvxqf"))
        << QByteArray::fromHex("FF010350");
    QTest::newRow("empty login") << 3 << command(devcfg::cmdReset, {}, {}, {})
                                 << QByteArray::fromHex("FF010250");
    // The payload has the right 63 bytes, so only the end of the image can cause the refusal: 193
    // + 63 = 256 against 193.
    QTest::newRow("port 2 of a two-port module")
        << 2 << command(devcfg::cmdWritePort2, QByteArray(63, '\1'))
        << QByteArray::fromHex("FF010845");
    // A port-sized record sent as base record: 63 bytes where 67 are required. The final 45 is the
    // letter E.
    QTest::newRow("base record too short")
        << 3 << command(devcfg::cmdWriteBase, QByteArray(63, '\1'))
        << QByteArray::fromHex("FF010545");
    QTest::newRow("unknown code") << 3 << command(0x09) << QByteArray::fromHex("FF010945");
}

void TestSimulatedModule::answers() {
    QFETCH(int, portCount);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    SimulatedModule module(settings(portCount));
    QCOMPARE(module.answer(request), std::optional(reply));
}

// Requests that must bring no answer at all, as opposed to the error replies tested above.
void TestSimulatedModule::ignoresWhatIsNotForIt_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::newRow("other MAC") << devcfg::BuildCommand(
        QStringLiteral("00 11 22 33 44 56"), devcfg::cmdReadConfig, QStringLiteral("admin"),
        QStringLiteral("kvxqe"));
    QTest::newRow("empty") << QByteArray();
    // One byte more than the search request, so it is no search, and too short to hold a MAC.
    QTest::newRow("search with a tail") << QByteArray::fromHex("FF01010200");
    // Long enough and with the right head, but a command has its MAC at offset 3, where this reply
    // has two zeros and the address. The reply's own MAC sits at offset 9, so the module does not
    // take its own kind of reply for a command.
    QTest::newRow("own search reply") << SimulatedModule(settings()).searchReply();
    QTest::newRow("status reply") << QByteArray::fromHex("FF01034B");
}

void TestSimulatedModule::ignoresWhatIsNotForIt() {
    QFETCH(QByteArray, datagram);
    SimulatedModule module(settings());
    QCOMPARE(module.answer(datagram), std::nullopt);
}

// Port 1 starts at 67 + 63 = 130. The last comparison shows that the base record and port 0 before
// it were left alone.
void TestSimulatedModule::writtenRecordIsReadBack() {
    SimulatedModule module(settings());
    const QByteArray port1(63, '\x5A');
    QCOMPARE(module.answer(command(devcfg::cmdWritePort1, port1)),
             std::optional(QByteArray::fromHex("FF01074B")));
    const std::optional<QByteArray> image = module.answer(command(devcfg::cmdReadConfig));
    QVERIFY(image);
    QCOMPARE(image->mid(130, 63), port1);
    QCOMPARE(image->left(130), sim::defaultConfigImage(settings()).left(130));
}

// The write itself is accepted under the old login, which is checked before the record is stored.
// From the next command on, the default login is refused and only the new one works.
void TestSimulatedModule::baseWriteChangesTheLogin() {
    SimulatedModule module(settings());
    QByteArray base = module.configImage().left(67);
    // The literal is split because "\0" followed directly by 54 would be read as one octal escape.
    // Each half fills six bytes: tech and two zeros, 54321 and one.
    base.replace(37, 12,
                 QByteArray("tech\0\0"
                            "54321\0",
                            12));
    QCOMPARE(module.answer(command(devcfg::cmdWriteBase, base)),
             std::optional(QByteArray::fromHex("FF01054B")));
    QCOMPARE(module.answer(command(devcfg::cmdReset)),
             std::optional(QByteArray::fromHex("FF010250")));
    QCOMPARE(module.answer(
                 command(devcfg::cmdReset, {}, QStringLiteral("tech"), QStringLiteral("54321"))),
             std::optional(QByteArray::fromHex("FF01024B")));
}

// Port 0 is overwritten first, so the final comparison cannot pass merely because nothing had
// changed.
void TestSimulatedModule::loadDefaultsRestoresTheFactoryImage() {
    SimulatedModule module(settings());
    module.answer(command(devcfg::cmdWritePort0, QByteArray(63, '\x11')));
    module.answer(command(devcfg::cmdLoadDefault));
    QCOMPARE(module.configImage(), sim::defaultConfigImage(settings()));
}

QTEST_GUILESS_MAIN(TestSimulatedModule)
#include "tst_SimulatedModule.moc"
