// Reply classification by length and marker bytes, the search row, and the duplicate rule.
#include "untUDPRead.h"

#include <QTest>

using namespace devcfg;

// Lets ReplyKind be used as a test data column. The macro has to stand outside every namespace,
// hence the qualified name, and before the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(devcfg::ReplyKind)

namespace {

// Builds a search reply from hex texts. The IP must decode to 4 bytes and the MAC to 6, because
// replace would otherwise change the length by which replies are recognised. Both are stored in
// the order shown, unlike the reversed IP of a configuration record. The version is stored low
// byte first: 2002 is 0x07D2, so D2 then 07.
QByteArray searchReply(const QByteArray& ip, const QByteArray& mac, int version,
                       const QByteArray& name) {
    QByteArray reply(SearchReplySize, '\0');
    reply.replace(0, 3, QByteArray::fromHex("ff2401"));
    reply.replace(5, 4, QByteArray::fromHex(ip));
    reply.replace(9, 6, QByteArray::fromHex(mac));
    reply[15] = char(version & 0xFF);
    reply[16] = char(version >> 8);
    // The name occupies bytes 19 to 34. Longer names are cut here, so they run right up to the Z
    // with no terminator.
    const QByteArray shown = name.left(16);
    reply.replace(19, shown.size(), shown);
    reply[35] = 'Z'; // the byte after the name is not part of it
    return reply;
}

} // namespace

class TestReplies : public QObject {
    Q_OBJECT
private slots:
    // Length is decided first, then marker bytes. In the rows a known length with wrong markers is
    // Ignored, while a length that fits no reply is Unknown. Four-byte replies need ff 01 in front
    // and are told apart by their last byte, K, E or P; the third byte varies freely. The two
    // configuration sizes are accepted whatever their content.
    void kinds_data() {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<ReplyKind>("kind");
        QTest::newRow("check error") << QByteArray::fromHex("4507") << ReplyKind::CheckError;
        QTest::newRow("2 bytes, not E") << QByteArray::fromHex("4607") << ReplyKind::Ignored;
        QTest::newRow("ACK") << QByteArray::fromHex("ff01774b") << ReplyKind::Ack;
        QTest::newRow("other error") << QByteArray::fromHex("ff010045") << ReplyKind::OtherError;
        QTest::newRow("password error")
            << QByteArray::fromHex("ff01aa50") << ReplyKind::PasswordError;
        QTest::newRow("status with byte 1 = 2")
            << QByteArray::fromHex("ff02004b") << ReplyKind::Ignored;
        QTest::newRow("unknown status") << QByteArray::fromHex("ff01005a") << ReplyKind::Ignored;
        QTest::newRow("own search echo") << QByteArray::fromHex("ff010102") << ReplyKind::Ignored;
        QTest::newRow("search reply")
            << searchReply("c0a80007", "001122334455", 2002, "m") << ReplyKind::Search;
        QTest::newRow("36 bytes, byte 1 not 0x24") << QByteArray(36, '\xff') << ReplyKind::Ignored;
        QTest::newRow("two-port config") << QByteArray(193, '\xff') << ReplyKind::Config;
        QTest::newRow("three-port config") << QByteArray(256, '\0') << ReplyKind::Config;
        QTest::newRow("command echo") << QByteArray(22, '\xff') << ReplyKind::Unknown;
        QTest::newRow("empty") << QByteArray() << ReplyKind::Unknown;
        QTest::newRow("one byte") << QByteArray(1, 'E') << ReplyKind::Unknown;
        // 65507 bytes is the largest UDP payload over IPv4. Every byte is E, which shows that the
        // marker of a check error counts for nothing at another length.
        QTest::newRow("oversized") << QByteArray(65507, '\x45') << ReplyKind::Unknown;
    }
    void kinds() {
        QFETCH(QByteArray, datagram);
        QFETCH(ReplyKind, kind);
        const Reply reply = ClassifyReply(datagram);
        QCOMPARE(reply.kind, kind);
        QCOMPARE(reply.length, int(datagram.size()));
        // The separate test for search replies must agree with the full classification on every
        // row.
        QCOMPARE(IsSearchReply(datagram), kind == ReplyKind::Search);
    }

    void checkErrorCode() {
        const Reply reply = ClassifyReply(QByteArray::fromHex("455a"));
        QCOMPARE(CheckCodeText(reply.checkCode), QStringLiteral("5A"));
        // A code below 0x10 keeps its leading zero.
        QCOMPARE(CheckCodeText(0x07), QStringLiteral("07"));
    }

    void searchRow() {
        const QByteArray datagram =
            searchReply("c0a8000b", "0012abcdef01", 0x07D1, "QRV-NETSER-K3X-ABCDEFG");
        // The name passed in is longer than 16 characters, so a decoder that read one byte too
        // many would show the Z at its end.
        const SearchRow row = ClassifyReply(datagram).search;
        QCOMPARE(row.ip, QStringLiteral("192.168.0.11"));
        QCOMPARE(row.mac, QStringLiteral("00 12 AB CD EF 01"));
        QCOMPARE(row.version, 2001);
        QCOMPARE(row.name, QStringLiteral("QRV-NETSER-K3X-A")); // 16 bytes, no terminator
        QCOMPARE(row.record, datagram);
        // The list's cells, each made on its own.
        QCOMPARE(SearchFieldText(datagram, SearchField::Ip), row.ip);
        QCOMPARE(SearchFieldText(datagram, SearchField::Name), row.name);
        QCOMPARE(SearchFieldText(datagram, SearchField::Mac), row.mac);
        QCOMPARE(SearchFieldText(datagram, SearchField::Version), QStringLiteral("2001"));
    }

    // The MAC alone identifies a module. The second reply differs in IP, version and name and is
    // still refused, without replacing the stored record; the third differs in the last MAC byte
    // only and is added.
    void firstReplyOfAMacWins() {
        DeviceRecordList list;
        const SearchRow first =
            ClassifyReply(searchReply("c0a80007", "001122334455", 2002, "a")).search;
        const SearchRow again =
            ClassifyReply(searchReply("c0a80009", "001122334455", 2003, "b")).search;
        const SearchRow other =
            ClassifyReply(searchReply("c0a80008", "001122334456", 2002, "c")).search;
        QVERIFY(list.add(first));
        QVERIFY(!list.add(again));
        QVERIFY(list.add(other));
        QCOMPARE(list.count(), 2);
        QCOMPARE(*list.record(0), first.record);
        QCOMPARE(*list.record(1), other.record);
        // An index past the end gives null instead of a record.
        QVERIFY(!list.record(2));
        list.clear();
        QCOMPARE(list.count(), 0);
        // Accepting the MAC refused before shows that clear forgets the known MACs along with the
        // records.
        QVERIFY(list.add(again));
    }
};

QTEST_APPLESS_MAIN(TestReplies)
#include "tst_replies.moc"
