// The upgrade dialog driven by its controls' objectNames, on the virtual LAN with the
// simulated boot loader.
#include "ControlNames.h"
#include "UpgradeLanFixture.h"
#include "frmUpgrade.h"

#include <FakeDesktop.h>
#include <untLang.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cerrno>

using namespace devcfg;
using namespace upgradetest;

namespace {

// Upper limit in ms for the waits below; they end as soon as their condition holds.
constexpr int Patience = 5000;

// A main window's list as the dialog reads it.
struct FakeList {
    QString selectedIP;
    QString selectedMAC;
    std::optional<QByteArray> selectedRecord;
    QList<QByteArray> records;

    // The four functions read the members when they are called. A test can therefore change the
    // list after the dialog is built, but the FakeList must stay in place and outlive the dialog.
    UpgradeSelection selection() {
        return {[this] { return selectedIP; }, [this] { return selectedMAC; },
                [this] { return selectedRecord; }, [this] { return records; }};
    }
};

struct Dialog {
    // Shows the form at once, so what the dialog does on opening has already happened when a test
    // gets it. A port that is to be blocked by then has to be held before this.
    Dialog(UpgradeLan& lan, FakeList& list) : form(lan.pc, list.selection()) { form.show(); }
    // Finds a control by type and objectName together. A missing name or a control of another type
    // ends the program with the name in the message, where a null pointer would crash without
    // saying why.
    template <typename T> T* control(const char* name) {
        T* found = form.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    // The status texts begin with a blank, and the expected strings in the tests carry it too.
    QString info() { return control<QLabel>(control::lbl_Info)->text(); }
    // Sets all three fields, so an empty argument clears what an earlier call left there.
    void fill(const QString& ip, const QString& mac, const QString& file) {
        control<QLineEdit>(control::edt_IP)->setText(ip);
        control<QLineEdit>(control::edt_MAC)->setText(mac);
        control<QLineEdit>(control::edt_BinFileName)->setText(file);
    }
    // A real click on the button: it has no effect while the button is disabled. The handler has
    // finished when this returns, so the first status can be checked right after it.
    void program() {
        QTest::mouseClick(control<QPushButton>(control::btn_Program), Qt::LeftButton);
    }
    // Both buttons are disabled while an upgrade runs, so tests also wait on this to learn that it
    // has ended, whatever the outcome.
    bool buttonsEnabled() {
        return control<QPushButton>(control::btn_Program)->isEnabled() &&
               control<QPushButton>(control::btn_Exit)->isEnabled();
    }

    Tfrm_Upgrade form;
};

} // namespace

class TestFrmUpgrade : public QObject {
    Q_OBJECT
private slots:
    // The language is a setting shared by the whole program, and most expected texts are English.
    // A test that switches to Chinese has to switch back before it can fail, or the tests after it
    // would read the wrong language.
    void initTestCase() { SetIsChinese(false); }
    void controlsCarryTheirNames();
    void browseFillsFileName();
    void takeSelectionCopiesChosenModule();
    void emptyTargetIsRefused();
    void imageThatCannotBeSentIsNamed_data();
    void imageThatCannotBeSentIsNamed();
    void otherSegmentShowsMessageBox();
    void upgradeRunsToSuccess();
    void reopenedDialogStartsAfresh_data();
    void reopenedDialogStartsAfresh();
    void cannotCloseWhileRunning();
    void progressTextAndBar();
    void cipherFollowsTargetModuleRecord();
    void portInUseShowsFailure();
    void blockedLowPortIsNamedWithItsRemedy();
    void blockedLowPortFollowsLanguage_data();
    void blockedLowPortFollowsLanguage();
    void exitClosesSockets();
};

void TestFrmUpgrade::controlsCarryTheirNames() {
    UpgradeLan lan;
    FakeList list;
    Dialog dialog(lan, list);
    QCOMPARE(dialog.form.objectName(), QString::fromLatin1(control::frm_Upgrade));
    for (const char* name :
         {control::grp1, control::lbl_IP, control::edt_IP, control::lbl_MAC, control::edt_MAC,
          control::grp2, control::edt_BinFileName, control::btn_Browse, control::btn_Program,
          control::btn_Exit, control::lbl_Info, control::pb1, control::bvl1})
        QVERIFY2(dialog.form.findChild<QWidget*>(QString::fromLatin1(name)), name);
    // The timer and the exchange are no widgets, so the loop above cannot find them and they are
    // looked up by their own types.
    QVERIFY(dialog.form.findChild<QTimer*>(QString::fromLatin1(control::tmr_TmrOut)));
    QVERIFY(dialog.form.findChild<UpgradeExchange*>(QStringLiteral("idpsrvr1")));
    // 15 characters hold the longest dotted address, 255.255.255.255. A MAC of six two-digit
    // numbers with five separators needs 17.
    QCOMPARE(dialog.control<QLineEdit>(control::edt_IP)->maxLength(), 15);
    QCOMPARE(dialog.control<QLineEdit>(control::edt_MAC)->maxLength(), 17);
    // The buddy is the field that gets the focus when the label's shortcut is pressed.
    QCOMPARE(dialog.control<QLabel>(control::lbl_IP)->buddy(),
             dialog.control<QLineEdit>(control::edt_IP));
    QCOMPARE(dialog.control<QLabel>(control::lbl_MAC)->buddy(),
             dialog.control<QLineEdit>(control::edt_MAC));
    QCOMPARE(dialog.control<QPushButton>(control::btn_Program)->text(), QStringLiteral("Program"));
    QCOMPARE(dialog.form.windowTitle(), QStringLiteral("Firmware Upgrade"));
}

void TestFrmUpgrade::browseFillsFileName() {
    UpgradeLan lan;
    FakeList list;
    Dialog dialog(lan, list);
    platform::FakeDesktop desktop;
    const QString path = lan.writeImage("x");
    // The fake desktop answers file dialogs from this queue in order: the first click gets a path,
    // the second nullopt, which stands for a cancelled dialog.
    desktop.fileAnswers.enqueue(path);
    desktop.fileAnswers.enqueue(std::nullopt);
    auto* browse = dialog.control<QPushButton>(control::btn_Browse);

    const int width = dialog.form.width();
    QTest::mouseClick(browse, Qt::LeftButton);
    QCOMPARE(dialog.control<QLineEdit>(control::edt_BinFileName)->text(), path);
    // One entry so far, as the dialog has been opened once. The filter is compared as the user
    // sees it.
    QCOMPARE(desktop.fileFilters, QStringList{"Firmware images (*.bin)"});
    QTest::mouseClick(browse, Qt::LeftButton); // cancelled: the name stays
    QCOMPARE(dialog.control<QLineEdit>(control::edt_BinFileName)->text(), path);
    // A long path scrolls in its field; the dialog keeps its width.
    desktop.fileAnswers.enqueue(lan.directory.filePath(QString(300, 'p') + ".bin"));
    QTest::mouseClick(browse, Qt::LeftButton);
    // Lets pending layout work run first; otherwise the width could be read before the long text
    // has had its effect.
    QCoreApplication::processEvents();
    QCOMPARE(dialog.form.width(), width);
}

void TestFrmUpgrade::takeSelectionCopiesChosenModule() {
    UpgradeLan lan;
    FakeList list;
    Dialog dialog(lan, list);
    // Values that differ from the module's, so that it shows whether TakeSelection() left the
    // fields alone or overwrote them.
    dialog.fill(QStringLiteral("10.0.0.1"), QStringLiteral("11 22 33 44 55 66"), {});

    dialog.form.TakeSelection(); // nothing chosen: the fields stay
    QCOMPARE(dialog.control<QLineEdit>(control::edt_IP)->text(), QStringLiteral("10.0.0.1"));

    // Set after the dialog was built: TakeSelection() has to ask the list anew and may not rely on
    // values read at the start.
    list.selectedIP = ModuleIP;
    list.selectedMAC = ModuleMacText;
    dialog.form.TakeSelection();
    QCOMPARE(dialog.control<QLineEdit>(control::edt_IP)->text(), ModuleIP);
    QCOMPARE(dialog.control<QLineEdit>(control::edt_MAC)->text(), ModuleMacText);
}

void TestFrmUpgrade::emptyTargetIsRefused() {
    UpgradeLan lan;
    FakeList list;
    Dialog dialog(lan, list);
    dialog.fill(QString(), ModuleMacText, lan.writeImage("x"));
    dialog.program();
    QCOMPARE(dialog.info(), QStringLiteral(" Please Select Client first."));
    // With the address now given, the check gets as far as the file name. The new text must also
    // replace the one about the client.
    dialog.fill(ModuleIP, ModuleMacText, QString());
    dialog.program();
    QCOMPARE(dialog.info(), QStringLiteral(" Please Select .bin file first."));
    QVERIFY(dialog.buttonsEnabled());
}

// The status line names the image that cannot be sent, in the window's language.
void TestFrmUpgrade::imageThatCannotBeSentIsNamed_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("a device")
        << "/dev/zero"
        << " /dev/zero is not a regular file (a pipe or a device?) and "
           "cannot be the .bin file."
        << QString::fromUtf8(" /dev/zero 不是普通文件（可能是管道或设备），不能作为升级文件。");
    // The expected texts stop after the colon, because the system's own reason follows and is not
    // compared.
    QTest::newRow("missing") << "/nonexistent/fw.bin"
                             << " The .bin file cannot be read: /nonexistent/fw.bin: "
                             << QString::fromUtf8(" 无法读取升级文件 /nonexistent/fw.bin: ");
}

void TestFrmUpgrade::imageThatCannotBeSentIsNamed() {
    QFETCH(QString, path);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    UpgradeLan lan;
    FakeList list;
    Dialog dialog(lan, list);
    dialog.fill(ModuleIP, ModuleMacText, path);

    dialog.program();

    QVERIFY2(dialog.info().startsWith(english), qPrintable(dialog.info()));
    SetIsChinese(true);
    // Switching the language does not change a text already on show; this call says it again. The
    // dialog must therefore remember the message and its path, not just the finished sentence.
    dialog.form.RetranslateInfo();
    // Comes before the check, since a failing QVERIFY2 leaves the function at once and would leave
    // Chinese set for the tests that follow.
    SetIsChinese(false);
    QVERIFY2(dialog.info().startsWith(chinese), qPrintable(dialog.info()));
    QVERIFY(dialog.buttonsEnabled());
}

void TestFrmUpgrade::otherSegmentShowsMessageBox() {
    UpgradeLan lan;
    FakeList list;
    Dialog dialog(lan, list);
    // Records message boxes and does not open them; a real one would wait for a click that never
    // comes.
    platform::FakeDesktop desktop;
    dialog.fill(QStringLiteral("192.168.1.7"), ModuleMacText, lan.writeImage("x"));

    dialog.program();

    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].text,
             QStringLiteral("Please set the module and the computer on the same network "
                            "segment, otherwise unable to upgrade."));
    // The message box is the only notice: the status line stays empty.
    QCOMPARE(dialog.info(), QString());
}

void TestFrmUpgrade::upgradeRunsToSuccess() {
    UpgradeLan lan;
    lan.bootLoader.setDeciphers(false); // nothing chosen in the list: the image goes plain
    QVERIFY(lan.bootLoader.listen());
    FakeList list;
    Dialog dialog(lan, list);
    const QByteArray image = sampleImage(3000);
    dialog.fill(ModuleIP, ModuleMacText, lan.writeImage(image));

    dialog.program();

    // Read before the event loop runs, so this is the state right after the click. The module's
    // answers can come only while the next check waits.
    QCOMPARE(dialog.info(), QStringLiteral(" Searching device..."));
    QVERIFY(!dialog.buttonsEnabled());
    // The success text shows that the dialog has received the end of the transfer; the image, bar
    // and buttons are looked at only after it.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.info(),
                              QStringLiteral(" Upgrade successful.please restore factory default."),
                              Patience);
    QCOMPARE(lan.bootLoader.receivedImage(), image);
    QCOMPARE(dialog.control<QProgressBar>(control::pb1)->value(), 100);
    QVERIFY(dialog.buttonsEnabled());
}

// Shown again, for another module, the dialog does not show the last module's outcome.
void TestFrmUpgrade::reopenedDialogStartsAfresh_data() {
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("after a success") << true;
    QTest::newRow("after a failure") << false;
}

void TestFrmUpgrade::reopenedDialogStartsAfresh() {
    QFETCH(bool, succeeds);
    UpgradeLan lan;
    QVERIFY(lan.bootLoader.listen());
    // The socket exists in both rows but is bound only in the failing one, where it holds a port
    // the exchange needs.
    auto holder = lan.pc.createSocket();
    if (!succeeds)
        QVERIFY(holder->bind(BootServerPort));
    FakeList list;
    Dialog dialog(lan, list);
    dialog.fill(ModuleIP, ModuleMacText, lan.writeImage("x"));
    dialog.program();
    // In the failing row this holds at once, as the refused bind is reported within the click. In
    // the other row it waits for the transfer to end.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.buttonsEnabled(), Patience);
    // There must be an outcome on show, or the checks after reopening would pass without anything
    // having been cleared.
    QVERIFY(!dialog.info().isEmpty());
    QTest::mouseClick(dialog.control<QPushButton>(control::btn_Exit), Qt::LeftButton);
    holder->close(); // else the reopened dialog rightly reports the port held

    // The same form object is shown again, not a new one, so an earlier text, tool tip or bar
    // position would still be there unless it is reset.
    dialog.form.show();

    QCOMPARE(dialog.info(), QString());
    QCOMPARE(dialog.control<QLabel>(control::lbl_Info)->toolTip(), QString());
    QCOMPARE(dialog.control<QProgressBar>(control::pb1)->value(), 0);
}

void TestFrmUpgrade::cannotCloseWhileRunning() {
    UpgradeLan lan; // no boot loader: the dialog waits for it
    FakeList list;
    Dialog dialog(lan, list);
    // 100 ms of discovery leave time for both attempts to close, and still let the time-out come
    // soon.
    dialog.form.setTimings({100, 20});
    dialog.fill(ModuleIP, ModuleMacText, lan.writeImage("x"));
    dialog.program();

    QVERIFY(!dialog.form.close());
    // In a Qt dialog Escape leads to reject(), a different way out from close(), so refusing only
    // the close event would still let this key hide the window.
    QTest::keyClick(&dialog.form, Qt::Key_Escape);
    QVERIFY(dialog.form.isVisible());

    QTRY_COMPARE_WITH_TIMEOUT(dialog.info(), QStringLiteral(" Upgrade time out!"), Patience);
    QVERIFY(dialog.buttonsEnabled());
    // The refusal lasts only as long as the upgrade: after the time-out the same call has to
    // succeed.
    QVERIFY(dialog.form.close());
}

void TestFrmUpgrade::progressTextAndBar() {
    UpgradeLan lan;
    FakeList list;
    Dialog dialog(lan, list);
    auto data = lan.module.createSocket();
    // This socket takes the data blocks but never acknowledges them, so the transfer stays at
    // block 1 and the status can be read at leisure.
    QVERIFY(data->bind(ModuleDataPort));
    dialog.fill(ModuleIP, ModuleMacText, lan.writeImage(sampleImage(1024)));
    dialog.program();

    auto tftp = lan.module.createSocket();
    // Sent after the click, because the exchange opens the TFTP port only when it starts.
    tftp->send(sim::BootLoaderSimulator::buildReadRequest(), platform::Ipv4Address(PcIP), TftpPort);

    // 1024 bytes have two full blocks of 512, and the first is out: 1/2 is 50%. The report comes
    // with the sending and does not wait for an acknowledgement.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.info(), QStringLiteral(" Upgrade progress...50%"), Patience);
    QCOMPARE(dialog.control<QProgressBar>(control::pb1)->value(), 50);
    // A language switch says the progress again, percentage and all.
    SetIsChinese(true);
    dialog.form.RetranslateInfo();
    SetIsChinese(false);
    QCOMPARE(dialog.info(), QStringLiteral(" 升级进度...50%"));
}

void TestFrmUpgrade::cipherFollowsTargetModuleRecord() {
    UpgradeLan lan;
    lan.bootLoader.setDeciphers(false);
    QVERIFY(lan.bootLoader.listen());
    QByteArray otherModule = moduleSearchReply(false); // enciphers, chosen last
    // Gives the record the last MAC number of the other module, 60 as in the text below, so that
    // the two records can be told apart.
    otherModule[14] = 0x60;
    // The list has the enciphering module selected, but the fields below name the other one. The
    // dialog must look up the record of the module it sends to, not take the selected one.
    FakeList list{QStringLiteral("192.168.0.8"),
                  QStringLiteral("00 1B 2C 3D 4E 60"),
                  otherModule,
                  {otherModule, moduleSearchReply(true)}};
    Dialog dialog(lan, list);
    const QByteArray image = sampleImage(1500);
    dialog.fill(ModuleIP, ModuleMacText, lan.writeImage(image));

    dialog.program();

    // Waits for the simulator, not the status text. The simulator does not decipher here, so an
    // image sent by the selected module's record would arrive changed and fail the comparison
    // below.
    QTRY_VERIFY_WITH_TIMEOUT(lan.bootLoader.isComplete(), Patience);
    QCOMPARE(lan.bootLoader.receivedImage(), image);
}

void TestFrmUpgrade::portInUseShowsFailure() {
    UpgradeLan lan;
    auto holder = lan.pc.createSocket();
    QVERIFY(holder->bind(BootServerPort));
    FakeList list;
    Dialog dialog(lan, list);
    dialog.fill(ModuleIP, ModuleMacText, lan.writeImage("x"));

    dialog.program();

    QVERIFY2(dialog.info().contains(QLatin1String("UDP port 67")), qPrintable(dialog.info()));
    // The tool tip carries the detail of the failure as well, with the port number.
    QVERIFY2(dialog.control<QLabel>(control::lbl_Info)->toolTip().contains(QLatin1String("67")),
             qPrintable(dialog.control<QLabel>(control::lbl_Info)->toolTip()));
    QVERIFY(dialog.buttonsEnabled());
}

// Without the low-port capability (played by a port held elsewhere, and by a refused
// bind) the dialog says which port, why and what to do, as it opens and when it fails.
void TestFrmUpgrade::blockedLowPortIsNamedWithItsRemedy() {
    UpgradeLan lan;
    auto holder = lan.pc.createSocket();
    // Bound before the dialog is built, because the dialog looks for blocked ports when it opens
    // and names this one before Program is pressed.
    QVERIFY(holder->bind(TftpPort));
    FakeList list;
    Dialog dialog(lan, list);
    const int width = dialog.form.width();
    QVERIFY2(dialog.info().contains(QLatin1String("UDP port 69")), qPrintable(dialog.info()));
    QVERIFY(dialog.info().contains(QLatin1String("stop that program")));
    QCOMPARE(dialog.form.width(), width);

    dialog.fill(ModuleIP, ModuleMacText, lan.writeImage("x"));
    dialog.program();
    QVERIFY2(dialog.info().contains(QLatin1String("UDP port 69")), qPrintable(dialog.info()));

    auto* exchange = dialog.form.findChild<UpgradeExchange*>(QStringLiteral("idpsrvr1"));
    // A held port on the LAN stands for "in use". The missing permission is played by emitting the
    // exchange's signal directly with EACCES, so no real bind has to be refused.
    emit exchange->portBlocked({BootServerPort, EACCES});
    // The command names the running program by its absolute path, so it can be pasted into a
    // terminal as it stands.
    const QString command = "sudo setcap cap_net_bind_service=+ep " +
                            QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    QVERIFY2(dialog.info().contains(command), qPrintable(dialog.info()));
    QVERIFY(dialog.info().contains(QLatin1String("UDP port 67")));
    QVERIFY(dialog.info().contains(QLatin1String("Debian package")));
}

// The reason is kept as data and said anew in the language switched to, while the
// dialog shows it.
void TestFrmUpgrade::blockedLowPortFollowsLanguage_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    QTest::newRow("held by another program")
        << EADDRINUSE << " UDP port 67 cannot be bound (it is in use). Another program"
        << " 无法绑定UDP端口67（端口已被占用）。 另一个程序";
    QTest::newRow("no capability") << EACCES << " UDP port 67 cannot be bound (no permission)."
                                   << " 无法绑定UDP端口67（没有权限）。 请授予本程序低端口权限";
    // A cause with no wording of its own is shown by its number. 105 is the value of ENOBUFS on
    // Linux.
    QTest::newRow("other cause") << ENOBUFS << " UDP port 67 cannot be bound (system error 105)."
                                 << " 无法绑定UDP端口67（系统错误 105）。";
}

void TestFrmUpgrade::blockedLowPortFollowsLanguage() {
    QFETCH(int, error);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    UpgradeLan lan;
    FakeList list;
    Dialog dialog(lan, list);
    auto* exchange = dialog.form.findChild<UpgradeExchange*>(QStringLiteral("idpsrvr1"));
    // The dialog gets only a port and an error number, and from these it has to build the sentence
    // in either language.
    emit exchange->portBlocked({BootServerPort, error});
    QVERIFY2(dialog.info().startsWith(english), qPrintable(dialog.info()));

    SetIsChinese(true);
    dialog.form.RetranslateInfo();
    // The text is copied before the language is set back, so that the check can fail without
    // leaving Chinese set.
    const QString switched = dialog.info();
    SetIsChinese(false);
    QVERIFY2(switched.startsWith(chinese), qPrintable(switched));
    // Going back to English has to restore the first text, which works only if the reason is kept
    // and not the translated sentence.
    dialog.form.RetranslateInfo();
    QVERIFY2(dialog.info().startsWith(english), qPrintable(dialog.info()));
}

void TestFrmUpgrade::exitClosesSockets() {
    UpgradeLan lan;
    QVERIFY(lan.bootLoader.listen());
    FakeList list;
    Dialog dialog(lan, list);
    dialog.fill(ModuleIP, ModuleMacText, lan.writeImage("x"));
    dialog.program();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.buttonsEnabled(), Patience); // succeeded, sockets open
    auto probe = lan.pc.createSocket();
    // The same probe is used twice: refused here while the dialog still holds the port, accepted
    // below after Exit. The first result shows that the second is due to Exit.
    QVERIFY(!probe->bind(TftpPort));

    QTest::mouseClick(dialog.control<QPushButton>(control::btn_Exit), Qt::LeftButton);

    QVERIFY(!dialog.form.isVisible());
    QVERIFY(probe->bind(TftpPort));
}

// Starts a QApplication, which widgets need, in contrast to the test of the exchange alone.
QTEST_MAIN(TestFrmUpgrade)
#include "tst_frmUpgrade.moc"
