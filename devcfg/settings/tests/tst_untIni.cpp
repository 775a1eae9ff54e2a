/*
 * Checks loading and saving of program.ini through the real load and save calls, with forms built
 * by fixtures and a temporary folder in place of the user's. A typical test writes an INI text
 * byte for byte, loads it into a ToolSettings and a form, compares what the controls show, then
 * closes and inspects the bytes on disk or reloads them into a second form. The INI folder is new
 * for each test run, while the folder holding the sealing key is shared by the whole run, so
 * values sealed in one step can be opened in a later one. Failure tests take away a writable
 * folder, disk space or the key, and expect the old content to survive and the user to be told.
 */
#include "ControlNames.h"
#include "TestFiles.h"
#include "untIni.h"

#include "CapturedStderr.h"
#include "FakeDesktop.h"
#include "FileAccessCounter.h"
#include "FullDisk.h"
#include "ReadOnlyFolder.h"
#include "SecretBox.h"
#include "SettingsForms.h"
#include "untLang.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>

namespace control = devcfg::control;
using devcfg::PortControlName;

using devcfg::ToolSettings;

namespace {

using testfiles::readAll;
using testfiles::writeAll;

// What a control shows: an edit's text, a list's selected item ("" for none).
QString shown(QWidget* form, const QString& name) {
    // Edits are tried before lists, so one function serves both kinds of control and a data row
    // needs just a name and a text.
    if (const auto* edit = form->findChild<QLineEdit*>(name))
        return edit->text();
    if (const auto* list = form->findChild<QComboBox*>(name))
        return list->currentText();
    // A misspelt or absent control yields a text that no row expects, so the comparison fails and
    // prints the name instead of dereferencing null.
    return QStringLiteral("<no control %1>").arg(name);
}

// The control must exist, as the pointer is used unchecked. The result is -1 when nothing is
// selected, which shown() reports as an empty text.
int selectedIndex(QWidget* form, const QString& name) {
    return form->findChild<QComboBox*>(name)->currentIndex();
}

// Gives null for an unknown name, and callers use the result directly, so pass names of edits that
// the form really has.
QLineEdit* field(QWidget* form, const QString& name) {
    return form->findChild<QLineEdit*>(name);
}

// Collects the section headers in file order, so a test can check both which sections exist and
// where new ones were put. The split is at LF, and trimmed() removes the CR left at the end of
// each header.
QStringList sectionLines(const QByteArray& file) {
    QStringList sections;
    for (const QByteArray& line : file.split('\n')) {
        if (line.startsWith('['))
            sections << QString::fromLatin1(line.trimmed());
    }
    return sections;
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills the table for the slot
// without that ending, init() runs before each row, and initTestCase() once before everything
// else. A _data slot runs before init() of its rows, so it must not use m_dir.
class TestUntIni : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstStartShowsDefaults_data();
    void firstStartShowsDefaults();
    void firstCloseWritesFiveSections();
    void enablingRulesRunInOrder();
    void readsSystemKeys_data();
    void readsSystemKeys();
    void readsFields_data();
    void readsFields();
    void outOfRangeSelectionIsSavedAsNone();
    void longValueIsShownInFull();
    void clearPasswordsAreProtectedAtClose();
    void sealedValueOfAnotherKeyGivesDefault();
    void imageKey_data();
    void imageKey();
    void upgradeKeysAreReadWhenTheDialogIsCreated();
    void loginFieldsComeFromTheVariables();
    void savesWhatIsShownAndReadsItBack();
    void updatesAnExistingFileInPlace();
    void junkFileGivesDefaults();
    void readOnlyFolderAtClose();
    void fullDiskAtCloseKeepsTheFileAndSaysSo_data();
    void fullDiskAtCloseKeepsTheFileAndSaysSo();
    void fileIsReadOnceAndWrittenOnce_data();
    void fileIsReadOnceAndWrittenOnce();
    void secretsThatCannotBeSealedAreLeftOut();
    void closeWithNothingChangedLeavesTheFile();

private:
    QString iniPath() const { return m_dir->filePath("program.ini"); }
    // Takes the folder, not the file path; LoadSettings finds program.ini in it. No enabling rules
    // are passed, so tests that go through here see plain loading.
    void load(QWidget* form, ToolSettings& settings) {
        devcfg::LoadSettings(settings, m_dir->path(), form);
    }

    // Lives as long as the test object, so the key made by one test is still there for the next
    // reload. With a folder per test, values sealed in imageKey_data() could not be opened by the
    // rows that follow.
    QTemporaryDir m_keys;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Has to run before the first default SecretBox is used, which includes the one in
// imageKey_data().
void TestUntIni::initTestCase() {
    // The per-user key lives in the configuration directory; keep it out of the real one.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_keys.path()));
}

// Replacing the pointer deletes the previous folder with its program.ini, so no test sees a file
// left by another.
void TestUntIni::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

// Builds 12 rows for the base page and 15 for each of the three port pages, 57 in all.
void TestUntIni::firstStartShowsDefaults_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");
    const QList<std::pair<const char*, const char*>> base = {
        {control::edt_LocationURLPort, "6432"},
        {control::edt_HTTPServerPort, "80"},
        {control::edt_Id, "1"},
        {control::edt_IdType, "0"},
        {control::edt_username, "admin"},
        {control::edt_password, "kvxqe"},
        {control::edt_ModName, "QRV-NETSER-K"},
        {control::edt_UserMAC, "FF FF FF FF FF FF"},
        {control::cbb_AddrType, "item 1"},
        {control::edt_StaticIP, "192.168.0.7"},
        {control::edt_GatewayIP, "192.168.0.1"},
        {control::edt_SubnetMask, "255.255.255.0"}};
    for (const auto& [control, expected] : base)
        QTest::newRow(control) << control << expected;
    for (int port = 0; port < 3; ++port) {
        const QString n = QString::number(port);
        // The default port number depends on the page: 23 for port 0, 26 for port 1 and 29 for
        // port 2, the same for local and remote.
        const QString ip = QString::number(23 + 3 * port);
        const QList<std::pair<QString, QString>> page = {{control::cbb_BaudRate, "115200"},
                                                         {control::cbb_P, "NONE"},
                                                         {control::cbb_D, "8"},
                                                         {control::cbb_S, "1"},
                                                         {control::cbb_FlowControl, "None"},
                                                         {control::edt_LocalPort, ip},
                                                         {control::edt_RemotePort, ip},
                                                         {control::cbb_WorkMode, "TCP Server"},
                                                         {control::edt_TCPSvrCount, "1"},
                                                         {control::cbb_TCPStyle, "item 0"},
                                                         {control::cbb_ModbusTCP, "None"},
                                                         {control::edt_RemoteIP, "192.168.0.1"},
                                                         {control::edt_TimeOut, "0"},
                                                         {control::edt_UARTTime, "10"},
                                                         {control::edt_UARTLength, "200"}};
        // Control names carry the page digit throughout, even for TCPSvrCount and TCPStyle, whose
        // keys in the file have none.
        for (const auto& [control, expected] : page)
            QTest::newRow(qPrintable(control + n)) << control + n << expected;
    }
}

void TestUntIni::firstStartShowsDefaults() {
    QFETCH(QString, control);
    QFETCH(QString, expected);
    auto form = fixture::mainForm();
    ToolSettings settings;
    load(form.get(), settings);
    QCOMPARE(shown(form.get(), control), expected);
    // Loading must not create the file; it first appears at close.
    QVERIFY(!QFile::exists(iniPath()));
}

void TestUntIni::firstCloseWritesFiveSections() {
    auto form = fixture::mainForm();
    auto upgrade = fixture::upgradeForm();
    ToolSettings settings;
    // Set before loading, as the caller would from the locale. With no file there is no Language
    // key to override it, so it must still be true afterwards and be saved as Language=1.
    settings.IsChinese = true;
    load(form.get(), settings);
    QCOMPARE(settings.SearchPort, 1901);
    QCOMPARE(settings.UserName, QString("admin"));
    QCOMPARE(settings.Password, QString("kvxqe"));
    QCOMPARE(settings.IsChinese, true);

    devcfg::SaveAndCloseSettings(settings, form.get(), upgrade.get());
    // Closing releases the file object held by the settings, so they have to be loaded again
    // before another save.
    QVERIFY(!settings.IniFile);
    const QByteArray file = readAll(iniPath());
    QCOMPARE(sectionLines(file),
             QStringList({"[System]", "[Base]", "[Port0]", "[Port1]", "[Port2]"}));
    // The text after the sealed1: mark depends on the key, so the check stops there. The match
    // also fixes the order of the keys and the CRLF line ends.
    QVERIFY(
        file.contains("\r\nLanguage=1\r\nSearchPort=1901\r\nUserName=admin\r\nPassword=sealed1:"));
    QVERIFY(
        file.contains("\r\nUpgradeIP=\r\nUpgradeMAC=\r\nUpgradeFileName=\r\nImageKey=sealed1:"));
    // Lists are stored as an index, not as their text: 11 stands for 115200, 3 for 8 data bits and
    // 3 for TCP Server. Running on into [Port2] proves that nothing, not even a blank line,
    // follows UARTLength1.
    QVERIFY(file.contains("[Port1]\r\nBaudRate1=11\r\nP1=0\r\nD1=3\r\nS1=0\r\nFlowControl1=0\r\n"
                          "LocalPort1=26\r\nRemotePort1=26\r\nWorkMode1=3\r\nTCPSvrCount=1\r\n"
                          "TCPStyle=0\r\nModbusTCP1=0\r\nRemoteIP1=192.168.0.1\r\nTimeOut1=0\r\n"
                          "UARTTime1=10\r\nUARTLength1=200\r\n[Port2]"));
    // The default password must not reach the disk in clear either.
    QVERIFY(!file.contains("kvxqe"));
}

// Fixes when the callbacks run during loading. The address rule comes after AddrType is selected
// but before StaticIP is filled, so the value from the file is written after whatever the rule
// does to that field. The port rules come after the port fields are filled.
void TestUntIni::enablingRulesRunInOrder() {
    writeAll(iniPath(), "[Base]\r\nAddrType=0\r\nStaticIP=10.0.0.9\r\n");
    auto form = fixture::mainForm();
    QStringList calls;
    int changeSignals = 0;
    // Connected before loading, so that a signal sent while the lists are being set would be
    // counted.
    connect(form->findChild<QComboBox*>(control::cbb_AddrType), &QComboBox::currentIndexChanged,
            [&] { ++changeSignals; });
    devcfg::EnablingRules rules;
    rules.UpdateAddrTypeFields = [&] {
        calls << QStringLiteral("addr type %1, static ip '%2'")
                     .arg(selectedIndex(form.get(), control::cbb_AddrType))
                     .arg(shown(form.get(), control::edt_StaticIP));
    };
    // Each port rule reports the UART length of port 2, whatever its own port. Seeing 200 already
    // in the call for port 0 shows that the last page is filled before the first port rule runs.
    rules.UpdatePortFields = [&](int port) {
        calls << QStringLiteral("port %1 uart length %2")
                     .arg(port)
                     .arg(shown(form.get(), PortControlName(control::edt_UARTLength, 2)));
    };
    ToolSettings settings;
    devcfg::LoadSettings(settings, m_dir->path(), form.get(), rules);
    QCOMPARE(calls, QStringList({"addr type 0, static ip ''", "port 0 uart length 200",
                                 "port 1 uart length 200", "port 2 uart length 200"}));
    // Loading selects items without currentIndexChanged getting out; handlers tied to that signal
    // therefore do not run, and the explicit rules are what updates the form.
    QCOMPARE(changeSignals, 0);
    QCOMPARE(shown(form.get(), control::edt_StaticIP), QString("10.0.0.9"));
}

// The localeChinese column is the value IsChinese holds before loading. It should survive when
// Language is missing or unreadable and give way to a valid 0 or 1.
void TestUntIni::readsSystemKeys_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("localeChinese");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<int>("searchPort");

    QTest::newRow("Language 0 beats the locale")
        << QByteArray("[System]\r\nLanguage=0\r\n") << true << false << 1901;
    QTest::newRow("Language 1") << QByteArray("[System]\r\nLanguage=1\r\n") << false << true
                                << 1901;
    QTest::newRow("no Language: the locale")
        << QByteArray("[System]\r\nSearchPort=1902\r\n") << true << true << 1902;
    QTest::newRow("Language junk: the locale")
        << QByteArray("[System]\r\nLanguage=yes\r\n") << false << false << 1901;
    QTest::newRow("SearchPort hexadecimal")
        << QByteArray("[System]\r\nSearchPort=0x76D\r\n") << false << false << 1901;
    // The dollar sign is a second hexadecimal prefix: 7*256 + 6*16 + 14 = 1902, which differs from
    // the default 1901 and so proves that the value was parsed.
    QTest::newRow("SearchPort dollar")
        << QByteArray("[System]\r\nSearchPort=$76E\r\n") << false << false << 1902;
    // 70000 lies above 65535, the highest port number, so the default 1901 is used instead of a
    // cut-off value.
    QTest::newRow("SearchPort no port")
        << QByteArray("[System]\r\nSearchPort=70000\r\n") << false << false << 1901;
    // Section and key names are matched without regard to case.
    QTest::newRow("lower-case section")
        << QByteArray("[system]\r\nsearchport=2000\r\n") << false << false << 2000;
}

void TestUntIni::readsSystemKeys() {
    QFETCH(QByteArray, file);
    QFETCH(bool, localeChinese);
    QFETCH(bool, chinese);
    QFETCH(int, searchPort);
    writeAll(iniPath(), file);
    auto form = fixture::mainForm();
    ToolSettings settings;
    settings.IsChinese = localeChinese;
    // Notices written during loading are swallowed here, as just the resulting settings matter.
    capturedStderr([&] { load(form.get(), settings); });
    QCOMPARE(settings.IsChinese, chinese);
    QCOMPARE(settings.SearchPort, searchPort);
}

void TestUntIni::readsFields_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");

    QTest::newRow("BaudRate1 abc") << QByteArray("[Port1]\r\nBaudRate1=abc\r\n")
                                   << PortControlName(control::cbb_BaudRate, 1) << "115200";
    // Index 6 of the baud rate list is 9600.
    QTest::newRow("lower-case port0") << QByteArray("[port0]\r\nbaudrate0=6\r\n")
                                      << PortControlName(control::cbb_BaudRate, 0) << "9600";
    QTest::newRow("TCPStyle without digit")
        << QByteArray("[Port2]\r\nTCPStyle=2\r\nTCPSvrCount=4\r\n")
        << PortControlName(control::cbb_TCPStyle, 2) << "item 2";
    // The key is the same on each page, so the section alone decides: port 2 must show 4 although
    // a later [Port0] holds 2.
    QTest::newRow("TCPSvrCount of its page")
        << QByteArray("[Port2]\r\nTCPSvrCount=4\r\n[Port0]\r\nTCPSvrCount=2\r\n")
        << PortControlName(control::edt_TCPSvrCount, 2) << "4";
    // A number beyond the end of the list clears the selection, unlike the text abc above, which
    // falls back to 115200.
    QTest::newRow("baud rate 20: none") << QByteArray("[Port0]\r\nBaudRate0=20\r\n")
                                        << PortControlName(control::cbb_BaudRate, 0) << "";
    // An empty value counts as present, so the default name must not replace it.
    QTest::newRow("present but empty")
        << QByteArray("[Base]\r\nModName=\r\n") << control::edt_ModName << "";
    // Blanks around the equals sign go, then the quotes, but blanks inside the quotes belong to
    // the value.
    QTest::newRow("trimmed and unquoted")
        << QByteArray("[Base]\r\nModName = \" my box \"\r\n") << control::edt_ModName << " my box ";
    // The file is read as code page 936, where these four bytes are two characters. Reading them
    // as UTF-8 would not give this text.
    QTest::newRow("code page 936") << QByteArray("[Base]\r\nModName=\xB4\xAE\xBF\xDA\r\n")
                                   << control::edt_ModName << QString::fromUtf8("串口");
}

void TestUntIni::readsFields() {
    QFETCH(QByteArray, file);
    QFETCH(QString, control);
    QFETCH(QString, expected);
    writeAll(iniPath(), file);
    auto form = fixture::mainForm();
    ToolSettings settings;
    load(form.get(), settings);
    QCOMPARE(shown(form.get(), control), expected);
}

void TestUntIni::outOfRangeSelectionIsSavedAsNone() {
    writeAll(iniPath(), "[Port0]\r\nBaudRate0=20\r\n");
    auto form = fixture::mainForm();
    ToolSettings settings;
    load(form.get(), settings);
    QCOMPARE(selectedIndex(form.get(), PortControlName(control::cbb_BaudRate, 0)), -1);
    // The upgrade form may be null, as happens when that dialog was not created.
    devcfg::SaveAndCloseSettings(settings, form.get(), nullptr);
    // What is saved is the state of the list, -1, and not the 20 that was read; the out-of-range
    // number is gone after one close.
    QVERIFY(readAll(iniPath()).contains("[Port0]\r\nBaudRate0=-1\r\n"));
}

void TestUntIni::longValueIsShownInFull() {
    writeAll(iniPath(), "[Port0]\r\nLocalPort0=1234567890\r\n");
    auto form = fixture::mainForm();
    ToolSettings settings;
    load(form.get(), settings);
    // Ten digits are no valid port, yet the edit shows them uncut and unchecked. The range test
    // seen with SearchPort does not apply to this field.
    QCOMPARE(shown(form.get(), PortControlName(control::edt_LocalPort, 0)), QString("1234567890"));
}

// Clear passwords in a file are accepted on loading and replaced by sealed ones at close. The
// reload at the end shows that the sealed text still opens to the same values.
void TestUntIni::clearPasswordsAreProtectedAtClose() {
    writeAll(iniPath(), "[System]\r\nPassword=abcde\r\n[Base]\r\npassword=fghij\r\n");
    auto form = fixture::mainForm();
    ToolSettings settings;
    load(form.get(), settings);
    QCOMPARE(settings.Password, QString("abcde"));
    QCOMPARE(shown(form.get(), control::edt_password), QString("fghij"));

    devcfg::SaveAndCloseSettings(settings, form.get(), nullptr);
    const QByteArray file = readAll(iniPath());
    QVERIFY(!file.contains("abcde"));
    QVERIFY(!file.contains("fghij"));
    // The search is case-sensitive, so this line finds the [System] key and the next one the
    // [Base] key.
    QVERIFY(file.contains("Password=sealed1:"));
    QVERIFY(file.contains("password=sealed1:"));

    auto again = fixture::mainForm();
    ToolSettings reloaded;
    load(again.get(), reloaded);
    QCOMPARE(reloaded.Password, QString("abcde"));
    QCOMPARE(shown(again.get(), control::edt_password), QString("fghij"));
}

void TestUntIni::sealedValueOfAnotherKeyGivesDefault() {
    // Sealed with a key file of its own, so the text has the right form but cannot be opened with
    // the user's key.
    const QString foreign = *platform::SecretBox(m_dir->filePath("other.key")).seal("zzzzz");
    writeAll(iniPath(), "[System]\r\nPassword=" + foreign.toLatin1() +
                            "\r\n[Base]\r\npassword=" + foreign.toLatin1() + "\r\n");
    auto form = fixture::mainForm();
    ToolSettings settings;
    const QByteArray notice = capturedStderr([&] { load(form.get(), settings); });
    QCOMPARE(settings.Password, QString("kvxqe"));
    QCOMPARE(shown(form.get(), control::edt_password), QString("kvxqe"));
    QVERIFY2(notice.contains("program.ini [System] Password: cannot be opened"), notice);
    QVERIFY2(notice.contains("program.ini [Base] password: cannot be opened"), notice);
    // One line for each value that failed, and nothing else.
    QCOMPARE(notice.count('\n'), 2);
}

// A usable key is 32 hexadecimal digits, clear or sealed. The missing row leaves an empty line
// below [System], and the last two rows break the length and the digits in turn.
void TestUntIni::imageKey_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("expected");
    const QString defaultKey = QString::fromLatin1(devcfg::DefaultImageKeyText);
    const QString other = "00112233445566778899AABBCCDDEEFF";

    QTest::newRow("missing") << QByteArray() << defaultKey;
    QTest::newRow("clear") << ("ImageKey=" + other.toLatin1()) << other;
    // The default SecretBox takes its key from the configuration folder set in initTestCase(), the
    // same one used for loading.
    QTest::newRow("sealed") << ("ImageKey=" + platform::SecretBox().seal(other)->toLatin1())
                            << other;
    QTest::newRow("too short") << QByteArray("ImageKey=0011") << defaultKey;
    QTest::newRow("not hexadecimal")
        << QByteArray("ImageKey=zz112233445566778899AABBCCDDEEFF") << defaultKey;
}

void TestUntIni::imageKey() {
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);
    writeAll(iniPath(), "[System]\r\n" + stored + "\r\n");
    auto form = fixture::mainForm();
    ToolSettings settings;
    capturedStderr([&] { load(form.get(), settings); });
    QCOMPARE(settings.ImageKey, expected);

    devcfg::SaveAndCloseSettings(settings, form.get(), nullptr);
    // Whatever the source, even the default, the key is stored sealed and must come back equal on
    // the next load.
    QVERIFY(readAll(iniPath()).contains("ImageKey=sealed1:"));
    ToolSettings reloaded;
    load(form.get(), reloaded);
    QCOMPARE(reloaded.ImageKey, expected);
}

void TestUntIni::upgradeKeysAreReadWhenTheDialogIsCreated() {
    writeAll(iniPath(), "[System]\r\nUpgradeIP=192.168.0.50\r\nUpgradeMAC=00 11 22 33 44 55\r\n"
                        "UpgradeFileName=/srv/fw/k3x.bin\r\n");
    auto form = fixture::mainForm();
    auto upgrade = fixture::upgradeForm();
    ToolSettings settings;
    load(form.get(), settings);
    // Loading the settings alone leaves the upgrade dialog blank; LoadUpgradeFields() fills it
    // later from the same settings.
    QCOMPARE(shown(upgrade.get(), control::edt_IP), QString());

    devcfg::LoadUpgradeFields(settings, upgrade.get());
    QCOMPARE(shown(upgrade.get(), control::edt_IP), QString("192.168.0.50"));
    QCOMPARE(shown(upgrade.get(), control::edt_MAC), QString("00 11 22 33 44 55"));
    QCOMPARE(shown(upgrade.get(), control::edt_BinFileName), QString("/srv/fw/k3x.bin"));

    field(upgrade.get(), control::edt_IP)->setText("192.168.0.51");
    // Typing changes just the control. The file follows at close, where UpgradeIP is replaced on
    // its own line.
    QVERIFY(!readAll(iniPath()).contains("192.168.0.51"));
    devcfg::SaveAndCloseSettings(settings, form.get(), upgrade.get());
    QVERIFY(readAll(iniPath()).contains("[System]\r\nUpgradeIP=192.168.0.51\r\n"));
}

void TestUntIni::loginFieldsComeFromTheVariables() {
    writeAll(iniPath(), "[System]\r\nUserName=root\r\nPassword=abc\r\n");
    auto form = fixture::mainForm();
    auto login = fixture::logForm();
    ToolSettings settings;
    load(form.get(), settings);
    // Changed in memory after loading, so the login form shows typed if it takes the variable and
    // abc if it goes back to the file.
    settings.Password = "typed";
    devcfg::LoadLoginFields(settings, login.get());
    QCOMPARE(shown(login.get(), control::edt_UsrName), QString("root"));
    QCOMPARE(shown(login.get(), control::edt_Paswd), QString("typed"));
}

void TestUntIni::savesWhatIsShownAndReadsItBack() {
    auto form = fixture::mainForm();
    ToolSettings settings;
    load(form.get(), settings);
    // Values chosen to be hard on the format: outer blanks that the reader would trim, an equals
    // sign and a quote inside a value, and text in a field that normally holds a number.
    field(form.get(), control::edt_ModName)->setText(" spaced name ");
    field(form.get(), control::edt_password)->setText("p=w\"");
    field(form.get(), PortControlName(control::edt_UARTLength, 2))->setText("12 ab");
    form->findChild<QComboBox*>(PortControlName(control::cbb_WorkMode, 1))->setCurrentIndex(6);
    form->findChild<QComboBox*>(control::cbb_AddrType)->setCurrentIndex(0);
    settings.SearchPort = 1950;
    settings.UserName = "guest";
    settings.IsChinese = true;
    devcfg::SaveAndCloseSettings(settings, form.get(), nullptr);

    // A second form and new settings, so nothing can pass merely because it was still in memory.
    auto again = fixture::mainForm();
    ToolSettings reloaded;
    load(again.get(), reloaded);
    QCOMPARE(shown(again.get(), control::edt_ModName), QString(" spaced name "));
    QCOMPARE(shown(again.get(), control::edt_password), QString("p=w\""));
    QCOMPARE(shown(again.get(), PortControlName(control::edt_UARTLength, 2)), QString("12 ab"));
    QCOMPARE(shown(again.get(), PortControlName(control::cbb_WorkMode, 1)), QString("TCP Auto"));
    QCOMPARE(selectedIndex(again.get(), control::cbb_AddrType), 0);
    QCOMPARE(reloaded.SearchPort, 1950);
    QCOMPARE(reloaded.UserName, QString("guest"));
    QCOMPARE(reloaded.IsChinese, true);
}

// Saving edits the existing text instead of writing it anew. The comment and the unknown key Note
// stay, the missing P0 goes to the end of its section, and missing sections are added after those
// present.
void TestUntIni::updatesAnExistingFileInPlace() {
    writeAll(iniPath(), "; kept by hand\r\n[Port0]\r\nBaudRate0=5\r\nNote=mine\r\n[System]\r\n"
                        "SearchPort=1901\r\n");
    auto form = fixture::mainForm();
    ToolSettings settings;
    load(form.get(), settings);
    devcfg::SaveAndCloseSettings(settings, form.get(), nullptr);
    const QByteArray file = readAll(iniPath());
    QVERIFY(file.startsWith("; kept by hand\r\n[Port0]\r\nBaudRate0=5\r\nNote=mine\r\nP0=0\r\n"));
    QCOMPARE(sectionLines(file),
             QStringList({"[Port0]", "[System]", "[Base]", "[Port1]", "[Port2]"}));
}

void TestUntIni::junkFileGivesDefaults() {
    QByteArray junk(200000, '\0');
    // A fixed formula, so a failure can be repeated. As 251 is prime and does not divide 7919, any
    // 251 bytes in a row hold each value from 0 to 250 once, among them zero bytes, line ends,
    // brackets and equals signs.
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919 + 13) % 251);
    writeAll(iniPath(), junk);
    auto form = fixture::mainForm();
    ToolSettings settings;
    load(form.get(), settings);
    QCOMPARE(settings.SearchPort, 1901);
    QCOMPARE(shown(form.get(), PortControlName(control::cbb_BaudRate, 2)), QString("115200"));
}

void TestUntIni::readOnlyFolderAtClose() {
    const QByteArray before = "[System]\r\nSearchPort=1901\r\n";
    writeAll(iniPath(), before);
    auto form = fixture::mainForm();
    ToolSettings settings;
    load(form.get(), settings);
    // Made read-only after the file is written and loaded. Saving replaces the file, which needs
    // write access to the folder, so it must fail from here on.
    ReadOnlyFolder readOnly(m_dir->path());
    if (!readOnly.ok())
        QSKIP("cannot make a folder read-only here");

    QString error;
    // SaveSettings() returns false and hands the reason to its caller, with the path first.
    // SaveAndCloseSettings() below turns the same failure into a line on stderr and one message to
    // the user.
    QVERIFY(!devcfg::SaveSettings(settings, form.get(), nullptr, &error));
    QVERIFY2(error.startsWith(iniPath()), qPrintable(error));
    platform::FakeDesktop desktop;
    const QByteArray notice =
        capturedStderr([&] { devcfg::SaveAndCloseSettings(settings, form.get(), nullptr); });
    QVERIFY2(notice.startsWith("devcfg: " + QFile::encodeName(iniPath())), notice);
    QCOMPARE(desktop.messages.size(), 1);
    QVERIFY2(desktop.messages[0].text.startsWith(iniPath() + " could not be saved ("),
             qPrintable(desktop.messages[0].text));
    // The file object is released even though saving failed.
    QVERIFY(!settings.IniFile);
    QCOMPARE(readAll(iniPath()), before);
}

void TestUntIni::fullDiskAtCloseKeepsTheFileAndSaysSo_data() {
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("kept");
    QTest::newRow("English") << false << "; the old file was kept.";
    QTest::newRow("Chinese") << true << "），原文件保持不变。";
}

void TestUntIni::fullDiskAtCloseKeepsTheFileAndSaysSo() {
    QFETCH(bool, chinese);
    QFETCH(QString, kept);
    FullDisk disk(m_dir->path());
    QRV_REQUIRE_MOUNTED(disk);
    // Starts at 35 bytes and grows by 40 per comment line, so the loop stops after 30 lines at
    // 1235 bytes.
    QByteArray before = "[System]\r\nSearchPort=1901\r\n[Base]\r\n";
    while (before.size() < 1215)
        before += "; a comment the user keeps in the file\r\n";
    writeAll(iniPath(), before);
    auto form = fixture::mainForm();
    ToolSettings settings;
    load(form.get(), settings);
    form->findChild<QLineEdit*>(control::edt_ModName)->setText("Line 3 north");
    // Filled after loading and editing, so the file could be set up and read while there was still
    // room.
    QVERIFY(disk.fill());
    devcfg::SetIsChinese(chinese);

    platform::FakeDesktop desktop;
    capturedStderr([&] { devcfg::SaveAndCloseSettings(settings, form.get(), nullptr); });
    // The language is global state. It is reset before the first check, because a failed check
    // returns at once and would leave later tests in Chinese.
    devcfg::SetIsChinese(false);
    QCOMPARE(readAll(iniPath()), before);
    QCOMPARE(desktop.messages.size(), 1);
    const QString text = desktop.messages[0].text;
    QVERIFY2(text.startsWith(iniPath()), qPrintable(text));
    // The message has to name the system's own reason for ENOSPC, in whatever wording the C
    // library uses.
    QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
    QVERIFY2(text.endsWith(kept), qPrintable(text));
}

void TestUntIni::fileIsReadOnceAndWrittenOnce_data() {
    QTest::addColumn<bool>("exists");
    QTest::newRow("first run") << false;
    QTest::newRow("existing file") << true;
}

void TestUntIni::fileIsReadOnceAndWrittenOnce() {
    QFETCH(bool, exists);
    if (exists)
        writeAll(iniPath(), "; kept\r\n[System]\r\nSearchPort=1902\r\n");
    // Created after the file is written, so that write is not counted.
    FileAccessCounter counter(m_dir->path(), "program.ini");
    if (!counter.ok())
        QSKIP("cannot watch the folder here");
    auto form = fixture::mainForm();
    auto upgrade = fixture::upgradeForm();
    ToolSettings settings;
    load(form.get(), settings);
    QCOMPARE(counter.take().opens, exists ? 1 : 0);
    devcfg::LoadUpgradeFields(settings, upgrade.get());
    QCOMPARE(counter.take().opens, exists ? 1 : 0);

    devcfg::SaveAndCloseSettings(settings, form.get(), upgrade.get());
    // Taken before readAll() below, which opens the file itself. A first save counts as a
    // replacement too, as the file is put in place complete and not written where it lies.
    const FileAccessCounter::Counts save = counter.take();
    QCOMPARE(save.opens, exists ? 1 : 0);
    QCOMPARE(save.replacements, 1);
    QCOMPARE(save.writesInPlace, 0);
    QCOMPARE(sectionLines(readAll(iniPath())).size(), 5);
}

void TestUntIni::secretsThatCannotBeSealedAreLeftOut() {
    writeAll(iniPath(), "[System]\r\nPassword=abcde\r\n");
    auto form = fixture::mainForm();
    ToolSettings settings;
    load(form.get(), settings);
    // Both passwords are changed after loading, so the file must end up with neither new value in
    // clear.
    field(form.get(), control::edt_password)->setText("fghij");
    settings.Password = "typed";
    // No key can be created below a plain file.
    writeAll(m_dir->filePath("plain"), "x");
    const QByteArray keys = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("plain")));
    const QByteArray notice =
        capturedStderr([&] { devcfg::SaveAndCloseSettings(settings, form.get(), nullptr); });
    // Restored before the checks, since a failed one returns early and would leave the following
    // tests without a key.
    qputenv("XDG_CONFIG_HOME", keys);

    QVERIFY2(notice.contains("program.ini [System] Password: not saved, cannot be protected"),
             notice);
    QVERIFY2(notice.contains("program.ini [Base] password: not saved"), notice);
    QVERIFY2(notice.contains("program.ini [System] ImageKey: not saved"), notice);
    const QByteArray file = readAll(iniPath());
    // A secret that cannot be sealed leaves its line as it was, here the old abcde. Secrets
    // without a line, such as ImageKey, get none, and the other settings are saved as usual.
    QVERIFY(file.startsWith("[System]\r\nPassword=abcde\r\nLanguage=0\r\n"));
    QVERIFY(!file.contains("typed"));
    QVERIFY(!file.contains("fghij"));
    QVERIFY(!file.contains("ImageKey"));
    QVERIFY(file.contains("[Port2]\r\nBaudRate2=11\r\n"));
}

void TestUntIni::closeWithNothingChangedLeavesTheFile() {
    // Stands for one run of the program: new forms and settings, load, the given edit, close. The
    // folder stays the same between calls, so each run finds the file of the one before.
    const auto loadAndClose = [&](const std::function<void(QWidget*, ToolSettings&)>& edit) {
        auto form = fixture::mainForm();
        auto upgrade = fixture::upgradeForm();
        ToolSettings settings;
        load(form.get(), settings);
        devcfg::LoadUpgradeFields(settings, upgrade.get());
        edit(form.get(), settings);
        devcfg::SaveAndCloseSettings(settings, form.get(), upgrade.get());
    };
    const auto unchanged = [](QWidget*, ToolSettings&) {};
    loadAndClose(unchanged);
    const QByteArray first = readAll(iniPath());
    // Created after the first close, whose write is expected, so that counting starts with the
    // second.
    FileAccessCounter counter(m_dir->path(), "program.ini");
    if (!counter.ok())
        QSKIP("cannot watch the folder here");

    loadAndClose(unchanged);
    QCOMPARE(counter.take().replacements, 0);
    // The sealed texts are the same bytes too, so an unchanged secret keeps its stored form.
    QCOMPARE(readAll(iniPath()), first);

    loadAndClose([](QWidget* form, ToolSettings& settings) {
        settings.Password = QStringLiteral("abcde");
        field(form, control::edt_password)->setText(QStringLiteral("fghij"));
    });
    // Two changed passwords still make a single replacement.
    QCOMPARE(counter.take().replacements, 1);
    auto again = fixture::mainForm();
    ToolSettings reloaded;
    load(again.get(), reloaded);
    QCOMPARE(reloaded.Password, QString("abcde"));
    QCOMPARE(shown(again.get(), control::edt_password), QString("fghij"));
}

// Supplies main() with the application object that the forms need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUntIni)
#include "tst_untIni.moc"
