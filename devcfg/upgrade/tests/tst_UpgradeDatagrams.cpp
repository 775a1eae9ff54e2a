// The upgrade's datagrams byte for byte, and the decisions taken on them.
#include "BootLoaderSimulator.h"
#include "UpgradeDatagrams.h"

#include <QTest>

using namespace devcfg;
using sim::BootLoaderSimulator;

Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

const MacBytes ModuleMac = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};

// A 36-byte reply with the MAC at bytes 9 to 14 and the two flags that decide about enciphering at
// 17 and 18; the rest stays zero apart from the three leading bytes.
QByteArray searchReply(const MacBytes& mac, quint8 flag17, quint8 flag18) {
    QByteArray reply(36, '\0');
    reply[0] = char(0xFF);
    reply[1] = 0x24;
    reply[2] = 0x01;
    std::copy(mac.cbegin(), mac.cend(), reply.begin() + 9);
    reply[17] = char(flag17);
    reply[18] = char(flag18);
    return reply;
}

// Takes the datagram by value, so the caller's good one can serve for row after row.
QByteArray withByte(QByteArray data, int offset, quint8 value) {
    data[offset] = char(value);
    return data;
}

} // namespace

class TestUpgradeDatagrams : public QObject {
    Q_OBJECT
private slots:
    void wakeUpRepeatsMacFourTimes();
    void bootRequestChecks_data();
    void bootRequestChecks();
    void bootReplyChangesOnlyItsFields();
    void readRequestChecks_data();
    void readRequestChecks();
    void dataBlockHeader_data();
    void dataBlockHeader();
    void ackParsing_data();
    void ackParsing();
    void ipTextToBytes_data();
    void ipTextToBytes();
    void cipherDecision_data();
    void cipherDecision();
    void cipherRecordPrefersTargetMac();
    void progressPercent_data();
    void progressPercent();
};

void TestUpgradeDatagrams::wakeUpRepeatsMacFourTimes() {
    // Six bytes of AA, then four times the six MAC bytes: 6 + 4 x 6 = 30 bytes.
    QCOMPARE(BuildWakeUp(ModuleMac).toHex(' '),
             QByteArray("aa aa aa aa aa aa 00 1b 2c 3d 4e 5f 00 1b 2c 3d 4e 5f "
                        "00 1b 2c 3d 4e 5f 00 1b 2c 3d 4e 5f"));
}

void TestUpgradeDatagrams::bootRequestChecks_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("accepted");
    const QByteArray good = BootLoaderSimulator::buildBootRequest(ModuleMac, 0x01020304);
    QTest::newRow("boot loader's request") << good << true;
    QTest::newRow("any hardware address")
        << BootLoaderSimulator::buildBootRequest({1, 2, 3, 4, 5, 6}, 7) << true;
    QTest::newRow("299 bytes") << good.left(299) << false;
    QTest::newRow("301 bytes") << good + '\0' << false;
    QTest::newRow("op 2") << withByte(good, 0, 2) << false;
    QTest::newRow("htype 6") << withByte(good, 1, 6) << false;
    QTest::newRow("hlen 16") << withByte(good, 2, 16) << false;
    QTest::newRow("one hop") << withByte(good, 3, 1) << false;
    QTest::newRow("broadcast flag") << withByte(good, 10, 0x80) << false;
    QTest::newRow("low flag byte") << withByte(good, 11, 1) << false;
    QTest::newRow("sname first byte") << withByte(good, 44, 0x72) << false;
    QTest::newRow("sname ninth byte") << withByte(good, 52, 0x74) << false;
    QTest::newRow("sname tenth byte is free") << withByte(good, 53, 0x41) << true;
}

void TestUpgradeDatagrams::bootRequestChecks() {
    QFETCH(QByteArray, request);
    QFETCH(bool, accepted);
    QCOMPARE(IsBootRequest(request), accepted);
}

void TestUpgradeDatagrams::bootReplyChangesOnlyItsFields() {
    QByteArray request = BootLoaderSimulator::buildBootRequest(ModuleMac, 0xCAFEF00D);
    for (int i = 236; i < 300; ++i)
        request[i] = char(i); // vend must be echoed
    const QByteArray reply = BuildBootReply(request, {192, 168, 0, 7}, {192, 168, 0, 5});
    QCOMPARE(reply.size(), 300);
    QCOMPARE(quint8(reply[0]), quint8(2));
    QCOMPARE(reply.mid(16, 8).toHex(' '), QByteArray("c0 a8 00 07 c0 a8 00 05"));
    QCOMPARE(reply.mid(108, 12), QByteArray("firmware.bin"));
    QByteArray expected = request;
    expected[0] = 2;
    expected.replace(16, 8, reply.mid(16, 8));
    expected.replace(108, 12, "firmware.bin");
    QCOMPARE(reply, expected);
}

void TestUpgradeDatagrams::readRequestChecks_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("accepted");
    const QByteArray good = BootLoaderSimulator::buildReadRequest();
    QTest::newRow("read request") << good << true;
    QTest::newRow("bytes 14 and 20 are free") << withByte(withByte(good, 14, 'x'), 20, 'y') << true;
    QTest::newRow("capital OCTET") << QByteArray("\x00\x01"
                                                 "firmware.bin\0OCTET\0",
                                                 21)
                                   << false;
    QTest::newRow("opcode 2") << withByte(good, 1, 2) << false;
    QTest::newRow("opcode 0x0101") << withByte(good, 0, 1) << false;
    QTest::newRow("other name") << QByteArray("\x00\x01"
                                              "firmware.BIN\0octet\0",
                                              21)
                                << false;
    QTest::newRow("22 bytes") << good + '\0' << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestUpgradeDatagrams::readRequestChecks() {
    QFETCH(QByteArray, request);
    QFETCH(bool, accepted);
    QCOMPARE(IsReadRequest(request), accepted);
}

void TestUpgradeDatagrams::dataBlockHeader_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("datagram");
    QTest::newRow("block 1") << 1 << QByteArray("ab") << QByteArray::fromHex("000300016162");
    // 258 is 0x0102, so the high byte 01 goes first; an empty payload leaves the bare four-byte
    // header.
    QTest::newRow("block 258, empty") << 258 << QByteArray() << QByteArray::fromHex("00030102");
    QTest::newRow("block 65535") << 65535 << QByteArray("z") << QByteArray::fromHex("0003ffff7a");
}

void TestUpgradeDatagrams::dataBlockHeader() {
    QFETCH(int, block);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, datagram);
    QCOMPARE(BuildDataBlock(block, payload).toHex(), datagram.toHex());
}

void TestUpgradeDatagrams::ackParsing_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("block"); // -1: not an acknowledgement
    QTest::newRow("block 1") << QByteArray::fromHex("00040001") << 1;
    // Two different bytes show the order: read the wrong way round the number would be 0x3412.
    QTest::newRow("block 0x1234") << QByteArray::fromHex("00041234") << 0x1234;
    QTest::newRow("data opcode") << QByteArray::fromHex("00030001") << -1;
    QTest::newRow("five bytes") << QByteArray::fromHex("0004000100") << -1;
    QTest::newRow("three bytes") << QByteArray::fromHex("000400") << -1;
}

void TestUpgradeDatagrams::ackParsing() {
    QFETCH(QByteArray, datagram);
    QFETCH(int, block);
    const std::optional<quint16> parsed = ParseAck(datagram);
    // A block number lies in 0 to 65535, so -1 cannot be mistaken for one.
    QCOMPARE(parsed ? int(*parsed) : -1, block);
}

void TestUpgradeDatagrams::ipTextToBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // empty: refused
    QTest::newRow("plain") << "192.168.0.7" << QByteArray::fromHex("c0a80007");
    QTest::newRow("blanks") << " 10. 0.0 .7 " << QByteArray::fromHex("0a000007");
    QTest::newRow("leading zeros") << "192.168.000.007" << QByteArray::fromHex("c0a80007");
    QTest::newRow("three numbers") << "192.168.7" << QByteArray();
    QTest::newRow("256") << "192.168.0.256" << QByteArray();
    QTest::newRow("letters") << "192.168.o.7" << QByteArray();
    QTest::newRow("empty number") << "192..0.7" << QByteArray();
}

void TestUpgradeDatagrams::ipTextToBytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const std::optional<Ipv4Bytes> parsed = IpTextToBytes(text);
    QCOMPARE(parsed ? QByteArray(reinterpret_cast<const char*>(parsed->data()), 4) : QByteArray(),
             bytes);
}

void TestUpgradeDatagrams::cipherDecision_data() {
    QTest::addColumn<std::optional<QByteArray>>("record");
    QTest::addColumn<bool>("cipherOff");
    // With nothing known about the module the image goes out plain.
    QTest::newRow("no record") << std::optional<QByteArray>() << true;
    QTest::newRow("both zero") << std::optional(searchReply(ModuleMac, 0, 0)) << false;
    QTest::newRow("byte 17 set") << std::optional(searchReply(ModuleMac, 1, 0)) << true;
    // Either flag is enough, and bits other than the lowest count.
    QTest::newRow("byte 18 set") << std::optional(searchReply(ModuleMac, 0, 0x80)) << true;
}

void TestUpgradeDatagrams::cipherDecision() {
    QFETCH(std::optional<QByteArray>, record);
    QFETCH(bool, cipherOff);
    QCOMPARE(DecideCipherOff(record), cipherOff);
}

void TestUpgradeDatagrams::cipherRecordPrefersTargetMac() {
    const MacBytes other = {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x60};
    const QByteArray plainModule = searchReply(ModuleMac, 1, 0);
    const QByteArray cipherModule = searchReply(other, 0, 0);
    // The wrong record stands first and is also the chosen one, so taking either shortcut would
    // return cipherModule instead of the record that carries the target's MAC.
    const QList<QByteArray> records = {cipherModule, plainModule};
    QCOMPARE(CipherRecordFor(records, ModuleMac, cipherModule), std::optional(plainModule));
    const MacBytes unlisted = {1, 2, 3, 4, 5, 6};
    // An unlisted MAC falls back to the chosen row, and with none chosen there is no record, which
    // DecideCipherOff reads as cipher off.
    QCOMPARE(CipherRecordFor(records, unlisted, cipherModule), std::optional(cipherModule));
    QCOMPARE(CipherRecordFor(records, unlisted, std::nullopt), std::optional<QByteArray>());
}

void TestUpgradeDatagrams::progressPercent_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("percent");
    // The divisor is the number of full 512-byte blocks, not of datagrams: 1000 bytes have one, so
    // block 1 is already 100; 1536 have three, giving 33, 67 and 100.
    QTest::newRow("1000 bytes, block 1") << 1 << qint64(1000) << 100;
    QTest::newRow("1024 bytes, block 1") << 1 << qint64(1024) << 50;
    QTest::newRow("1536 bytes, block 1") << 1 << qint64(1536) << 33;
    QTest::newRow("1536 bytes, block 2") << 2 << qint64(1536) << 67;
    QTest::newRow("1536 bytes, block 3") << 3 << qint64(1536) << 100;
    // 4096 / 512 = 8 blocks, and 1 of 8 is 12.5 percent, which becomes 13.
    QTest::newRow("half rounds up") << 1 << qint64(8 * 512) << 13;
}

void TestUpgradeDatagrams::progressPercent() {
    QFETCH(int, block);
    QFETCH(qint64, size);
    QFETCH(int, percent);
    QCOMPARE(ProgressPercent(block, size), percent);
}

QTEST_APPLESS_MAIN(TestUpgradeDatagrams)
#include "tst_UpgradeDatagrams.moc"
