// The setup window talking to simulated modules: LAN search, write and reset all on the
// virtual LAN, and serial read, write and version through a pseudo-terminal.
#include "WindowFixture.h"

#include "SerialModule.h"
#include "SingleModule.h"

#include <QSignalSpy>

using namespace modsetup;

namespace {

// Upper bound only: qWaitFor polls its condition and returns as soon as it holds, so the full five
// seconds pass only when a test is about to fail.
constexpr int AnswerWaitMs = 5000;

// The two addresses differ in the last byte alone, so the row texts, ending in 3C01 and 3C02, tell
// which module answered.
const sim::ModuleMac FirstMac{0x00, 0xD0, 0x1A, 0x2B, 0x3C, 0x01};
const sim::ModuleMac SecondMac{0x00, 0xD0, 0x1A, 0x2B, 0x3C, 0x02};

// The window with two modules on its LAN, at 192.168.0.7 and 192.168.0.8.
struct LanFixture : WindowFixture {
    LanFixture() {
        first = addModule(QStringLiteral("192.168.0.7"), FirstMac);
        second = addModule(QStringLiteral("192.168.0.8"), SecondMac);
    }
    std::unique_ptr<sim::SingleModule> addModule(const QString& address,
                                                 const sim::ModuleMac& mac) {
        auto module = std::make_unique<sim::SingleModule>(
            lan.addHost(platform::Ipv4Address(address)), mac, sim::defaultModuleRecord(address));
        QString error;
        if (!module->start(&error))
            qWarning("module %s: %s", qPrintable(address), qPrintable(error));
        return module;
    }
    bool searchAndWait() {
        button(control::Command_search)->click();
        return QTest::qWaitFor([this] { return list()->count() == 3; }, AnswerWaitMs);
    }

    // As members of the derived fixture, the modules are destroyed before the base class and the
    // lan on which they have their hosts.
    std::unique_ptr<sim::SingleModule> first;
    std::unique_ptr<sim::SingleModule> second;
};

// The window with a serial module behind a pseudo-terminal that is its COM1.
struct SerialFixture : WindowFixture {
    // The order matters: the slave name is known only once the pseudo-terminal is open, and the
    // link must exist before the window looks for its port. The port pattern counts from zero, so
    // COM1 is com0. On false the tests skip.
    bool start() {
        QString error;
        if (!module.open(&error)) {
            qWarning("pseudo-terminal: %s", qPrintable(error));
            return false;
        }
        if (!QFile::link(module.slaveName(), path(QStringLiteral("com0"))))
            return false;
        open(path(QStringLiteral("com%1")));
        return true;
    }
    // Searches the whole log, so a text already there from an earlier step ends the wait at once.
    // Wait for a text that only the step under test can produce.
    bool waitForLog(const QString& text, int timeoutMs = AnswerWaitMs) {
        return QTest::qWaitFor([&] { return log().contains(text); }, timeoutMs);
    }

    sim::SerialModule module{sim::defaultModuleRecord(QStringLiteral("192.168.0.20"))};
};

} // namespace

// Qt Test runs the private slots in the order of declaration and pairs a slot with its _data slot
// by name. Each test builds its own fixture, so no window, LAN or log carries over.
class tst_Form1Exchanges : public QObject {
    Q_OBJECT
private slots:
    void searchWithoutModulesEndsWithTheNotFoundLines();
    void searchListsBothModules_data();
    void searchListsBothModules();
    void doubleClickShowsTheRecordOfThatRow();
    void shortAnswerIsListedWithoutARecord();
    void lanWriteSendsTheParameterAreaToTheSelectedModule();
    void resetAllAnswersEveryModuleAndLogsIt();
    void portInUseIsAMessageBoxThatDoesNotPileUp();
    void serialReadShowsTheModulesRecord();
    void serialWriteIsAcknowledged();
    void serialVersionIsShown();
    void serialWithoutModuleTimesOutAndTheNextClickWorks();
    void serialSecondClickWithinTheAnswerTimeIsPortInUse();
    void serialEmptyPortNumberIsAnInvalidPort();
};

void tst_Form1Exchanges::searchWithoutModulesEndsWithTheNotFoundLines() {
    WindowFixture f;
    Form1& form = f.open();
    f.button(control::Command_search)->click();
    QVERIFY(!f.button(control::Command_search)->isEnabled());
    QCOMPARE(f.log(), QStringLiteral("lang_search_lan"));
    QCOMPARE(f.list()->count(), 1);
    form.lanExchange().endReplyWindow();
    QVERIFY(f.button(control::Command_search)->isEnabled());
    QCOMPARE(f.log(), QStringLiteral("lang_search_lan\n \nlang_didnotSearch\nlang_didnotSearch2"));
}

void tst_Form1Exchanges::searchListsBothModules_data() {
    QTest::addColumn<bool>("autoRead");
    QTest::newRow("automatic reading on") << true;
    QTest::newRow("automatic reading off") << false;
}

void tst_Form1Exchanges::searchListsBothModules() {
    QFETCH(bool, autoRead);
    LanFixture f;
    f.open();
    f.child<QCheckBox>(control::Check_autoread)->setChecked(autoRead);
    f.edit(elementName(control::Textsets, ModuleIpBox))->setText(QStringLiteral("10.0.0.1"));
    QVERIFY(f.searchAndWait());

    QCOMPARE(f.list()->currentRow(), 1);
    const QString firstRow = f.list()->item(1)->text();
    QVERIFY(firstRow == QStringLiteral("192.168.0.7 : 00D01A2B3C01") ||
            firstRow == QStringLiteral("192.168.0.8 : 00D01A2B3C02"));
    QCOMPARE(f.child<QPlainTextEdit>(control::Textmac)->toPlainText().split(u'\n').size(), 3);
    QCOMPARE(f.child<QLabel>(control::Label_ver)->text(), QStringLiteral("Ver4.13"));
    if (autoRead) {
        // The parameter area holds the record of the selected row's module.
        QCOMPARE(f.edit(elementName(control::Textsets, ModuleIpBox))->text(),
                 firstRow.section(u' ', 0, 0));
        QVERIFY(f.log().contains(QStringLiteral("lang_configStr")));
    } else {
        QCOMPARE(f.edit(elementName(control::Textsets, ModuleIpBox))->text(),
                 QStringLiteral("10.0.0.1"));
        QCOMPARE(f.log(), QStringLiteral("\nlang_search_result2lang_search_result2"));
    }
}

void tst_Form1Exchanges::doubleClickShowsTheRecordOfThatRow() {
    LanFixture f;
    Form1& form = f.open();
    form.show();
    f.child<QCheckBox>(control::Check_autoread)->setChecked(false);
    QVERIFY(f.searchAndWait());
    f.edit(elementName(control::Textsets, ModuleIpBox))->setText(QStringLiteral("10.0.0.1"));
    f.clickRow(2, true);
    const QString secondRow = f.list()->item(2)->text();
    QCOMPARE(f.edit(elementName(control::Textsets, ModuleIpBox))->text(),
             secondRow.section(u' ', 0, 0));
    QVERIFY(f.log().startsWith(QStringLiteral("\nlang_configStr")));
    QCOMPARE(f.desktop.messages.size(), 1);
    QCOMPARE(f.desktop.messages[0].title, QStringLiteral("Notice"));
    QCOMPARE(f.desktop.messages[0].text, QStringLiteral("Updated"));
}

void tst_Form1Exchanges::shortAnswerIsListedWithoutARecord() {
    WindowFixture f;
    const QString moduleIp = QStringLiteral("192.168.0.9");
    sim::SingleModule module(f.lan.addHost(platform::Ipv4Address(moduleIp)), FirstMac,
                             sim::defaultModuleRecord(moduleIp));
    QVERIFY(module.start());
    // MAC, version 1 (not shown) and the first 13 record bytes.
    module.setReplyOverride(module.reply().left(20).replace(6, 1, "\x01"));
    Form1& form = f.open();
    form.show();
    f.edit(elementName(control::Textsets, ModuleIpBox))->setText(QStringLiteral("10.0.0.1"));

    f.button(control::Command_search)->click();
    QVERIFY(QTest::qWaitFor([&] { return f.list()->count() == 2; }, AnswerWaitMs));

    QCOMPARE(f.list()->item(1)->text(), QStringLiteral("192.168.0.9 : 00D01A2B3C01"));
    QCOMPARE(f.child<QPlainTextEdit>(control::Textmac)->toPlainText(),
             QStringLiteral("00-D0-1A-2B-3C-01\n"));
    QCOMPARE(f.child<QLabel>(control::Label_ver)->text(), QStringLiteral("Ver"));
    QCOMPARE(f.edit(elementName(control::Textsets, ModuleIpBox))->text(),
             QStringLiteral("10.0.0.1"));
    f.clickRow(1, true);
    QCOMPARE(f.edit(elementName(control::Textsets, ModuleIpBox))->text(),
             QStringLiteral("10.0.0.1"));
    QVERIFY(f.desktop.messages.isEmpty());
}

void tst_Form1Exchanges::lanWriteSendsTheParameterAreaToTheSelectedModule() {
    LanFixture f;
    Form1& form = f.open();
    QVERIFY(f.searchAndWait());
    form.lanExchange().endReplyWindow();
    const QString row = f.list()->item(1)->text();
    sim::SingleModule* target =
        row.startsWith(QStringLiteral("192.168.0.7 ")) ? f.first.get() : f.second.get();
    QSignalSpy written(target, &sim::SingleModule::written);
    f.type(elementName(control::Textsets, OwnPortBox), QStringLiteral("30000"));

    f.button(control::Command_netset)->click();

    QVERIFY(written.wait(AnswerWaitMs));
    QCOMPARE(target->record()[10], quint8(30000 & 0xFF));
    QCOMPARE(target->record()[11], quint8(30000 >> 8));
    QVERIFY(f.log().contains(QStringLiteral("lang_setupSuccess") + row.section(u' ', 0, 0) +
                             QStringLiteral("lang_setupSuccess2")));
    QVERIFY(f.log().endsWith(QStringLiteral("lang_newSearchLater")));
    QVERIFY(!f.button(control::Command_search)->isEnabled());
    // The module's answer after the write is swallowed, not listed.
    QVERIFY(QTest::qWaitFor([&] { return !form.lanExchange().skipNextReply(); }, AnswerWaitMs));
    QCOMPARE(f.list()->count(), 3);
}

void tst_Form1Exchanges::resetAllAnswersEveryModuleAndLogsIt() {
    LanFixture f;
    Form1& form = f.open();
    f.type(elementName(control::Textsets, NewPasswordBox), QStringLiteral("654321"));
    QSignalSpy firstWritten(f.first.get(), &sim::SingleModule::written);
    QSignalSpy secondWritten(f.second.get(), &sim::SingleModule::written);

    f.button(control::Command_reset)->click();

    QVERIFY(!f.button(control::Command_reset)->isEnabled());
    QCOMPARE(f.log(), QStringLiteral("lang_search_reset"));
    QVERIFY(
        QTest::qWaitFor([&] { return firstWritten.size() && secondWritten.size(); }, AnswerWaitMs));
    QCOMPARE(f.first->password(), QStringLiteral("654321"));
    QCOMPARE(f.second->password(), QStringLiteral("654321"));
    QCOMPARE(f.list()->count(), 3);
    form.lanExchange().endReplyWindow();
    QVERIFY(f.button(control::Command_reset)->isEnabled());

    const QList<QByteArray> lines = f.readFile(QStringLiteral("log.txt")).split('\n');
    QCOMPARE(lines.size(), 4); // three lines and the end of the last
    QCOMPARE(lines[0], QByteArray(52, '-') + '\r');
    QStringList rows = {QString::fromLatin1(lines[1]).section(QStringLiteral("  "), 0, 0),
                        QString::fromLatin1(lines[2]).section(QStringLiteral("  "), 0, 0)};
    rows.sort();
    QCOMPARE(rows, (QStringList{"192.168.0.7 : 00D01A2B3C01", "192.168.0.8 : 00D01A2B3C02"}));
}

void tst_Form1Exchanges::portInUseIsAMessageBoxThatDoesNotPileUp() {
    WindowFixture f;
    const std::unique_ptr<platform::UdpSocket> holder = f.pc.createSocket();
    QVERIFY(holder->bind(modsetup::ModulePort));
    Form1& form = f.open();

    f.button(control::Command_search)->click();
    QVERIFY(QTest::qWaitFor([&] { return f.desktop.messages.size() == 1; }, AnswerWaitMs));
    QVERIFY(f.desktop.messages[0].text.startsWith(QStringLiteral("lang_searchPortInuse")));
    QVERIFY(f.button(control::Command_search)->isEnabled());

    // Two unattended resets before the box could be shown give one box.
    f.edit(control::Text_resettime)->setText(QStringLiteral("8:5:0"));
    f.now = QDateTime(QDate(2026, 5, 4), QTime(8, 5, 0));
    form.Timer3_Timer();
    f.now = f.now.addDays(1);
    form.Timer3_Timer();
    QVERIFY(QTest::qWaitFor([&] { return f.desktop.messages.size() == 2; }, AnswerWaitMs));
    QTest::qWait(50);
    QCOMPARE(f.desktop.messages.size(), 2);
    QVERIFY(f.desktop.messages[1].text.startsWith(QStringLiteral("lang_error_10048")));
    QVERIFY(!form.lanExchange().resetMode());
}

void tst_Form1Exchanges::serialReadShowsTheModulesRecord() {
    SerialFixture f;
    if (!f.start())
        QSKIP("no pseudo-terminal on this system");
    f.button(control::Command_read)->click();
    QVERIFY(f.waitForLog(QStringLiteral("lang_readfromCOMok")));
    QCOMPARE(f.edit(elementName(control::Textsets, ModuleIpBox))->text(),
             QStringLiteral("192.168.0.20"));
    QVERIFY(f.log().startsWith(QStringLiteral("\nlang_configStr")));
}

void tst_Form1Exchanges::serialWriteIsAcknowledged() {
    SerialFixture f;
    if (!f.start())
        QSKIP("no pseudo-terminal on this system");
    f.type(elementName(control::Textsets, OwnPortBox), QStringLiteral("30000"));
    f.button(control::Command_set)->click();
    QVERIFY(f.waitForLog(QStringLiteral("lang_receiveAck")));
    QVERIFY(f.log().startsWith(QStringLiteral("lang_operat_tip\nlang_canshu55 BA ")));
    QCOMPARE(f.module.record()[10], quint8(30000 & 0xFF));
    QCOMPARE(f.module.record()[11], quint8(30000 >> 8));
}

void tst_Form1Exchanges::serialVersionIsShown() {
    SerialFixture f;
    if (!f.start())
        QSKIP("no pseudo-terminal on this system");
    f.child<QPushButton>(control::Command_rv)->click();
    QVERIFY(f.waitForLog(QStringLiteral("lang_comReadVer\nV413")));
    QCOMPARE(f.child<QLabel>(control::Label_ver)->text(), QStringLiteral("V413"));
}

void tst_Form1Exchanges::serialWithoutModuleTimesOutAndTheNextClickWorks() {
    SerialFixture f;
    if (!f.start())
        QSKIP("no pseudo-terminal on this system");
    f.module.setSilent(true);
    f.button(control::Command_read)->click();
    QVERIFY(f.waitForLog(QStringLiteral("lang_comport_timeout")));
    f.module.setSilent(false);
    f.button(control::Command_read)->click();
    QVERIFY(f.waitForLog(QStringLiteral("lang_readfromCOMok")));
}

void tst_Form1Exchanges::serialSecondClickWithinTheAnswerTimeIsPortInUse() {
    SerialFixture f;
    if (!f.start())
        QSKIP("no pseudo-terminal on this system");
    f.module.setSilent(true);
    f.button(control::Command_read)->click();
    f.button(control::Command_read)->click();
    QVERIFY2(f.log().contains(QStringLiteral("lang_comInuse1lang_comInuse2")), qPrintable(f.log()));
}

void tst_Form1Exchanges::serialEmptyPortNumberIsAnInvalidPort() {
    SerialFixture f;
    if (!f.start())
        QSKIP("no pseudo-terminal on this system");
    f.type(elementName(control::Textsets, ComPortBox), QString());
    f.button(control::Command_read)->click();
    QVERIFY2(f.log().contains(QStringLiteral("lang_comInvalidlang_comInvalid2")),
             qPrintable(f.log()));
}

// The test class is defined in this source file, so the moc output has to be included below it.
QTEST_MAIN(tst_Form1Exchanges)
#include "tst_form1_exchanges.moc"
