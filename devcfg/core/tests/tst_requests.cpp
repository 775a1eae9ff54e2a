// The request bytes devcfg broadcasts, the checksum, MAC texts and login fields.
#include "untCheckSum.h"
#include "untPublic.h"

#include <QTest>

using namespace devcfg;

class TestRequests : public QObject {
    Q_OBJECT
private slots:
    void searchRequestIsFourBytes() {
        // The last byte is the checksum 01 + 01 = 02; the leading FF is not summed.
        QCOMPARE(BuildSearchRequest().toHex(' '), QByteArray("ff 01 01 02"));
    }

    // Expected bytes are FF, the length, the command code, six MAC bytes, six user bytes, six
    // password bytes and the checksum. An empty expectation means that no request may be built.
    void commandBytes_data() {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("expectedHex");

        // The sum starts at the length byte: 13 + 02 + FF for the MAC bytes gives 0x114, of which
        // 14 is kept.
        QTest::newRow("reset, empty login")
            << "00 11 22 33 44 55" << int(cmdReset) << ""
            << ""
            << QByteArray("ff1302001122334455000000000000000000000000"
                          "14");
        // Spaces are dropped inside the name as well as around it, so "admin" is sent, padded with
        // one zero.
        QTest::newRow("spaces around and inside the user name")
            << "00 11 22 33 44 55" << int(cmdReadConfig) << " ad min "
            << ""
            << QByteArray("ff1303001122334455"
                          "61646d696e00"
                          "000000000000"
                          "1e");
        // This MAC has no spaces, which must work as well as the spaced form. The password is cut
        // to "abcdef" and has no terminator.
        QTest::newRow("8-character password keeps 6")
            << "001122334455" << int(cmdSaveConfig) << "admin"
            << "abcdefgh"
            << QByteArray("ff1304001122334455"
                          "61646d696e00"
                          "616263646566"
                          "74");
        QTest::newRow("lower-case MAC") << "aa bb cc dd ee ff" << int(cmdReset) << ""
                                        << ""
                                        << QByteArray("ff1302aabbccddeeff000000000000000000000000"
                                                      "10");
        QTest::newRow("hyphens cannot be converted")
            << "00-11-22-33-44-55" << int(cmdReset) << "admin"
            << "kvxqe" << QByteArray();
        QTest::newRow("fewer than 12 digits") << "00 11 22 33 44 5" << int(cmdReset) << ""
                                              << "" << QByteArray();
        QTest::newRow("no module selected") << "" << int(cmdLoadDefault) << "admin"
                                            << "kvxqe" << QByteArray();
    }
    void commandBytes() {
        QFETCH(QString, mac);
        QFETCH(int, code);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QByteArray, expectedHex);
        const QByteArray request = BuildCommand(mac, quint8(code), user, password);
        QCOMPARE(request.toHex(), expectedHex);
    }

    // Framing adds 22 bytes to the payload, and the length byte is the total minus 3, modulo 256.
    // For 67 bytes that is 89 and 86 (0x56); for 240 it is 262 and 259, which wraps to 3.
    void payloadFraming_data() {
        QTest::addColumn<int>("payloadSize");
        QTest::addColumn<int>("totalSize");
        QTest::addColumn<int>("lengthByte");
        QTest::newRow("base record") << 67 << 89 << 0x56;
        QTest::newRow("port record") << 63 << 85 << 0x52;
        QTest::newRow("length byte wraps") << 240 << 262 << 3;
    }
    void payloadFraming() {
        QFETCH(int, payloadSize);
        QFETCH(int, totalSize);
        QFETCH(int, lengthByte);
        QByteArray payload(payloadSize, '\0');
        // Numbering the bytes from 1 makes a shifted or cut payload show up in the comparison.
        for (int i = 0; i < payloadSize; ++i)
            payload[i] = char(i + 1);
        const QByteArray request =
            BuildCommand("00 11 22 33 44 55", cmdWriteBase, "admin", "kvxqe", payload);
        QCOMPARE(request.size(), totalSize);
        QCOMPARE(quint8(request[1]), quint8(lengthByte));
        QCOMPARE(request.mid(21, payloadSize), payload);
        const auto* bytes = reinterpret_cast<const quint8*>(request.constData());
        // The count is totalSize - 2 because both the leading FF and the checksum byte itself are
        // left out.
        QCOMPARE(bytes[totalSize - 1], ByteCheckSum(bytes + 1, totalSize - 2));
    }

    void checkSum_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("sum");
        QTest::newRow("one byte") << QByteArray::fromHex("7f") << 0x7f;
        QTest::newRow("wraps past 256") << QByteArray::fromHex("ff02") << 0x01;
        // 300 * 255 is 76500, more than 16 bits hold. Wrapping at 65536 does not disturb the low
        // byte, so D4 must still come out.
        QTest::newRow("past 16 bits") << QByteArray(300, '\xff') << ((300 * 255) & 0xff);
    }
    void checkSum() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, sum);
        QCOMPARE(
            ByteCheckSum(reinterpret_cast<const quint8*>(bytes.constData()), int(bytes.size())),
            quint8(sum));
    }

    // The first two pairs are already written when "zz" fails, and the remaining bytes keep their
    // 9. A caller that needs all or nothing has to convert into a temporary array first.
    void failedMacConversionKeepsEarlierPairs() {
        quint8 mac[6] = {9, 9, 9, 9, 9, 9};
        QVERIFY(!MacTextToBytes("12 34 zz 56 78 9a", mac));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(mac), 6).toHex(), QByteArray("123409090909"));
    }

    // The text form is upper case with single spaces, and it must be accepted again as input.
    void macTextRoundTrip() {
        const quint8 mac[6] = {0x00, 0x0a, 0xbc, 0xde, 0xf1, 0xff};
        const QString text = MacBytesToText(mac);
        QCOMPARE(text, QStringLiteral("00 0A BC DE F1 FF"));
        quint8 back[6] = {};
        QVERIFY(MacTextToBytes(text, back));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(back), 6),
                 QByteArray(reinterpret_cast<const char*>(mac), 6));
    }

    void dottedAddressText_data() {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("text");
        QTest::newRow("zeros") << QByteArray::fromHex("00000000") << "0.0.0.0";
        QTest::newRow("all ones") << QByteArray::fromHex("ffffffff") << "255.255.255.255";
        QTest::newRow("one, two, three digits") << QByteArray::fromHex("0a096364") << "10.9.99.100";
    }

    // The octets are passed in reading order; reversing a stored field is left to the caller.
    void dottedAddressText() {
        QFETCH(QByteArray, octets);
        QFETCH(QString, text);
        const auto* o = reinterpret_cast<const quint8*>(octets.constData());
        QCOMPARE(DottedIpv4Text(o[0], o[1], o[2], o[3]), text);
    }

    // The login field is bytes 1 to 6; the 0x55 bytes on both sides reveal a write outside it.
    void loginFieldCutsChineseWithoutSplitting() {
        QByteArray field(8, '\x55');
        // Three two-byte characters fill the field; a fourth would not fit whole.
        PutLoginField(field, 1, QString::fromUtf8("中文测试"));
        QCOMPARE(field.size(), 8);
        QCOMPARE(field.mid(1, 6).size(), 6);
        QCOMPARE(field.at(0), '\x55');
        QCOMPARE(field.at(7), '\x55');
        // One letter and two Chinese characters take 5 bytes, so the third character has no room
        // for both its bytes. Byte 6 still holds half a character from the first call and must be
        // cleared to zero.
        PutLoginField(field, 1, QString::fromUtf8("a中文测"));
        QCOMPARE(field.at(6), '\0');
    }
};

QTEST_APPLESS_MAIN(TestRequests)
#include "tst_requests.moc"
