// The language command on the program's real forms: every caption the language list
// sets switches and comes back, selections stay, the status panels follow.
#include "CaptionSnapshot.h"
#include "ControlNames.h"
#include "TestFiles.h"
#include "VirtualLan.h"
#include "frmAbout.h"
#include "frmLog.h"
#include "frmMain.h"
#include "frmUpgrade.h"
#include "untLang.h"

#include <QTemporaryDir>
#include <QTest>

using namespace devcfg;
using namespace langtest;

namespace {

// A program folder whose settings start the window in English: without them a new
// user's language would follow the caller's locale.
QString EnglishProgramDir(const QTemporaryDir& dir) {
    // Has to run before the main window is built, which is why callers pass the result straight to
    // ProgramForms. The caller's dir must outlive the forms.
    testfiles::writeAll(dir.filePath(QStringLiteral("program.ini")), "[System]\r\nLanguage=0\r\n");
    return dir.path();
}

// The four forms, created in the program's order on a virtual LAN.
// With occupiedPort, another socket holds that port before the main window binds.
struct ProgramForms {
    // Members are built in the order of their declaration, whatever the order of this list. The
    // port holder binds before main does, and log needs main to exist because it takes its
    // settings.
    explicit ProgramForms(const QString& programDir, quint16 occupiedPort = 0)
        : pc(lan.addHost(platform::Ipv4Address(QStringLiteral("192.168.1.10")))),
          portHolder(Occupy(pc, occupiedPort)), main(pc, programDir), about(programDir),
          log(main.Settings()), upgrade(pc, UpgradeSelection{}) {
        // Gives the main window the other three forms, so that one language command can reach all
        // of them.
        main.SetDialogs(&about, &log, &upgrade);
    }

    static std::unique_ptr<platform::UdpSocket> Occupy(platform::UdpNetwork& network,
                                                       quint16 port) {
        auto socket = network.createSocket();
        // Port 0 means that nothing is occupied: the socket is still created but stays unbound.
        // The result of bind is left for the test to check through isBound.
        if (port != 0)
            socket->bind(port);
        return socket;
    }

    // One map from control name to caption for each form, in a fixed order, so two snapshots can
    // be compared as a whole.
    QList<QMap<QString, QString>> Snapshot() {
        return {Captions(&main), Captions(&about), Captions(&log), Captions(&upgrade)};
    }

    // Goes through the menu action as a click would, so the connection from the menu to the
    // language switch is tested too.
    void LanguageCommand() {
        main.findChild<QAction*>(QString::fromLatin1(control::mniEnglish1))->trigger();
    }

    void Select(const QString& combo, int index) {
        main.findChild<QComboBox*>(combo)->setCurrentIndex(index);
    }

    // Order matters: pc refers to a host that lan owns, so lan comes first and is destroyed last.
    platform::VirtualLan lan;
    platform::UdpNetwork& pc;
    std::unique_ptr<platform::UdpSocket> portHolder;
    Tfrm_Main main;
    Tfrm_About about;
    Tfrm_Log log;
    Tfrm_Upgrade upgrade;
};

} // namespace

class TestRealFormsLanguage : public QObject {
    Q_OBJECT

private slots:
    // The language list is shared by the whole program. Freeing it before and after each test
    // keeps texts loaded from one temporary folder out of the next test.
    void init() { FreeLanguage(); }
    void cleanup() { FreeLanguage(); }
    void mainWindowNamesEveryCaptionedControl();
    void languageCommandTwiceRestoresEveryForm();
    void portPanelRebuiltAfterPortInUse();
};

void TestRealFormsLanguage::mainWindowNamesEveryCaptionedControl() {
    QTemporaryDir dir;
    ProgramForms forms(EnglishProgramDir(dir));
    for (const QString& name : MainCaptionedControls())
        QVERIFY2(forms.main.findChild<QObject*>(name), qPrintable(name));
}

void TestRealFormsLanguage::languageCommandTwiceRestoresEveryForm() {
    QTemporaryDir dir;
    ProgramForms forms(EnglishProgramDir(dir));
    forms.Select(control::cbb_AddrType, 1);
    // The three ports get different selections, so a switch that refills the lists and resets or
    // mixes up their indexes shows in the snapshot.
    forms.Select(PortControlName(control::cbb_TCPStyle, 0), 2);
    forms.Select(PortControlName(control::cbb_TCPStyle, 1), 1);
    forms.Select(PortControlName(control::cbb_TCPStyle, 2), 0);
    // Set by hand, since no command or search runs here. The first text is an entry of the list;
    // the second carries a count and so matches none.
    StatusLabel(&forms.main, StatusPanel::CommandOutcome)->setText(" ACK.");
    StatusLabel(&forms.main, StatusPanel::DeviceCount)->setText(" On-line Device NUM:2");
    const auto english = forms.Snapshot();
    QCOMPARE(Caption(&forms.main, control::btn_Search), QString("Search Device"));

    forms.LanguageCommand();
    QVERIFY(IsChinese());
    QCOMPARE(Caption(&forms.main, control::btn_Search), QString("搜索设备"));
    QCOMPARE(Caption(&forms.main, control::mniEnglish1), QString("English(&L)"));
    QCOMPARE(Caption(&forms.main, PortControlName(control::lbl_BaudRate, 2)),
             QString("串口波特率："));
    // Shows the items and, after the @, the selected index: the items are translated while index
    // 1, chosen above, stays.
    QCOMPARE(Caption(&forms.main, control::cbb_AddrType), QString("DHCP/动态IP/静态IP @1"));
    QCOMPARE(Caption(&forms.main, StatusPanelName(StatusPanel::CommandOutcome)),
             QString(" 正确执行。"));
    // Stays English: with its count the text is not found as a whole, and a lookup without a match
    // returns it unchanged.
    QCOMPARE(Caption(&forms.main, StatusPanelName(StatusPanel::DeviceCount)),
             QString(" On-line Device NUM:2"));
    // This panel also contains a number but does switch, because its text is put together again
    // from the translated label and the port.
    QCOMPARE(Caption(&forms.main, StatusPanelName(StatusPanel::SearchPort)),
             QString(" 搜索端口：1901"));
    QCOMPARE(forms.log.windowTitle(), QString("用户名密码设置"));
    QCOMPARE(Caption(&forms.about, control::btn_About_Yes), QString("确 认"));
    QCOMPARE(Caption(&forms.upgrade, control::btn_Program), QString("升 级"));
    // Makes the last comparison meaningful: if the snapshots missed the captions that change, they
    // would be equal here already.
    QVERIFY(forms.Snapshot() != english);

    forms.LanguageCommand();
    QVERIFY(!IsChinese());
    QCOMPARE(forms.Snapshot(), english);
}

void TestRealFormsLanguage::portPanelRebuiltAfterPortInUse() {
    QTemporaryDir dir;
    ProgramForms forms(EnglishProgramDir(dir), 1901);
    // Confirms that the port was really taken; otherwise the panel text below would have another
    // cause.
    QVERIFY(forms.portHolder->isBound());
    QVERIFY(
        Caption(&forms.main, StatusPanelName(StatusPanel::SearchPort)).endsWith(" Port In Use!"));
    // The switch builds the panel from label and port alone, so the suffix is gone although
    // portHolder keeps the port until the test ends.
    forms.LanguageCommand();
    QCOMPARE(Caption(&forms.main, StatusPanelName(StatusPanel::SearchPort)),
             QString(" 搜索端口：1901"));
}

// Widgets need an application object, which this macro creates; the other two tests do without
// one.
QTEST_MAIN(TestRealFormsLanguage)
#include "tst_RealFormsLanguage.moc"
