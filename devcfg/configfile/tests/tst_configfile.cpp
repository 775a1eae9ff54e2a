// The configuration file: every key's checks, the round trip through a module's image,
// the bytes one edited key changes, --exact's raw image and the per-unit table.
#include "ConfigFile.h"
#include "SimulatedModule.h"
#include "UnitTable.h"

#include <QTest>

using namespace devcfg;

namespace {

QByteArray moduleImage(int ports = 3) {
    sim::ModuleSettings settings;
    settings.address = platform::Ipv4Address(QStringLiteral("192.168.0.7"));
    settings.name = QStringLiteral("QRV-NETSER-K3X");
    settings.portCount = ports;
    return sim::defaultConfigImage(settings);
}

ConfigFileContents parsed(const QString& text, QString* error = nullptr) {
    QString ignored;
    const auto contents =
        ParseConfigText(text, QStringLiteral("unit.ini"), error ? error : &ignored);
    return contents.value_or(ConfigFileContents{});
}

} // namespace

class TestConfigFile : public QObject {
    Q_OBJECT
private slots:
    void writtenFileReadsBackToTheSameImage();
    void oneEditedKeyChangesOnlyItsBytes_data();
    void oneEditedKeyChangesOnlyItsBytes();
    void refusedValuesNameFileLineKeyAndAccepted_data();
    void refusedValuesNameFileLineKeyAndAccepted();
    void listsAreReadWithoutRegardToCase();
    void passwordOnlyWhenAsked();
    void exactImageKeepsTheModulesPassword();
    void exactImageRefusesAnotherKindOfModule();
    void portOfTwoPortModuleIsRefused();
    void unitTable();
    void unitTableRefusals_data();
    void unitTableRefusals();
};

void TestConfigFile::writtenFileReadsBackToTheSameImage() {
    for (const int ports : {2, 3}) {
        const QByteArray image = moduleImage(ports);
        const QString text =
            WriteConfigFile({QStringLiteral("02:51:56:00:00:01"), {}, 0}, image, true);
        QString error;
        const ConfigFileContents contents = parsed(text, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(contents.raw, image);
        platform::Bilingual refusal;
        QCOMPARE(ApplySettings(image, contents.settings, QStringLiteral("m"), &refusal), image);
        QVERIFY(text.contains(QStringLiteral("\nstatic_ip=192.168.0.7\n")));
        QVERIFY(text.contains(QStringLiteral("\nwork_mode=TCP Server\n")));
        QVERIFY(text.contains(QStringLiteral("\nbaud_rate=115200\n")));
        QCOMPARE(text.contains(QStringLiteral("[port2]")), ports == 3);
    }
}

void TestConfigFile::oneEditedKeyChangesOnlyItsBytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    // Port records start at 67 + 63 n; the base record at 0.
    QTest::newRow("local_port") << "[port1]\nlocal_port=4001" << 67 + 63 + 12
                                << QByteArray("\xA1\x0F", 2);
    QTest::newRow("baud_rate") << "[port0]\nbaud_rate=9600" << 67
                               << QByteArray("\x80\x25\x00\x00", 4);
    QTest::newRow("static_ip") << "[base]\nstatic_ip=10.1.2.3" << 9
                               << QByteArray("\x03\x02\x01\x0A", 4);
    QTest::newRow("work_mode") << "[port2]\nwork_mode=udp" << 67 + 126 + 51 << QByteArray(1, '\0');
    QTest::newRow("device_name") << "[base]\ndevice_name=UNIT-7" << 21
                                 << QByteArray("UNIT-7\0\0\0\0\0\0\0\0\0\0", 16);
    QTest::newRow("user_mac in any form")
        << "[base]\nuser_mac=00-1b-2c-3d-4e-5f" << 53 << QByteArray("\x00\x1B\x2C\x3D\x4E\x5F", 6);
    QTest::newRow("tcp_server_style in Chinese")
        << "[port0]\ntcp_server_style=按ID发送-无ID则群发" << 67 + 58 << QByteArray(1, '\x83');
}

void TestConfigFile::oneEditedKeyChangesOnlyItsBytes() {
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    const QByteArray image = moduleImage();
    QString error;
    platform::Bilingual refusal;
    const std::optional<QByteArray> result =
        ApplySettings(image, parsed(text, &error).settings, QStringLiteral("m"), &refusal);
    QVERIFY2(result && error.isEmpty(), qPrintable(error + refusal.english()));
    QByteArray expected = image;
    expected.replace(offset, bytes.size(), bytes);
    QCOMPARE(result->toHex(' '), expected.toHex(' '));
}

void TestConfigFile::refusedValuesNameFileLineKeyAndAccepted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("baud not in port 0's list")
        << "[port0]\n\nbaud_rate=460800"
        << "unit.ini:3: [port0] baud_rate=460800: refused; accepted: one of: 110, 300";
    QTest::newRow("address not IPv4") << "[base]\nstatic_ip=10.1.2.300"
                                      << "unit.ini:2: [base] static_ip=10.1.2.300: refused; "
                                         "accepted: an IPv4 address";
    QTest::newRow("port above 65535") << "[port2]\nlocal_port=65536"
                                      << "unit.ini:2: [port2] local_port=65536: refused; "
                                         "accepted: a whole number from 0 to 65535";
    QTest::newRow("unknown key")
        << "[port0]\nbaudrate=9600"
        << "unit.ini:2: [port0] baudrate: unknown key; accepted: baud_rate";
    QTest::newRow("unknown section") << "[port3]\nbaud_rate=9600"
                                     << "unit.ini:1: unknown section [port3]";
    QTest::newRow("name too long") << "[base]\ndevice_name=ABCDEFGHIJKLMNOPQ"
                                   << "accepted: a text of at most 16 bytes";
    QTest::newRow("bad list item") << "[port1]\nwork_mode=TCP"
                                   << "accepted: one of: UDP, TCP Client, UDP Server, TCP Server";
    QTest::newRow("short raw image") << "[raw]\nimage=ff00"
                                     << "unit.ini:2: [raw] image: not a configuration image";
    QTest::newRow("key before a section") << "static_ip=1.2.3.4"
                                          << "unit.ini:1: static_ip: a key before";
    QTest::newRow("connections out of range") << "[port0]\nserver_connect_count=9"
                                              << "from 1 to 8";
}

void TestConfigFile::refusedValuesNameFileLineKeyAndAccepted() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!ParseConfigText(text, QStringLiteral("unit.ini"), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestConfigFile::listsAreReadWithoutRegardToCase() {
    const ConfigFileContents contents =
        parsed(QStringLiteral("[PORT0]\nWork_Mode = tcp client\nparity=even\nip_type=x"));
    QCOMPARE(contents.settings.size(), 0); // the bad ip_type line refuses the whole file
    const ConfigFileContents good =
        parsed(QStringLiteral("[PORT0]\nWork_Mode = tcp client\nparity=even"));
    QCOMPARE(good.settings.size(), 2);
    QCOMPARE(good.settings[0].key, QStringLiteral("work_mode"));
    QCOMPARE(good.settings[0].value, QStringLiteral("TCP Client"));
    QCOMPARE(good.settings[1].value, QStringLiteral("EVEN"));
}

void TestConfigFile::passwordOnlyWhenAsked() {
    const QByteArray image = moduleImage();
    const QString without = WriteConfigFile({QStringLiteral("m"), {}, 0}, image, false);
    QVERIFY(!without.contains(QStringLiteral("password=")));
    QVERIFY(!without.contains(QString::fromLatin1(QByteArray("kvxqe").toHex())));
    const ConfigFileContents contents = parsed(without);
    QVERIFY(!contents.hasPassword);
    QCOMPARE(contents.raw->mid(43, 6), QByteArray(6, '\0'));
    QVERIFY(
        WriteConfigFile({QStringLiteral("m"), {}, 0}, image, true).contains("\npassword=kvxqe\n"));
}

void TestConfigFile::exactImageKeepsTheModulesPassword() {
    QByteArray source = moduleImage();
    source[100] = '\x5A'; // a byte the window does not show
    const ConfigFileContents contents =
        parsed(WriteConfigFile({QStringLiteral("m"), {}, 0}, source, false));
    QByteArray target = moduleImage();
    target.replace(43, 6, QByteArray("secret", 6));
    platform::Bilingual refusal;
    const std::optional<QByteArray> exact =
        ExactImage(target, contents, QStringLiteral("t"), &refusal);
    QVERIFY2(exact, qPrintable(refusal.english()));
    QByteArray expected = source;
    expected.replace(43, 6, QByteArray("secret", 6));
    QCOMPARE(exact->toHex(' '), expected.toHex(' '));
}

void TestConfigFile::exactImageRefusesAnotherKindOfModule() {
    const ConfigFileContents contents =
        parsed(WriteConfigFile({QStringLiteral("m"), {}, 0}, moduleImage(3), false));
    platform::Bilingual refusal;
    QVERIFY(!ExactImage(moduleImage(2), contents, QStringLiteral("t"), &refusal));
    QVERIFY2(refusal.english().contains(QStringLiteral("t has 2 ports")),
             qPrintable(refusal.english()));
}

void TestConfigFile::portOfTwoPortModuleIsRefused() {
    platform::Bilingual refusal;
    const ConfigFileContents contents = parsed(QStringLiteral("[port2]\nlocal_port=1"));
    QVERIFY(!ApplySettings(moduleImage(2), contents.settings, QStringLiteral("t"), &refusal));
    QVERIFY2(refusal.english().contains(QStringLiteral("t has 2 ports; line 2 sets [port2]")),
             qPrintable(refusal.english()));
    QVERIFY2(refusal.in(platform::Language::Chinese).contains(QStringLiteral("t 有2个端口；第2行")),
             qPrintable(refusal.in(platform::Language::Chinese)));
}

void TestConfigFile::unitTable() {
    QString error;
    const auto rows = ParseUnitTable(QStringLiteral("mac,static_ip,port1.local_port,device_name\r\n"
                                                    "00:1B:2C:3D:4E:01,10.0.0.1,4001,\"A, B\"\r\n"
                                                    "001b2c3d4e02,10.0.0.2,,\r\n"),
                                     QStringLiteral("units.csv"), &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->size(), 2);
    QCOMPARE(platform::macColonText(rows->at(1).mac), QStringLiteral("00:1B:2C:3D:4E:02"));
    QCOMPARE(rows->at(0).settings.size(), 3);
    QCOMPARE(rows->at(0).settings[1].port, 1);
    QCOMPARE(rows->at(0).settings[2].value, QStringLiteral("A, B"));
    QCOMPARE(rows->at(1).settings.size(), 1); // empty cells name nothing
}

void TestConfigFile::unitTableRefusals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no mac column") << "static_ip\n1.2.3.4"
                                   << "units.csv:1: the first column must be \"mac\"";
    QTest::newRow("bad mac") << "mac,static_ip\n00:1B,1.2.3.4"
                             << "units.csv:2: mac \"00:1B\"";
    QTest::newRow("bad value") << "mac,static_ip\n00:1B:2C:3D:4E:01,1.2.3"
                               << "units.csv:2: [base] static_ip=1.2.3: refused";
    QTest::newRow("twice") << "mac\n001B2C3D4E01\n00:1b:2c:3d:4e:01"
                           << "units.csv:3: 00:1B:2C:3D:4E:01 has a row already";
    QTest::newRow("unknown column") << "mac,port1.speed\n001B2C3D4E01,5"
                                    << "[port1] speed: unknown key";
}

void TestConfigFile::unitTableRefusals() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!ParseUnitTable(text, QStringLiteral("units.csv"), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
