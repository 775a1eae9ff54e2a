// The main window's configuration files and interface choice: export of the module read
// last, import into the panels without sending, refusal of a bad file in the window, and
// the interface kept in program.ini.
#include "CliLanguageChoices.h"
#include "ControlNames.h"
#include "GuardedApplication.h"
#include "MainWindowBench.h"

#include <QMenu>

using namespace devcfg;

namespace {

// Nothing here selects English: the text is whatever GetLangText gives at the moment of the call,
// so call it once the window under test is up.
QString en(const char* key) {
    return GetLangText(QString::fromLatin1(key));
}

// A file that cannot be opened gives an empty string. A contains() check then fails, but a negated
// one would pass, so a test needs at least one positive check on the same text. The file is opened
// without QIODevice::Text, so line ends come through unchanged.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// QVERIFY needs a function returning void, and on failure it returns from this helper only, with
// the failure recorded for the running test. The file is flushed and closed when the local QFile
// goes out of scope, so the text is on disk before the caller goes on.
void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class TestConfigFiles : public QObject {
    Q_OBJECT
private slots:
    void exportWritesTheModuleReadLast() {
        MainWindowBench bench;
        bench.readModule(QStringLiteral("192.168.0.8")); // the two-port module
        const QString path = bench.programDir.filePath(QStringLiteral("k2x.ini"));
        // The answer is queued before the menu item is triggered, because the window takes the
        // file name from this queue instead of from a user.
        bench.desktop.fileAnswers.enqueue(path);
        bench.trigger(QString::fromLatin1(control::mniExport));
        const QString text = fileText(path);
        QVERIFY(text.contains(QStringLiteral("\nstatic_ip=192.168.0.8\n")));
        QVERIFY(text.contains(QStringLiteral("\nname=QRV-NETSER-K2X\n")));
        QVERIFY(text.contains(QStringLiteral("[port1]")));
        // Port sections count from 0, so a two-port module ends at [port1]. A [port2] section here
        // would mean that values left in the hidden page were exported.
        QVERIFY(!text.contains(QStringLiteral("[port2]")));
        // No key that ends in "password" may reach the file.
        QVERIFY(!text.contains(QStringLiteral("password=")));
        // The panel names the file without its folder.
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome),
                 en("lang_Hint_Exported") + QStringLiteral("k2x.ini"));
    }

    void exportBeforeAnyReadSaysSo() {
        MainWindowBench bench;
        // No file answer is queued: with no module read, the window has to say so in a message.
        bench.trigger(QString::fromLatin1(control::mniExport));
        QCOMPARE(bench.desktop.messages.size(), 1);
        QCOMPARE(bench.desktop.messages.first().text, en("lang_Hint_NothingToExport"));
    }

    void importFillsThePanelsAndSendsNothing() {
        MainWindowBench bench;
        bench.readModule(QStringLiteral("192.168.0.7"));
        const QString path = bench.programDir.filePath(QStringLiteral("in.ini"));
        // Only three keys are given. What the file does not mention must stay as it was read,
        // which the static address check below relies on.
        writeFile(path, "[base]\ndevice_name=IMPORTED\n[port0]\nbaud_rate=9600\nwork_mode=udp\n");
        // Reading the module has already put datagrams in this list. Clearing it here makes the
        // final check count only what the import sends.
        bench.heard.clear();
        bench.desktop.fileAnswers.enqueue(path);
        bench.trigger(QString::fromLatin1(control::mniImport));
        QCOMPARE(bench.text(QString::fromLatin1(control::edt_ModName)), QStringLiteral("IMPORTED"));
        QCOMPARE(bench.find<QComboBox>(PortControlName(control::cbb_BaudRate, 0))->currentText(),
                 QStringLiteral("9600"));
        // work_mode=udp is the first entry of the box, index 0.
        QCOMPARE(bench.find<QComboBox>(PortControlName(control::cbb_WorkMode, 0))->currentIndex(),
                 0);
        QCOMPARE(bench.text(QString::fromLatin1(control::edt_StaticIP)),
                 QStringLiteral("192.168.0.7"));
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_Imported"));
        // Silence is checked only after settling, so that a datagram still on its way would be
        // seen.
        bench.settle();
        QVERIFY(bench.heard.isEmpty());
    }

    void badFileIsRefusedInTheWindow() {
        MainWindowBench bench;
        bench.readModule(QStringLiteral("192.168.0.7"));
        const QString path = bench.programDir.filePath(QStringLiteral("bad.ini"));
        // The bad value stands on the second line of the file, hence "bad.ini:2:" in the expected
        // message.
        writeFile(path, "[port0]\nbaud_rate=7\n");
        bench.desktop.fileAnswers.enqueue(path);
        bench.trigger(QString::fromLatin1(control::mniImport));
        QCOMPARE(bench.desktop.messages.size(), 1);
        QVERIFY2(bench.desktop.messages.first().text.contains(
                     QStringLiteral("bad.ini:2: [port0] baud_rate=7: refused")),
                 qPrintable(bench.desktop.messages.first().text));
        // 115200 is the value read from the module: a refused file leaves the panel as it was.
        QCOMPARE(bench.find<QComboBox>(PortControlName(control::cbb_BaudRate, 0))->currentText(),
                 QStringLiteral("115200"));
    }

    // The first two rows take the language from program.ini at the start. The last two start in
    // the other language and switch once, so they fail if the message sticks to the language the
    // window started with. The two file texts cover a refused value and an unknown key.
    void refusalIsSaidInTheWindowsLanguage_data() {
        QTest::addColumn<QByteArray>("programIni");
        QTest::addColumn<int>("languageSwitches");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("said"); // after the window's words and the file's path
        QTest::addColumn<bool>("chinese");
        const QByteArray english = "[System]\r\nLanguage=0\r\n";
        const QByteArray chinese = "[System]\r\nLanguage=1\r\n";
        const QByteArray badValue = "[port0]\nbaud_rate=7\n";
        const QByteArray unknownKey = "[base]\nnot_a_key=1\n";
        // The expected text stops after "one of: " because the message is compared by its
        // beginning only, so the list of accepted values is not pinned here.
        QTest::newRow("English") << english << 0 << badValue
                                 << ":2: [port0] baud_rate=7: refused; accepted: one of: " << false;
        QTest::newRow("Chinese") << chinese << 0 << badValue
                                 << QString::fromUtf8(
                                        ":2：[port0] baud_rate=7：不接受；可用：以下之一：")
                                 << true;
        QTest::newRow("switched to Chinese")
            << english << 1 << unknownKey
            << QString::fromUtf8(":2：[base] not_a_key：未知的键；可用：") << true;
        QTest::newRow("switched back to English")
            << chinese << 1 << unknownKey
            << ":2: [base] not_a_key: unknown key; accepted: " << false;
    }

    void refusalIsSaidInTheWindowsLanguage() {
        QFETCH(QByteArray, programIni);
        QFETCH(int, languageSwitches);
        QFETCH(QByteArray, file);
        QFETCH(QString, said);
        QFETCH(bool, chinese);
        // The settings text goes in through the constructor, since the language has to be known
        // when the window is built.
        MainWindowBench bench(programIni);
        // The menu item toggles: each trigger changes to the other language, and a count of 0
        // keeps the one from program.ini.
        for (int i = 0; i < languageSwitches; ++i)
            bench.trigger(control::mniEnglish1);
        // Checked before the import, so that a language that did not switch fails here and not as
        // a puzzling difference in the message.
        QCOMPARE(IsChinese(), chinese);
        bench.readModule(QStringLiteral("192.168.0.7"));
        const QString path = bench.programDir.filePath(QStringLiteral("bad.ini"));
        writeFile(path, file);
        bench.desktop.fileAnswers.enqueue(path);
        bench.trigger(QString::fromLatin1(control::mniImport));
        QCOMPARE(bench.desktop.messages.size(), 1);
        const QString message = bench.desktop.messages.first().text;
        const QString refused = chinese ? QString::fromUtf8("配置文件无法使用：")
                                        : QStringLiteral("The configuration file cannot be used: ");
        // For the first row the message must begin with "The configuration file cannot be used: ",
        // then the full path, then ":2: [port0] baud_rate=7: refused; accepted: one of: ".
        QVERIFY2(message.startsWith(refused + path + said), qPrintable(message));
        // This covers the rest of the message, which the comparison above leaves open: an English
        // message may hold no Chinese at all.
        QCOMPARE(testlanguage::hasChinese(message.toUtf8()), chinese);
    }

    void interfaceChoiceIsKeptInProgramIni() {
        MainWindowBench bench;
        auto* menu = bench.find<QMenu>(QString::fromLatin1(control::mniInterface));
        QCOMPARE(menu->title(), en("lang_Menu_Interface"));
        // The menu is never opened on screen, so the signal that precedes its showing is emitted
        // by hand, and the choices are read after it.
        emit menu->aboutToShow();
        const QList<QAction*> choices = menu->actions();
        QCOMPARE(choices.size(), 2);
        QCOMPARE(choices[0]->text(), en("lang_Menu_AllInterfaces"));
        // The first choice stands for all interfaces and is the one checked when program.ini names
        // none.
        QVERIFY(choices[0]->isChecked());
        QCOMPARE(choices[1]->text(), QStringLiteral("vlan0 (192.168.0.100)"));
        choices[1]->trigger();
        QCOMPARE(bench.lan.pcNetwork().broadcastInterface()->name, QStringLiteral("vlan0"));
        bench.search(4); // the modules answer a broadcast to the interface's own address
        // The file is read after the window has closed, so the test sees what the next start would
        // find.
        bench.window->close();
        QVERIFY(fileText(bench.programDir.filePath(QStringLiteral("program.ini")))
                    .contains(QStringLiteral("Interface=vlan0")));
    }

    void savedInterfaceThatIsGoneIsSaidAndKept() {
        MainWindowBench bench;
        // The bench's own window is already up and has read its settings. The new text is
        // therefore meant for the second window, built below on the same folder and network.
        writeFile(bench.programDir.filePath(QStringLiteral("program.ini")),
                  "[System]\r\nLanguage=0\r\nInterface=eth7\r\n");
        Tfrm_Main window(bench.lan.pcNetwork(), bench.programDir.path());
        // The bench's helpers look into its own window, so the second window's label is found
        // directly. The hint ends with the missing name, eth7.
        QCOMPARE(window.findChild<QLabel*>(StatusPanelName(StatusPanel::CommandOutcome))->text(),
                 en("lang_Hint_NoInterface") + QStringLiteral("eth7"));
        // A name that matches no interface leaves none set, which is the same state as the choice
        // of all interfaces.
        QVERIFY(!bench.lan.pcNetwork().broadcastInterface());
        auto* menu = window.findChild<QMenu*>(QString::fromLatin1(control::mniInterface));
        emit menu->aboutToShow();
        QVERIFY(menu->actions().first()->isChecked()); // all interfaces, for now
        // Closing must not replace the saved name with the fallback: an adapter that is unplugged
        // for one session is still the chosen one when it returns.
        window.close();
        QVERIFY(fileText(bench.programDir.filePath(QStringLiteral("program.ini")))
                    .contains(QStringLiteral("Interface=eth7")));
    }
};

// Written out because QTEST_MAIN would construct a plain QApplication instead of the guarded one.
// The result of qExec, the number of failed tests, becomes the exit code.
int main(int argc, char** argv) {
    platform::GuardedApplication app(argc, argv);
    TestConfigFiles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_configfiles.moc"
