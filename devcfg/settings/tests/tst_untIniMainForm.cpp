// program.ini against the real main window: every control untIni reaches is there, the
// file's values reach the panels with the enabling rules applied, and closing writes it.
#include "ControlNames.h"
#include "TestFiles.h"
#include "frmMain.h"

#include "CapturedStderr.h"
#include "VirtualLan.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace control = devcfg::control;
using devcfg::PortControlName;

using testfiles::readAll;
using testfiles::writeAll;

// Takes program.ini through one load and one save with a real Tfrm_Main on a VirtualLan host. Qt
// Test runs initTestCase before the other slot, so XDG_CONFIG_HOME already points into m_dir when
// the window is built.
class TestUntIniMainForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsIntoTheRealFormAndSavesAtClose();

private:
    QTemporaryDir m_dir;
};

void TestUntIniMainForm::initTestCase() {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
}

void TestUntIniMainForm::loadsIntoTheRealFormAndSavesAtClose() {
    const QString ini = m_dir.filePath("program.ini");
    // 0x76E is 7*256 + 6*16 + 14 = 1902, the password stands in the clear, abc is no number, and
    // [base] differs in case from the section name untIni.cpp asks for.
    writeAll(ini, "[System]\r\nLanguage=0\r\nSearchPort=0x76E\r\nPassword=abcde\r\n"
                  "[base]\r\nAddrType=0\r\nModName=bench\r\n[Port1]\r\nBaudRate1=abc\r\n"
                  "WorkMode1=0\r\n");
    platform::VirtualLan lan;
    platform::UdpNetwork& pc = lan.addHost(platform::Ipv4Address(QStringLiteral("192.168.0.10")));
    std::unique_ptr<devcfg::Tfrm_Main> window;
    // The window is built inside the capture because findControl warns while the fields are
    // loaded; it is declared outside so that it outlives the lambda.
    const QByteArray messages =
        capturedStderr([&] { window = std::make_unique<devcfg::Tfrm_Main>(pc, m_dir.path()); });
    QVERIFY2(!messages.contains("has no control"), messages.constData());

    const devcfg::ToolSettings& settings = window->Settings();
    QCOMPARE(settings.SearchPort, 1902);
    QCOMPARE(settings.Password, QString("abcde"));
    QCOMPARE(settings.IsChinese, false);
    QCOMPARE(window->findChild<QLineEdit*>(control::edt_ModName)->text(), QString("bench"));
    // abc cannot be read as an index, so the default index 11 selects 115200, and closing writes
    // 11 in its place.
    QCOMPARE(
        window->findChild<QComboBox*>(PortControlName(control::cbb_BaudRate, 1))->currentText(),
        QString("115200"));
    QCOMPARE(window->findChild<QComboBox*>(control::cbb_AddrType)->currentIndex(), 0);
    // Address type 0 disables the field, but its default text is still loaded into it.
    QVERIFY(!window->findChild<QLineEdit*>(control::edt_StaticIP)->isEnabled());
    QCOMPARE(window->findChild<QLineEdit*>(control::edt_StaticIP)->text(), QString("192.168.0.7"));
    QCOMPARE(window->findChild<QLineEdit*>(PortControlName(control::edt_UARTLength, 2))->text(),
             QString("200"));

    window->close();
    const QByteArray file = readAll(ini);
    QVERIFY(file.contains("[System]\r\nLanguage=0\r\nSearchPort=1902\r\nPassword=sealed1:"));
    QVERIFY(file.contains("[base]\r\nAddrType=0\r\nModName=bench\r\nLocationURLPort=6432\r\n"));
    // Keys the file already had keep their places and new ones follow them, so P1 comes after
    // WorkMode1 although portKeys lists it earlier.
    QVERIFY(file.contains("[Port1]\r\nBaudRate1=11\r\nWorkMode1=0\r\nP1=0\r\n"));
    QVERIFY(file.contains("[Port2]\r\nBaudRate2=11\r\n"));
    QVERIFY(!file.contains("abcde"));
}

QTEST_MAIN(TestUntIniMainForm)
#include "tst_untIniMainForm.moc"
