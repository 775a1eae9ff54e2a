// The module record: the write frame byte for byte, the fields read back, the checksum
// rule and the texts makecfgbuf refuses.
#include "ConfigRecord.h"
#include "Hex_Bin.h"
#include "Module_Lang.h"

#include <QTest>

using namespace modsetup;

namespace {

// fromHex() skips characters that are not hex digits, so blanks in the literals only group the
// bytes.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// A received frame: head 55 BC, record, checksum at byte 30 and one byte more.
QByteArray answerFrame(const QByteArray& record) {
    // The sum wraps at 256 in the quint8. It lands at byte 30 only for a 28-byte record, so a test
    // with another length would move it.
    QByteArray frame = hex("55BC") + record;
    quint8 sum = 0;
    for (char b : record)
        sum += static_cast<quint8>(b);
    return frame + char(sum) + char(0);
}

// Record offsets, two below those of a frame: target IP 0, target port 4, module IP 6, own port
// 10, gateway 12, work mode 16, baud rate 17, serial format 20, device ID 21, work flags 23,
// subnet mask 24. It equals the record that a default ParameterArea gives.
const QByteArray DefaultRecord =
    hex("C900A8C02A2007 00A8C08C4EC900A8C0 0100C201 03 0000 04 00FFFFFF");

// The parameter area's text box that a data row names; nullptr for the lists.
QString* textField(ParameterArea& area, const QString& field) {
    // Pointers to members let a data row choose its box by name. A new text box needs an entry
    // here before rows can use it.
    const std::pair<const char*, QString ParameterArea::*> boxes[] = {
        {"moduleIp", &ParameterArea::moduleIp},     {"subnetMask", &ParameterArea::subnetMask},
        {"gateway", &ParameterArea::gateway},       {"baudRate", &ParameterArea::baudRate},
        {"ownPort", &ParameterArea::ownPort},       {"targetIp", &ParameterArea::targetIp},
        {"targetPort", &ParameterArea::targetPort}, {"deviceId", &ParameterArea::deviceId}};
    for (const auto& [name, box] : boxes) {
        if (field == QLatin1String(name))
            return &(area.*box);
    }
    // refusedTexts() relies on this for "workMode" and "parity"; fieldsAreWritten() dereferences
    // the result unchecked, so its rows must name a box of the table.
    return nullptr;
}

} // namespace

// Checks both directions, makecfgbuf() from the area to a frame and showcfg() from a frame to the
// area, mostly starting from a default area in which one thing is changed.
class TestConfigRecord : public QObject {
    Q_OBJECT
private slots:
    // The one reading of a number that the port limits, the device ID, the IP parts and the
    // COM port number share.
    void leadingNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("digits") << "70000" << 70000.0;
        QTest::newRow("digits, then letters") << "70000x" << 70000.0;
        QTest::newRow("fraction") << "12.6abc" << 12.6;
        QTest::newRow("second point ends it") << "1.2.3" << 1.2;
        QTest::newRow("fraction only") << ".5" << 0.5;
        QTest::newRow("blanks first") << "  42 " << 42.0;
        QTest::newRow("letters first") << "x12" << 0.0;
        // The reader stops at the sign and gives 0, not 5.
        QTest::newRow("sign is no digit") << "-5" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void leadingNumbers() {
        QFETCH(QString, text);
        QFETCH(double, value);
        // QCOMPARE allows doubles a small relative difference, so 12.6 need not match to the last
        // bit.
        QCOMPARE(leadingNumber(text), value);
    }

    void defaultAreaGivesTheKnownFrame() {
        const auto frame = makecfgbuf(ParameterArea{});
        QVERIFY(frame);
        // Head 55 BA, 28 record bytes and the checksum, 31 bytes in all. The record bytes add up
        // to 2749, and 2749 - 10 * 256 = 189, which is 0xBD.
        QCOMPARE(toByteArray(*frame), hex("55BAC900A8C02A200700A8C08C4EC900A8C00100C20103000004"
                                          "00FFFFFFBD"));
    }

    void fieldsAreWritten_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Counted from the start of the frame, head included.
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("target port 65535") << "targetPort"
                                           << "65535" << 6 << hex("FFFF");
        // The baud rate goes low byte first in three bytes: 115200 is 0x01C200, written 00 C2 01.
        QTest::newRow("baud 115200") << "baudRate"
                                     << "115200" << 19 << hex("00C201");
        // The fourth byte, 03, is the serial format that follows: the largest baud rate must not
        // spill into it.
        QTest::newRow("baud 16777215") << "baudRate"
                                       << "16777215" << 19 << hex("FFFFFF03");
        // The device ID goes high byte first, unlike the ports: 300 is 0x012C, written 01 2C.
        QTest::newRow("ID 300") << "deviceId"
                                << "300" << 23 << hex("012C");
        QTest::newRow("ID 65535") << "deviceId"
                                  << "65535" << 23 << hex("FFFF");
        QTest::newRow("ID fraction rounds") << "deviceId"
                                            << "299.6" << 23 << hex("012C");
        // 8233.7 rounds to 8234, which is 0x202A, and the low byte 2A goes first.
        QTest::newRow("port fraction rounds") << "ownPort"
                                              << "8233.7" << 12 << hex("2A20");
        QTest::newRow("IP last octet first") << "moduleIp"
                                             << "10.1.2.3" << 8 << hex("0302010A");
        // Each part is read by its leading digits, so "1x" is 1 and "4 5" is 4, not 45.
        QTest::newRow("IP digits lead") << "gateway"
                                        << "1x.2.3.4 5" << 14 << hex("04030201");
        QTest::newRow("IP blanks") << "moduleIp"
                                   << " 10. 1.2.3 " << 8 << hex("0302010A");
        // 999 would be out of range as an octet, but parts after the fourth are not looked at.
        QTest::newRow("IP fifth part ignored") << "targetIp"
                                               << "1.2.3.4.999" << 2 << hex("04030201");
    }
    void fieldsAreWritten() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        ParameterArea area;
        *textField(area, field) = text;
        const auto frame = makecfgbuf(area);
        QVERIFY(frame);
        QCOMPARE(toByteArray(*frame).mid(offset, bytes.size()), bytes);
        quint8 sum = 0;
        // The sum covers the 28 record bytes and leaves out the two head bytes.
        for (int i = 2; i < 30; ++i)
            sum += (*frame)[i];
        QCOMPARE((*frame)[30], sum);
    }

    void refusedTexts_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("three IP parts") << "moduleIp"
                                        << "192.168.0";
        QTest::newRow("IP octet 256") << "subnetMask"
                                      << "255.255.256.0";
        QTest::newRow("empty port") << "targetPort"
                                    << "";
        QTest::newRow("letters port") << "ownPort"
                                      << "abc";
        // Although "-1" and "abc" both read as 0 in leadingNumber(), neither may go out as port 0.
        QTest::newRow("negative port") << "ownPort"
                                       << "-1";
        // One above the limit: cut to two bytes it would turn into port 0.
        QTest::newRow("port 65536") << "targetPort"
                                    << "65536";
        QTest::newRow("empty baud") << "baudRate"
                                    << "";
        QTest::newRow("negative baud") << "baudRate"
                                       << "-9600";
        // 2 to the power of 24, the first value that no longer fits the three baud bytes.
        QTest::newRow("baud above 24 bits") << "baudRate"
                                            << "16777216";
        QTest::newRow("ID above 65535") << "deviceId"
                                        << "70000";
        // The text is unused in this row and the next; the test clears the list selection itself.
        QTest::newRow("no work mode") << "workMode"
                                      << "";
        QTest::newRow("no parity item") << "parity"
                                        << "";
    }
    void refusedTexts() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        ParameterArea area;
        if (QString* box = textField(area, field))
            *box = text;
        else if (field == "workMode")
            area.workMode = -1;
        else
            area.serialFormat.parity.reset();
        QString error;
        QVERIFY(!makecfgbuf(area, &error));
        // writeConfig() logs this text as the reason, so a refusal without one would tell the user
        // nothing.
        QVERIFY(!error.isEmpty());
    }

    void recordIsShown() {
        ParameterArea area;
        // Starts away from the 3 in the record, so the later check proves that the mode was read.
        area.workMode = 0;
        QVERIFY(showcfg(
            answerFrame(hex("0700A8C0FFFF0100000A1027FE00FEC003 00C201 83 1234 AA 000000FF")), true,
            area));
        QCOMPARE(area.targetIp, QStringLiteral("192.168.0.7"));
        QCOMPARE(area.targetPort, QStringLiteral("65535"));
        QCOMPARE(area.moduleIp, QStringLiteral("10.0.0.1"));
        QCOMPARE(area.ownPort, QStringLiteral("10000"));
        QCOMPARE(area.gateway, QStringLiteral("192.254.0.254"));
        QCOMPARE(area.workMode, 3);
        QCOMPARE(area.baudRate, QStringLiteral("115200"));
        // The low two bits hold the data bits, bit 2 the stop bits and the bits from 3 up the
        // parity, so 0x03 alone gives 0, 3, 0.
        QCOMPARE(area.serialFormat, (SerialFormat{0, 3, 0})); // 0x83: bit 7 ignored
        QCOMPARE(area.deviceId, QString::number(0x1234));
        QCOMPARE(area.workFlags, setWorkFlag(0xAA));
        QCOMPARE(area.subnetMask, QStringLiteral("255.0.0.0"));
    }

    void deviceIdReadsMostSignificantFirst() {
        ParameterArea area;
        QByteArray record = DefaultRecord;
        record[21] = char(0xFF);
        record[22] = char(0xFF);
        QVERIFY(showcfg(answerFrame(record), true, area));
        // Two FF bytes must read as 65535 and not as a negative number. Their order cannot show
        // here; the 0x1234 in recordIsShown() settles it.
        QCOMPARE(area.deviceId, QStringLiteral("65535"));
    }

    void unknownCodesLeaveSelections() {
        ParameterArea area;
        area.serialFormat = {5, 0, 1}; // MARK, 5 bits, 2 stop bits
        area.workMode = 2;
        QByteArray record = DefaultRecord;
        record[16] = 4;    // no such work mode
        record[20] = 0x13; // parity code 2 has no item
        QVERIFY(showcfg(answerFrame(record), true, area));
        QCOMPARE(area.workMode, 2);
        // The parts of the format byte are taken one by one: the unknown parity leaves 5 in place,
        // while data bits 3 and stop bits 0 replace the old 0 and 1.
        QCOMPARE(area.serialFormat, (SerialFormat{5, 3, 0}));
    }

    void acceptanceRule_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("accepted");
        const QByteArray good = answerFrame(DefaultRecord);
        QTest::newRow("checksum at byte 30") << good << true;
        QByteArray at31 = good;
        at31[30] = 0x11; // a data byte; byte 31 sums bytes 2..30
        // 0xBD + 0x11 = 0xCE. Byte 30 now counts as data, so it fails as a checksum and only the
        // rule for byte 31 accepts the frame.
        at31[31] = char(0xBD + 0x11);
        QTest::newRow("checksum at byte 31") << at31 << true;
        QByteArray bothWrong = good;
        bothWrong[30] = 0x11;
        bothWrong[31] = 0x22;
        QTest::newRow("both wrong") << bothWrong << false;
        QByteArray sum512(28, char(0));
        sum512[0] = char(0xFF);
        sum512[1] = char(0xFF);
        sum512[2] = char(0x02); // 255 + 255 + 2 = 512
        QTest::newRow("sum 512 gives 0") << answerFrame(sum512) << true;
        // There is no byte 31 to fall back on, so the frame must be refused without reading past
        // its end.
        QTest::newRow("31 bytes, wrong at 30") << bothWrong.left(31) << false;
    }
    void acceptanceRule() {
        QFETCH(QByteArray, frame);
        QFETCH(bool, accepted);
        ParameterArea area;
        area.moduleIp = QStringLiteral("unchanged");
        QCOMPARE(showcfg(frame, true, area), accepted);
        // A refused frame must leave the area as it was, and an accepted one must overwrite the
        // marker text.
        QCOMPARE(area.moduleIp == QStringLiteral("unchanged"), !accepted);
    }

    // Checks the helper itself, so that the row "sum 512 gives 0" really tests a checksum byte of
    // 0.
    void answerFrameOfSum512HasZeroChecksum() {
        QByteArray sum512(28, char(0));
        sum512[0] = char(0xFF);
        sum512[1] = char(0xFF);
        sum512[2] = char(0x02);
        QCOMPARE(answerFrame(sum512).at(30), char(0));
    }

    void anyBytesShowWithoutCrash() {
        for (int size = 0; size < 40; ++size) {
            ParameterArea area;
            QByteArray frame(size, char(0xFF));
            // With false the checksum does not count: these FF bytes would fail it, as 28 * 255
            // leaves 228. Only the length decides, and 30 bytes are just the head and the record.
            QCOMPARE(showcfg(frame, false, area), size >= 30);
        }
    }

    // Tries every combination the lists offer, so an item added to a list without a matching code
    // is caught here.
    void serialFormatRoundTrip() {
        for (const ListItem& parity : ParityItems)
            for (const ListItem& data : DataBitsItems)
                for (const ListItem& stop : StopBitsItems) {
                    const SerialFormat format{parity.data, data.data, stop.data};
                    QCOMPARE(setcomset(*getcomset(format)), format);
                }
        // 3 data + 4 for stop bit 1 + 3 * 8 for parity 3 = 31, which is 0x1F.
        QCOMPARE(*getcomset({3, 3, 1}), quint8(0x1F));
    }

    void workFlagsRoundTrip() {
        // An int counter, since a quint8 would wrap to 0 and never reach 256.
        for (int b = 0; b < 256; ++b)
            QCOMPARE(getWorkFlag(setWorkFlag(quint8(b))), quint8(b));
    }

    void texts_data() {
        QTest::addColumn<unsigned>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << 0x0Bu << 2 << "0B";
        // The width is a minimum: digits beyond it are kept, not cut.
        QTest::newRow("wider than width") << 0x1ABu << 2 << "1AB";
        QTest::newRow("zero") << 0u << 2 << "00";
    }
    void texts() {
        QFETCH(unsigned, value);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(hexstr(value, width), text);
    }

    void logTexts() {
        // Both languages hold the same text, so the checks do not depend on the current one.
        const LangTable lang = LangTable::parse("lang_canshu|P: |P: \nlang_configStr|C: |C: \n");
        const auto frame = makecfgbuf(ParameterArea{});
        QVERIFY(frame);
        QVERIFY(frameLogText(*frame, lang).startsWith(QStringLiteral("P: 55 BA C9 00 ")));
        QVERIFY(frameLogText(*frame, lang).endsWith(QStringLiteral("FF FF FF BD ")));
        // The record log leaves out head and checksum and starts on a new line. Going through
        // recordOfFrame() and frameOfRecord() also shows that the 28 bytes survive the way there
        // and back.
        QCOMPARE(recordLogText(frameOfRecord(recordOfFrame(*frame)), lang),
                 QStringLiteral("\r\nC: C9 00 A8 C0 2A 20 07 00 A8 C0 8C 4E C9 00 A8 C0 01 00 "
                                "C2 01 03 00 00 04 00 FF FF FF "));
    }
};

// Runs the tests without a GUI. The .moc include after it is needed because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TestConfigRecord)
#include "tst_configrecord.moc"
