// The configuration record: record bytes against panel texts, both ways, and the
// mends that keep unconvertible texts and unselected lists from corrupting a record.
#include "CodePage.h"
#include "untConfigRecord.h"

#include <QTest>

#include <functional>

using namespace devcfg;

namespace {

using Record = std::array<quint8, ConfigImageSize>;

// Fills the whole image with one value and lays the given bytes over it. The copy has no bounds
// check, so offset plus the number of bytes must not exceed ConfigImageSize. Empty bytes give a
// plain filled record, which many tests use as a background that shows what an encoder really
// wrote.
Record recordWith(int offset, const QByteArray& bytes, quint8 fill = 0) {
    Record record;
    record.fill(fill);
    std::copy(bytes.cbegin(), bytes.cend(), record.begin() + offset);
    return record;
}

// Returns a copy, so the result stays valid when the record is changed later. The range is not
// checked: offset plus count must lie within the record.
QByteArray bytesAt(const Record& record, int offset, int count) {
    return QByteArray(reinterpret_cast<const char*>(record.data()) + offset, count);
}

// Turns one member into text so that a data row can name it by string. List positions become
// decimal numbers, which lets one QString column serve texts and indexes alike. A name missing
// from the map gives "no such field", so a mistyped row fails its comparison instead of passing
// unnoticed.
QString baseField(const BaseSettings& s, const QString& name) {
    const QMap<QString, QString> fields = {{"addrType", QString::number(s.addrTypeIndex)},
                                           {"locationUrlPort", s.locationUrlPort},
                                           {"httpServerPort", s.httpServerPort},
                                           {"staticIP", s.staticIP},
                                           {"gatewayIP", s.gatewayIP},
                                           {"subnetMask", s.subnetMask},
                                           {"modName", s.modName},
                                           {"userName", s.userName},
                                           {"password", s.password},
                                           {"id", s.id},
                                           {"idType", s.idType},
                                           {"userMac", s.userMac}};
    return fields.value(name, "no such field");
}

// Works like baseField for a port page. An empty flowControlIndex is shown as "keep", which no
// decimal index can equal, so it is told apart from an index of -1.
QString portField(const PortSettings& s, const QString& name) {
    const QMap<QString, QString> fields = {
        {"baudRate", s.baudRate},
        {"dataBits", QString::number(s.dataBitsIndex)},
        {"parity", QString::number(s.parityIndex)},
        {"stopBits", QString::number(s.stopBitsIndex)},
        {"flowControl", s.flowControlIndex ? QString::number(*s.flowControlIndex) : "keep"},
        {"timeOut", s.timeOut},
        {"localPort", s.localPort},
        {"remotePort", s.remotePort},
        {"remoteAddress", s.remoteAddress},
        {"modbus", QString::number(s.modbusIndex)},
        {"rfc2217", s.rfc2217 ? "1" : "0"},
        {"workMode", QString::number(s.workModeIndex)},
        {"packLength", s.packLength},
        {"packTime", s.packTime},
        {"tcpSvrCount", s.tcpSvrCount},
        {"tcpStyle", QString::number(s.tcpStyleIndex)}};
    return fields.value(name, "no such field");
}

// A port page as a user would fill it in: every number valid.
PortSettings typicalPort() {
    // The tests change one or two members of this page and leave the rest, so each value here has
    // to pass ConvertPortSettings. One that did not would make the conversion fail as a whole and
    // hide what the test is about.
    PortSettings s;
    s.baudRate = "115200";
    // List positions, not record values: the rows of portFields_data pair position 3 with a stored
    // 8 for the data bits, and position 0 with a stored 1 for parity, stop bits and flow control.
    s.dataBitsIndex = 3;
    s.parityIndex = 0;
    s.stopBitsIndex = 0;
    s.flowControlIndex = 0;
    s.timeOut = "0";
    s.localPort = "23";
    s.remotePort = "23";
    s.remoteAddress = "192.168.0.1";
    s.modbusIndex = 0;
    s.workModeIndex = wmTcpServer;
    s.packLength = "200";
    s.packTime = "10";
    s.tcpSvrCount = "1";
    s.tcpStyleIndex = 0;
    return s;
}

// Runs both steps of a port save, conversion to numbers and then encoding, on its own copy of the
// record. By default that copy is all zeros. If the conversion yields nothing, the record comes
// back as it was passed in and no failure is reported, so a caller must expect bytes that differ
// from its input, or check the conversion itself.
Record encodedPort(const PortSettings& settings, Record record = {}) {
    const std::optional<PortValues> values = ConvertPortSettings(settings);
    if (values)
        EncodePortRecord(*values, record.data());
    return record;
}

} // namespace

// Each slot whose name ends in _data supplies the rows for the slot of the same name without the
// ending, so the two must be renamed together. Base tests go through DecodeBaseRecord and
// EncodeBaseRecord, where a failure can leave earlier fields written. Port tests go through
// DecodePortRecord and encodedPort, where one bad number prevents all writing. Records are local
// to each test, so the order of the slots does not matter.
class TestConfigRecord : public QObject {
    Q_OBJECT
private slots:
    void baseFields_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Addresses and numbers are stored low byte first: 07 00 a8 c0 reads backwards as
        // c0.a8.00.07, which is 192.168.0.7.
        QTest::newRow("static IP") << 9 << QByteArray::fromHex("0700a8c0") << "staticIP"
                                   << "192.168.0.7";
        QTest::newRow("gateway") << 13 << QByteArray::fromHex("0100a8c0") << "gatewayIP"
                                 << "192.168.0.1";
        QTest::newRow("mask") << 17 << QByteArray::fromHex("00ffffff") << "subnetMask"
                              << "255.255.255.0";
        QTest::newRow("UPNP port") << 4 << QByteArray::fromHex("1919") << "locationUrlPort"
                                   << "6425";
        QTest::newRow("HTTP port") << 6 << QByteArray::fromHex("5000") << "httpServerPort"
                                   << "80";
        // Low byte first again: 02 01 is 0x0102, which is 258. Swapped bytes would read as 513, so
        // the row pins the order, which 19 19 in the UPNP port row cannot do.
        QTest::newRow("device ID") << 50 << QByteArray::fromHex("0201") << "id"
                                   << "258";
        QTest::newRow("device ID type") << 52 << QByteArray::fromHex("03") << "idType"
                                        << "3";
        // The name fills offsets 21 to 36 completely and the user name starts at 37, so the
        // decoder has to stop at the field's width and not at a zero byte.
        QTest::newRow("16-character name without terminator")
            << 21 << QByteArray("ABCDEFGHIJKLMNOP") << "modName"
            << "ABCDEFGHIJKLMNOP";
        // Five characters of two bytes each take 10 of the 16 bytes; the zeros of the background
        // record end the text.
        QTest::newRow("Chinese name in code page 936")
            << 21 << platform::toCp936(QString::fromUtf8("串口服务器")) << "modName"
            << QString::fromUtf8("串口服务器");
        QTest::newRow("module user name") << 37 << QByteArray("admin") << "userName"
                                          << "admin";
        QTest::newRow("module password") << 43 << QByteArray("kvxqe") << "password"
                                         << "kvxqe";
        QTest::newRow("user MAC all F") << 53 << QByteArray::fromHex("ffffffffffff") << "userMac"
                                        << "FF FF FF FF FF FF";
        // Unlike the IP addresses, the MAC is stored in the order in which it is shown. The six
        // different bytes would reveal a reversal, which the all-F row cannot.
        QTest::newRow("user MAC") << 53 << QByteArray::fromHex("00a1b2c3d4e5") << "userMac"
                                  << "00 A1 B2 C3 D4 E5";
    }
    void baseFields() {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, field);
        QFETCH(QString, text);
        // The zero background matters for the way back: every other field of the record has to
        // decode to something that EncodeBaseRecord accepts, or it would return false.
        const Record read = recordWith(offset, bytes);
        const BaseSettings shown = DecodeBaseRecord(read.data());
        QCOMPARE(baseField(shown, field), text);

        // Encoding goes into a second record full of 0x5A, a value that no row contains, so a
        // field the encoder skipped cannot pass for a written one. Only as many bytes as the row
        // holds are compared; what follows a short text is not looked at here.
        Record written = recordWith(0, {}, 0x5A);
        QVERIFY(EncodeBaseRecord(shown, written.data()));
        QCOMPARE(bytesAt(written, offset, int(bytes.size())).toHex(), bytes.toHex());
    }

    // Only bit 7 carries meaning, and the other bits are not kept: 0xC3 has bit 7 set, so it shows
    // index 1 and is written back as 0x80, while 0x7F shows index 0 and becomes 0x00.
    void addressTypeIsBitSeven_data() {
        QTest::addColumn<int>("byte3");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("written");
        QTest::newRow("static") << 0x80 << 1 << 0x80;
        QTest::newRow("static with other bits") << 0xC3 << 1 << 0x80;
        QTest::newRow("DHCP with other bits") << 0x7F << 0 << 0x00;
    }
    void addressTypeIsBitSeven() {
        QFETCH(int, byte3);
        QFETCH(int, index);
        QFETCH(int, written);
        Record record = recordWith(3, QByteArray(1, char(byte3)));
        BaseSettings shown = DecodeBaseRecord(record.data());
        QCOMPARE(shown.addrTypeIndex, index);
        // Encodes over the record that was just decoded, so the old low bits are still there and
        // the comparison proves that the whole byte is replaced.
        EncodeBaseRecord(shown, record.data());
        QCOMPARE(int(record[3]), written);
    }

    void textsCutToTheirFields() {
        // The temporary record lives only until the end of this statement, so the settings must
        // not hold on to its pointer.
        BaseSettings s = DecodeBaseRecord(recordWith(0, {}).data());
        s.modName = "ABCDEFGHIJKLMNOPQRST";
        // One byte and three two-byte characters: the last would be cut in half.
        s.userName = QString::fromUtf8("a一二三");
        // The 0x5A fill makes the terminator visible: the zero expected at offset 42 can only come
        // from the encoder.
        Record record = recordWith(0, {}, 0x5A);
        QVERIFY(EncodeBaseRecord(s, record.data()));
        // Of 20 letters the first 16 remain, with no terminator, because the text fills its field.
        QCOMPARE(bytesAt(record, 21, 16), QByteArray("ABCDEFGHIJKLMNOP"));
        // The text needs 1 + 2 + 2 + 2 = 7 bytes and the field has 6. Cutting at 6 would leave the
        // lead byte of the last character alone, so the cut falls after 5 bytes and a zero fills
        // the sixth.
        QCOMPARE(bytesAt(record, 37, 6), platform::toCp936(QString::fromUtf8("a一二")) + '\0');
    }

    // Bytes that are not valid code page 936 survive a save of the untouched field; an
    // edited field is encoded from its new text.
    void textFieldsKeepBytesThatDoNotDecode_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("erased name") << "modName" << 21 << QByteArray(16, '\xFF');
        QTest::newRow("name ending in FF FF") << "modName" << 21 << QByteArray("K3X-\xFF\xFF");
        // 0xE9 opens a two-byte character in code page 936, but the next byte in the record is the
        // background's zero, so the character is never completed.
        QTest::newRow("lead byte without trail") << "modName" << 21 << QByteArray("Caf\xE9");
        QTest::newRow("module user name") << "userName" << 37 << QByteArray("\xFF\x80us");
        QTest::newRow("module password") << "password" << 43 << QByteArray("pw\xFF\xFF\xFF\xFF");
        QTest::newRow("remote address") << "remoteAddress" << 16 << QByteArray("host\xFF");
    }
    void textFieldsKeepBytesThatDoNotDecode() {
        QFETCH(QString, field);
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        // The remote address belongs to the port record and the other three fields to the base
        // record; this flag picks the decoder and encoder pair.
        const bool port = field == "remoteAddress";
        // Around the field a record whose other fields all convert back.
        Record read = port ? encodedPort(typicalPort()) : recordWith(0, {});
        std::copy(bytes.cbegin(), bytes.cend(), read.begin() + offset);
        // Plays one load, edit and save: it decodes a copy of the bytes read, lets the callback
        // change the one text, and encodes over that same copy. The original stays untouched, so
        // the second call starts from the same bytes as the first.
        const auto saved = [&](const std::function<void(QString&)>& edit) {
            Record record = read;
            if (port) {
                PortSettings s = DecodePortRecord(record.data());
                edit(s.remoteAddress);
                return encodedPort(s, record);
            }
            BaseSettings s = DecodeBaseRecord(record.data());
            // Both conditionals yield references to members of s, so the callback edits the
            // settings themselves and not a copy.
            edit(field == "modName" ? s.modName : field == "userName" ? s.userName : s.password);
            EncodeBaseRecord(s, record.data());
            return record;
        };
        // With no edit the entire image has to come back, not just the field, so damage to a
        // neighbour fails the test as well.
        QCOMPARE(bytesAt(saved([](QString&) {}), 0, ConfigImageSize).toHex(),
                 bytesAt(read, 0, ConfigImageSize).toHex());
        const Record edited = saved([](QString& text) { text = "new"; });
        // The length is given because a QByteArray made from the plain literal would stop before
        // the zero. The fourth byte of every row is nonzero, so finding zero there shows that the
        // old text does not remain behind the new one.
        QCOMPARE(bytesAt(edited, offset, 4), QByteArray("new\0", 4));
    }

    void emptyHttpPortStopsBaseEncodingThere() {
        // With 0x11 everywhere, each field already holds something other than the values set
        // below, so a write and a skipped write can be told apart.
        const Record previous = recordWith(0, QByteArray(BaseRecordSize, '\x11'));
        BaseSettings s = DecodeBaseRecord(previous.data());
        s.addrTypeIndex = 0;
        s.locationUrlPort = "6432";
        s.httpServerPort = "";
        s.staticIP = "10.0.0.9";
        s.modName = "changed";
        Record record = previous;
        // Fields are written in record order up to the first that fails. The address type at 3 and
        // the UPNP port at 4 come before the HTTP port at 6 and are already changed when false is
        // returned; 6432 is 0x1920, stored as 20 19. The new static IP and name lie behind it and
        // leave no trace. A caller must therefore not treat the record as unchanged after a
        // failure.
        QVERIFY(!EncodeBaseRecord(s, record.data()));
        QCOMPARE(int(record[3]), 0x00);
        QCOMPARE(bytesAt(record, 4, 2).toHex(), QByteArray("2019"));
        QCOMPARE(bytesAt(record, 6, BaseRecordSize - 6), bytesAt(previous, 6, BaseRecordSize - 6));
    }

    void unconvertibleFieldKeepsItsBytesWhole_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("width");
        // The first five pairs are valid, so a converter that stored pair by pair would already
        // have overwritten five bytes before it met 5G.
        QTest::newRow("user MAC with a bad last pair") << "userMac"
                                                       << "00 11 22 33 44 5G" << 53 << 6;
        QTest::newRow("IPv4 with five numbers") << "staticIP"
                                                << "1.2.3.4.5" << 9 << 4;
        QTest::newRow("IPv4 above 255") << "staticIP"
                                        << "192.168.0.256" << 9 << 4;
        QTest::newRow("IPv4 negative") << "gatewayIP"
                                       << "192.168.-1.1" << 13 << 4;
        // An empty part between dots is refused, although ipv4TextForms shows that a text with
        // fewer than four numbers is accepted.
        QTest::newRow("IPv4 empty part") << "subnetMask"
                                         << "255..255.0" << 17 << 4;
        QTest::newRow("IPv4 letters") << "staticIP"
                                      << "a.b.c.d" << 9 << 4;
        QTest::newRow("IPv4 trailing dot") << "staticIP"
                                           << "1.2.3.4." << 9 << 4;
        QTest::newRow("device ID letters") << "id"
                                           << "12a" << 50 << 2;
    }
    void unconvertibleFieldKeepsItsBytesWhole() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(int, width);
        const Record previous = recordWith(0, QByteArray(BaseRecordSize, '\x77'));
        BaseSettings s = DecodeBaseRecord(previous.data());
        // The map holds pointers into s, so that writing through one edits the settings. A field
        // name that is not listed gives a null pointer, which the assignment below would
        // dereference; new rows need an entry here.
        const QMap<QString, QString*> fields = {{"userMac", &s.userMac},
                                                {"staticIP", &s.staticIP},
                                                {"gatewayIP", &s.gatewayIP},
                                                {"subnetMask", &s.subnetMask},
                                                {"id", &s.id}};
        *fields.value(field) = text;
        Record record = previous;
        QVERIFY(!EncodeBaseRecord(s, record.data()));
        QCOMPARE(bytesAt(record, offset, width), bytesAt(previous, offset, width));
        // The user MAC ends at offset 58, so these are the eight bytes right behind it, and they
        // must not change either.
        QCOMPARE(bytesAt(record, 59, 8), bytesAt(previous, 59, 8));
    }

    void ipv4TextForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("dotted") << "192.168.0.7" << QByteArray::fromHex("0700a8c0");
        QTest::newRow("spaces ignored") << " 192. 168 .0.7 " << QByteArray::fromHex("0700a8c0");
        // The first number goes to the last byte and the last number to the first: 10 is 0a at
        // index 3 and 20 is 14 at index 0. The two middle bytes keep their previous content, ee,
        // and the call still reports success.
        QTest::newRow("two numbers reach top and bottom")
            << "10.20" << QByteArray::fromHex("14eeee0a");
    }
    void ipv4TextForms() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // Filled beforehand so that bytes the converter leaves alone can be recognised in the
        // result.
        quint8 field[4] = {0xee, 0xee, 0xee, 0xee};
        QVERIFY(Ipv4TextToField(text, field));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(field), 4).toHex(), bytes.toHex());
    }

    void portFields_data() {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Numbers are stored low byte first over four bytes: 115200 is 0x0001C200.
        QTest::newRow("baud 115200") << 0 << QByteArray::fromHex("00c20100") << "baudRate"
                                     << "115200";
        QTest::newRow("8 data bits") << 4 << QByteArray::fromHex("08") << "dataBits"
                                     << "3";
        QTest::newRow("parity NONE") << 5 << QByteArray::fromHex("01") << "parity"
                                     << "0";
        QTest::newRow("parity SPACE") << 5 << QByteArray::fromHex("05") << "parity"
                                      << "4";
        QTest::newRow("1 stop bit") << 6 << QByteArray::fromHex("01") << "stopBits"
                                    << "0";
        QTest::newRow("flow None") << 7 << QByteArray::fromHex("01") << "flowControl"
                                   << "0";
        QTest::newRow("flow Hardware") << 7 << QByteArray::fromHex("03") << "flowControl"
                                       << "1";
        QTest::newRow("flow RS485") << 7 << QByteArray::fromHex("05") << "flowControl"
                                    << "2";
        QTest::newRow("reconnect time") << 8 << QByteArray::fromHex("2c010000") << "timeOut"
                                        << "300";
        QTest::newRow("local port") << 12 << QByteArray::fromHex("1700") << "localPort"
                                    << "23";
        QTest::newRow("remote port") << 14 << QByteArray::fromHex("1a00") << "remotePort"
                                     << "26";
        QTest::newRow("remote address")
            << 16 << QByteArray("modules.example.org") << "remoteAddress"
            << "modules.example.org";
        // Two flags share this byte, 0x04 for Modbus and 0x08 for RFC 2217. The same byte appears
        // in two rows so that each flag is checked through its own member.
        QTest::newRow("byte 50 = 0x0C: Modbus-M") << 50 << QByteArray::fromHex("0c") << "modbus"
                                                  << "1";
        QTest::newRow("byte 50 = 0x0C: RFC 2217") << 50 << QByteArray::fromHex("0c") << "rfc2217"
                                                  << "1";
        QTest::newRow("work mode TCP Auto") << 51 << QByteArray::fromHex("06") << "workMode"
                                            << "6";
        QTest::newRow("pack length") << 52 << QByteArray::fromHex("c8000000") << "packLength"
                                     << "200";
        QTest::newRow("pack time") << 56 << QByteArray::fromHex("0a") << "packTime"
                                   << "10";
        // Two values share this byte: the high half is the connection count, 3, and the low half
        // is the TCP style's list position plus one, so 1 means position 0.
        QTest::newRow("byte 58 = 0x31: 3 connections")
            << 58 << QByteArray::fromHex("31") << "tcpSvrCount"
            << "3";
        // All four bytes set must read as an unsigned number; a signed 32-bit conversion would
        // show -1 or fail on the way back.
        QTest::newRow("largest reconnect time") << 8 << QByteArray::fromHex("ffffffff") << "timeOut"
                                                << "4294967295";
        QTest::newRow("largest pack length")
            << 52 << QByteArray::fromHex("ffffffff") << "packLength"
            << "4294967295";
        QTest::newRow("byte 58 = 0x31: transparent")
            << 58 << QByteArray::fromHex("31") << "tcpStyle"
            << "0";
    }
    // Checks each field in both directions. The rows for byte 50 rely on the TCP Server mode of
    // the typical page: in a UDP mode the encoder clears 0x04, and 0x0C would not come back.
    void portFields() {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, field);
        QFETCH(QString, text);
        // A typical record around the field, so every other field converts back.
        Record read = encodedPort(typicalPort());
        std::copy(bytes.cbegin(), bytes.cend(), read.begin() + offset);
        const PortSettings shown = DecodePortRecord(read.data());
        QCOMPARE(portField(shown, field), text);

        // Back into the same record with the field cleared: only the encoder refills it.
        Record cleared = read;
        std::fill_n(cleared.begin() + offset, bytes.size(), quint8(0));
        const Record written = encodedPort(shown, cleared);
        QCOMPARE(bytesAt(written, offset, int(bytes.size())).toHex(), bytes.toHex());
    }

    // Numbers too large for their field are accepted and lose their high bits. 300 - 256 gives 44
    // in the single byte of the pack time, and 70000 - 65536 gives 4464, which is 0x1170, stored
    // as 70 11. The connection count 8 and list position 2 combine to 8 * 16 + 3 = 0x83.
    void portValuesWrapToTheirFields() {
        PortSettings s = typicalPort();
        s.packTime = "300";
        s.tcpSvrCount = "8";
        s.tcpStyleIndex = 2;
        s.localPort = "70000";
        const Record record = encodedPort(s);
        QCOMPARE(int(record[56]), 44);
        QCOMPARE(int(record[58]), 0x83);
        QCOMPARE(bytesAt(record, 12, 2).toHex(), QByteArray("7011"));
    }

    void modbusBitOnlyForTcpModes_data() {
        QTest::addColumn<int>("workMode");
        QTest::addColumn<int>("byte50");
        // The casts are needed because the column is declared as int, and Qt Test checks the type
        // of each value against its column.
        QTest::newRow("UDP clears it") << int(wmUdp) << 0x08;
        QTest::newRow("TCP Client keeps it") << int(wmTcpClient) << 0x0C;
        QTest::newRow("TCP Server keeps it") << int(wmTcpServer) << 0x0C;
        QTest::newRow("UDP Server clears it") << int(wmUdpServer) << 0x08;
    }
    void modbusBitOnlyForTcpModes() {
        QFETCH(int, workMode);
        QFETCH(int, byte50);
        PortSettings s = typicalPort();
        s.modbusIndex = 1;
        s.rfc2217 = true;
        s.workModeIndex = workMode;
        // Starts from 0x0C, with both flags already set, so the UDP rows pass only if the encoder
        // actively clears 0x04 even though the page asks for Modbus. RFC 2217 does not depend on
        // the mode, and 0x08 remains in every row.
        const Record record = encodedPort(s, recordWith(50, QByteArray::fromHex("0c")));
        QCOMPARE(int(record[50]), byte50);
    }

    void unselectedListsLeaveTheirBytes() {
        PortSettings s = typicalPort();
        s.dataBitsIndex = s.parityIndex = s.stopBitsIndex = -1;
        // The optional holds a value here, -1, which is a different state from the empty optional
        // that the decoder gives for an unknown byte.
        s.flowControlIndex = -1;
        s.modbusIndex = s.workModeIndex = s.tcpStyleIndex = -1;
        s.tcpSvrCount = "2";
        const Record previous = recordWith(0,
                                           QByteArray::fromHex("00c20100"
                                                               "07030205"),
                                           0xA7);
        // The page has no selection for these lists, so their old bytes stay, even ones that
        // differ from the typical page. Byte 58 is only half replaced: the old 0xA7 takes the
        // count 2 in its high half and keeps 7 in its low half, giving 0x27.
        const Record record = encodedPort(s, previous);
        QCOMPARE(bytesAt(record, 4, 4).toHex(), QByteArray("07030205"));
        QCOMPARE(int(record[50] & 0x04), int(previous[50] & 0x04));
        QCOMPARE(int(record[51]), 0xA7);
        QCOMPARE(int(record[58]), 0x27);
    }

    void untouchedPortBytesTravelBack() {
        const Record previous = recordWith(0, {}, 0xC5);
        const Record record = encodedPort(typicalPort(), previous);
        // None of these offsets belongs to a port field: the 30-byte remote address ends at 45,
        // the pack time is byte 56 alone, and byte 58 holds the connection settings.
        for (int offset : {46, 47, 48, 49, 57, 59, 60, 61, 62})
            QCOMPARE(int(record[offset]), 0xC5);
        // The mask 0xF3 leaves out the two flag bits, 0x04 and 0x08, which the page does set. The
        // other six bits have to survive: 0xC5 & 0xF3 is 0xC1.
        QCOMPARE(int(record[50] & 0xF3), 0xC1);
    }

    void portConversionIsAllOrNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("empty local port") << "localPort";
        QTest::newRow("no baud selected") << "baudRate";
        QTest::newRow("letters in pack time") << "packTime";
        QTest::newRow("empty connection count") << "tcpSvrCount";
    }
    // One bad text makes the conversion return nothing, and EncodePortRecord needs its result, so
    // no byte of a port record can be written from a half-valid page. The base record differs,
    // since it can be left partly written. A new row needs an entry in the map below, or a null
    // pointer is dereferenced.
    void portConversionIsAllOrNothing() {
        QFETCH(QString, field);
        PortSettings s = typicalPort();
        const QMap<QString, QString*> texts = {{"localPort", &s.localPort},
                                               {"baudRate", &s.baudRate},
                                               {"packTime", &s.packTime},
                                               {"tcpSvrCount", &s.tcpSvrCount}};
        *texts.value(field) = field == "packTime" ? "1x" : "";
        QVERIFY(!ConvertPortSettings(s));
    }

    // Feeds one erased image to both decoders. List bytes with no matching entry give -1, flow
    // control gives an empty optional, and plain numbers and addresses show their largest value.
    // Nothing is replaced by a default, so the user sees that no choice was read.
    void outOfRangeBytesShowNoSelection() {
        const Record record = recordWith(0, {}, 0xFF);
        const PortSettings s = DecodePortRecord(record.data());
        QCOMPARE(s.dataBitsIndex, -1);
        QCOMPARE(s.parityIndex, -1);
        QCOMPARE(s.stopBitsIndex, -1);
        QVERIFY(!s.flowControlIndex);
        QCOMPARE(s.workModeIndex, -1);
        QCOMPARE(s.tcpStyleIndex, -1);
        // The address has no terminator and fills its field; each of the 30 bytes yields one
        // character.
        QCOMPARE(s.remoteAddress.size(), 30);
        QCOMPARE(s.baudRate, QStringLiteral("4294967295"));
        const BaseSettings b = DecodeBaseRecord(record.data());
        QCOMPARE(b.staticIP, QStringLiteral("255.255.255.255"));
        QCOMPARE(b.userMac, QStringLiteral("FF FF FF FF FF FF"));
    }

    // The rows list modes 0 to 6 in full. Modbus is enabled for modes 1 and 3 alone, in line with
    // the modes in which modbusBitOnlyForTcpModes keeps the bit. The TCP server settings belong to
    // mode 3, and the remote address is disabled just for the two server modes, 2 and 3.
    void enablingByWorkMode_data() {
        QTest::addColumn<int>("workMode");
        QTest::addColumn<bool>("modbus");
        QTest::addColumn<bool>("tcpServer");
        QTest::addColumn<bool>("remoteAddress");
        QTest::newRow("UDP") << 0 << false << false << true;
        QTest::newRow("TCP Client") << 1 << true << false << true;
        QTest::newRow("UDP Server") << 2 << false << false << false;
        QTest::newRow("TCP Server") << 3 << true << true << false;
        QTest::newRow("HTTPD Client") << 4 << false << false << true;
        QTest::newRow("Web to Serial") << 5 << false << false << true;
        QTest::newRow("TCP Auto") << 6 << false << false << true;
    }
    void enablingByWorkMode() {
        QFETCH(int, workMode);
        QFETCH(bool, modbus);
        QFETCH(bool, tcpServer);
        QFETCH(bool, remoteAddress);
        const std::optional<PortEnabling> enabling = PortEnablingFor(workMode);
        // A failed QVERIFY leaves the test function, so the optional is not dereferenced below
        // when it is empty.
        QVERIFY(enabling);
        QCOMPARE(enabling->modbus, modbus);
        QCOMPARE(enabling->tcpServer, tcpServer);
        QCOMPARE(enabling->remoteAddress, remoteAddress);
    }

    // Checks both sides of the boundary: the last byte of a shorter reply is stored, and the byte
    // after it keeps its earlier content, so storing a two-port reply does not clear the rest of
    // the image.
    void storeCopiesTheWholeReply() {
        ConfigImage image;
        image.fill(0xEE);
        StoreConfigReply(image, QByteArray(TwoPortConfigSize, '\x01'));
        QCOMPARE(int(image[TwoPortConfigSize - 1]), 0x01);
        QCOMPARE(int(image[TwoPortConfigSize]), 0xEE);
    }
};

// Creates no application object, so tests added here cannot rely on one or on its event loop.
QTEST_APPLESS_MAIN(TestConfigRecord)
#include "tst_configrecord.moc"
