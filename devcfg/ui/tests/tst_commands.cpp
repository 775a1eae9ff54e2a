// The main window writing modules: command buttons, panel rules, login dialog, menus.
#include "ControlNames.h"
#include "GuardedApplication.h"
#include "MainWindowBench.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>

using namespace devcfg;

namespace {

// Expected messages come from the same lookup the window's texts use, so the comparisons pin down
// which message is shown and not its wording.
QString en(const char* key) {
    return GetLangText(QString::fromLatin1(key));
}

// A disabled control's label: the theme's colour for disabled text.
QString shaded() {
    // Colours are compared as the text QColor::name gives, "#rrggbb", which leaves alpha out.
    return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText).name();
}

// Reads the colour from the label's own palette, in the group that fits its enabled state. A
// disabled label and an enabled one whose palette was given the disabled colour therefore both
// count as shaded. Active is used even when the test window does not have the focus.
QString labelColour(MainWindowBench& bench, const QString& label) {
    const QLabel* shown = bench.find<QLabel>(label);
    const QPalette::ColorGroup group = shown->isEnabled() ? QPalette::Active : QPalette::Disabled;
    return shown->palette().color(group, QPalette::WindowText).name();
}

// As a user's choice in the list: the selection changes and the list reports it.
void choose(QComboBox* list, int index) {
    // Setting the index in code does not make QComboBox emit activated, which is reserved for the
    // user's choice. It is emitted by hand below so that handlers connected to it run, and it
    // comes second so that they already see the new index.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

} // namespace

// Drives the main window through its controls and checks three things: the datagrams it
// broadcasts, its status panel and the state of the simulated module. A click puts a command on
// the demo LAN, the bench's stranger records it in heard, and the module's reply later changes the
// panel. Replies arrive through the event loop, so their effects are awaited with QTRY macros,
// while what a click does by itself is compared at once. Each test builds its own bench, so no
// selection, login or setting passes from one test to the next.
class TestCommands : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the function with the _data suffix first and then calls the test once for each
    // row. The Default button is left out because without a module it behaves differently, as its
    // own test shows.
    void commandButtonsNeedASelectedModule_data() {
        QTest::addColumn<QString>("button");
        for (const QString& button :
             QStringList{control::btn_BaseSave, PortControlName(control::btn_SaveCOM, 0),
                         PortControlName(control::btn_SaveCOM, 1),
                         PortControlName(control::btn_SaveCOM, 2), control::btn_Reset,
                         control::btn_Read, control::btn_ReadTemp, control::btn_SaveConfig})
            QTest::newRow(qPrintable(button)) << button;
    }
    // No search comes first, so the list has no row to select. The settle matters: without it the
    // heard list would be empty simply because a datagram had not arrived yet.
    void commandButtonsNeedASelectedModule() {
        QFETCH(QString, button);
        MainWindowBench bench;
        bench.click(button);
        bench.settle();
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_NoTarget"));
        QVERIFY(bench.heard.size() <= 0);
    }

    // Length is the whole datagram and code its third byte. The base save is 67 bytes longer than
    // the 22-byte commands and a port save 63 bytes longer, which agrees with the 256-byte
    // configuration: 67 + 3 × 63 = 256.
    void commandButtonsSendTheirCodes_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("code");
        QTest::newRow("base") << control::btn_BaseSave << 89 << 0x05;
        QTest::newRow("port 0") << PortControlName(control::btn_SaveCOM, 0) << 85 << 0x06;
        QTest::newRow("port 1") << PortControlName(control::btn_SaveCOM, 1) << 85 << 0x07;
        QTest::newRow("port 2") << PortControlName(control::btn_SaveCOM, 2) << 85 << 0x08;
        QTest::newRow("reset") << control::btn_Reset << 22 << 0x02;
        QTest::newRow("read") << control::btn_Read << 22 << 0x03;
        QTest::newRow("read temporary") << control::btn_ReadTemp << 22 << 0x0A;
        QTest::newRow("save") << control::btn_SaveConfig << 22 << 0x04;
    }
    void commandButtonsSendTheirCodes() {
        QFETCH(QString, button);
        QFETCH(int, length);
        QFETCH(int, code);
        MainWindowBench bench;
        bench.readModule("192.168.0.7");
        // readModule leaves its own read command in the list; without this clear, first() below
        // would be that read and not the button's command.
        bench.heard.clear();
        bench.click(button);
        // Compared before the event loop can deliver the reply. It also shows that the "been read"
        // text left by readModule is gone, so the wait at the end cannot be met by the old text.
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_Sending"));
        QTRY_COMPARE(bench.heard.size(), 1);
        QCOMPARE(bench.heard.first().size(), length);
        // Going through quint8 keeps a byte of 0x80 or more from turning negative where char is
        // signed.
        QCOMPARE(int(quint8(bench.heard.first()[2])), code);
        // Two endings are accepted because the rows mix commands that are acknowledged with reads
        // that end in a received configuration.
        QTRY_VERIFY(bench.panel(StatusPanel::CommandOutcome) == en("lang_Hint_ACK") ||
                    bench.panel(StatusPanel::CommandOutcome) == en("lang_Hint_BeenRead"));
    }

    void writeThenReadShowsTheNewValues() {
        MainWindowBench bench;
        bench.readModule("192.168.0.7");
        auto* baud = bench.find<QComboBox>(PortControlName(control::cbb_BaudRate, 1));
        // findText gives -1 when the entry is missing. The list would then show no text and the
        // comparison with 9600 at the end would fail.
        baud->setCurrentIndex(baud->findText("9600"));
        // Seven characters at two bytes each in code page 936 take 14 bytes, which fits the
        // 16-byte name field.
        bench.find<QLineEdit>(control::edt_ModName)->setText(QString::fromUtf8("串口服务器一号"));
        bench.click(PortControlName(control::btn_SaveCOM, 1));
        QTRY_COMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_ACK"));
        bench.click(control::btn_BaseSave);
        // The click replaces the first acknowledgement with the "sending" text at once, so this
        // wait needs the reply to the base save. Dropping the click or making that text appear
        // later would let the old acknowledgement pass.
        QTRY_COMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_ACK"));
        // Moves the list away from the written value, so that 9600 can come back only from the
        // module's reply.
        baud->setCurrentIndex(0);
        bench.click(control::btn_Read);
        QTRY_COMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_BeenRead"));
        QCOMPARE(baud->currentText(), QStringLiteral("9600"));
        QCOMPARE(bench.text(control::edt_ModName), QString::fromUtf8("串口服务器一号"));
    }

    // A module's text bytes that are not valid code page 936 go back as they came when
    // the user saves without touching the field.
    void untouchedTextFieldsGoBackByteForByte_data() {
        // The offset counts from the start of the module's 256-byte image: the name is 16 bytes at
        // 21, and port 0's remote address is 30 bytes at 67 + 16 = 83, where 67 is the start of
        // that port's record.
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("button");
        QTest::newRow("erased name") << 21 << QByteArray(16, '\xFF') << control::btn_BaseSave;
        // The explicit size is needed because the literal contains zero bytes; without it
        // QByteArray would stop at the first one. Six bytes of text and ten zeros make 16.
        QTest::newRow("name ending in FF FF")
            << 21 << QByteArray("K3X-\xFF\xFF\0\0\0\0\0\0\0\0\0\0", 16) << control::btn_BaseSave;
        // E9 opens a two-byte character in code page 936, but the zero after it cannot be the
        // second byte, so decoding and encoding again would not give E9 back.
        QTest::newRow("lead byte without trail")
            << 21 << QByteArray("Caf\xE9\0\0\0\0\0\0\0\0\0\0\0\0", 16) << control::btn_BaseSave;
        QTest::newRow("remote address") << 67 + 16 << QByteArray("host\xFF").leftJustified(30, '\0')
                                        << PortControlName(control::btn_SaveCOM, 0);
    }
    void untouchedTextFieldsGoBackByteForByte() {
        QFETCH(int, offset);
        QFETCH(QByteArray, field);
        QFETCH(QString, button);
        MainWindowBench bench;
        sim::SimulatedModule& module = bench.lan.module(0).module();
        // The image is changed before the read, so the window learns these bytes from the module's
        // reply just as it would on a real LAN.
        module.overwriteImage(offset, field);
        const QByteArray before = module.configImage();
        bench.readModule("192.168.0.7");
        bench.click(button);
        QTRY_COMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_ACK"));
        // The field is compared first, and as spaced hex, so that a failure prints readable bytes.
        // The comparison of the whole image after it catches damage to neighbouring fields.
        QCOMPARE(module.configImage().mid(offset, field.size()).toHex(' '), field.toHex(' '));
        QCOMPARE(module.configImage(), before);
    }

    void readClearsTheEditsButNotTheLists() {
        MainWindowBench bench;
        bench.readModule("192.168.0.7");
        const QString localPort = bench.text(PortControlName(control::edt_LocalPort, 0));
        QVERIFY(!localPort.isEmpty());
        // Drops the 256-byte configuration replies, so the window stays in the state right after
        // sending and the emptied edits are not filled again during the checks.
        bench.lan.lan().setDropFilter([](const platform::Datagram& datagram,
                                         const platform::Ipv4Address&,
                                         quint16) { return datagram.data.size() == 256; });
        bench.click(control::btn_Read);
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_Sending"));
        for (const QString& edit :
             QStringList{control::edt_StaticIP, control::edt_HTTPServerPort, control::edt_UserMAC,
                         PortControlName(control::edt_LocalPort, 0),
                         PortControlName(control::edt_RemoteIP, 1),
                         PortControlName(control::edt_UARTLength, 2)})
            QVERIFY2(bench.text(edit).isEmpty(), qPrintable(edit));
        // The lists still hold what the first read put there, although the edits around them have
        // been emptied.
        QCOMPARE(bench.find<QComboBox>(PortControlName(control::cbb_BaudRate, 0))->currentText(),
                 QStringLiteral("115200"));
        QCOMPARE(bench.find<QComboBox>(control::cbb_AddrType)->currentIndex(), 1);
        // An empty function lifts the filter. The next read then has to restore the same local
        // port, which shows that emptying the edits lost nothing for good.
        bench.lan.lan().setDropFilter({});
        bench.click(control::btn_Read);
        QTRY_COMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_BeenRead"));
        QCOMPARE(bench.text(PortControlName(control::edt_LocalPort, 0)), localPort);
    }

    void portSaveWithAnEmptyLocalPortSendsNothing() {
        MainWindowBench bench;
        bench.readModule("192.168.0.7");
        bench.heard.clear();
        // An empty port cannot be converted to a number, and for a port save this stops the whole
        // command. The panel therefore keeps the text of the earlier read, and the overtime timer
        // is not left waiting for a reply.
        bench.find<QLineEdit>(PortControlName(control::edt_LocalPort, 1))->clear();
        bench.click(PortControlName(control::btn_SaveCOM, 1));
        bench.settle();
        QVERIFY(bench.heard.isEmpty());
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_BeenRead"));
        QVERIFY(!bench.overtime()->isActive());
    }

    // Unlike a port save, a base save goes out even when a field does not convert. The fields are
    // taken in record order up to the empty one: address type and location port are new, while
    // everything from byte 6 on, the module name included, keeps the values from the last read.
    void baseSaveWithAnEmptyHttpPortSendsWhatConverted() {
        MainWindowBench bench;
        bench.readModule("192.168.0.7");
        // A copy taken before the edits change, to compare the unsent part of the record against.
        const ConfigImage before = bench.window->CurrentConfigImage();
        bench.heard.clear();
        choose(bench.find<QComboBox>(control::cbb_AddrType), 0);
        bench.find<QLineEdit>(control::edt_LocationURLPort)->setText("1234");
        bench.find<QLineEdit>(control::edt_HTTPServerPort)->clear();
        bench.find<QLineEdit>(control::edt_ModName)->setText("not sent");
        bench.click(control::btn_BaseSave);
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_Sending"));
        QTRY_COMPARE(bench.heard.size(), 1);
        // The record starts at byte 21 of the datagram, so the indexes below count from the start
        // of the record.
        const QByteArray record = bench.heard.first().mid(21, BaseRecordSize);
        QCOMPARE(int(quint8(record[3])), 0x00);
        // Ports travel with the low byte first: 1234 is 0x04D2, sent as D2 04.
        QCOMPARE(record.mid(4, 2).toHex(), QByteArray("d204"));
        QCOMPARE(record.mid(6),
                 QByteArray(reinterpret_cast<const char*>(before.data()) + 6, BaseRecordSize - 6));
    }

    void dhcpDisablesTheStaticFieldsButStillSendsThem() {
        MainWindowBench bench;
        bench.readModule("192.168.0.7");
        choose(bench.find<QComboBox>(control::cbb_AddrType), 0);
        QVERIFY(!bench.find(control::edt_StaticIP)->isEnabled());
        QCOMPARE(labelColour(bench, control::lbl_GatewayIP), shaded());
        // setText also works on a disabled edit, so the value can change while the user is unable
        // to type there.
        bench.find<QLineEdit>(control::edt_StaticIP)->setText("10.1.2.3");
        bench.heard.clear();
        bench.click(control::btn_BaseSave);
        QTRY_COMPARE(bench.heard.size(), 1);
        QCOMPARE(bench.heard.first().mid(21 + 9, 4).toHex(), QByteArray("0302010a"));
        choose(bench.find<QComboBox>(control::cbb_AddrType), 1);
        QVERIFY(bench.find(control::edt_StaticIP)->isEnabled());
        QVERIFY(labelColour(bench, control::lbl_GatewayIP) != shaded());
    }

    // The rule itself is the core's (its own test holds the table); here every mode's choice
    // must reach the page's controls and labels.
    void workModeChoiceAppliesTheEnablingRule_data() {
        // The row's number is the entry's position in the work mode list, and the same number is
        // passed to the rule and to the combo box.
        QTest::addColumn<int>("mode");
        const QStringList modes = WorkModeItems();
        for (int mode = 0; mode < modes.size(); ++mode)
            QTest::newRow(qPrintable(modes[mode])) << mode;
    }
    void workModeChoiceAppliesTheEnablingRule() {
        QFETCH(int, mode);
        const std::optional<PortEnabling> rule = PortEnablingFor(mode);
        // The rule is optional, so it has to be checked before it is dereferenced below. A mode
        // added to the list without a rule fails here.
        QVERIFY(rule);
        const auto [modbus, tcpServer, remoteAddress] = *rule;
        MainWindowBench bench;
        // Port 2 is used so that a handler acting on the wrong page shows up; port 0's page is
        // checked at the end.
        choose(bench.find<QComboBox>(PortControlName(control::cbb_WorkMode, 2)), mode);
        QCOMPARE(bench.find(PortControlName(control::cbb_ModbusTCP, 2))->isEnabled(), modbus);
        // Comparing the two conditions covers both directions: the label must be shaded when its
        // control is disabled and must not be when it is enabled.
        QCOMPARE(labelColour(bench, PortControlName(control::lbl_ModbusTCP, 2)) == shaded(),
                 !modbus);
        QCOMPARE(bench.find(PortControlName(control::edt_TCPSvrCount, 2))->isEnabled(), tcpServer);
        QCOMPARE(bench.find(PortControlName(control::cbb_TCPStyle, 2))->isEnabled(), tcpServer);
        QCOMPARE(bench.find(PortControlName(control::btn_LocalSerial, 2))->isEnabled(), tcpServer);
        for (const QString& label : {PortControlName(control::lbl_TCPSvrCount, 2),
                                     PortControlName(control::lbl_TCPSvrCount_Info, 2),
                                     PortControlName(control::lbl_TCPStyle, 2)})
            QCOMPARE(labelColour(bench, label) == shaded(), !tcpServer);
        QCOMPARE(bench.find(PortControlName(control::edt_RemoteIP, 2))->isEnabled(), remoteAddress);
        QCOMPARE(labelColour(bench, PortControlName(control::lbl_RemoteIP, 2)) == shaded(),
                 !remoteAddress);
        // The remote port stays enabled in all modes, including those that disable the remote
        // address.
        QVERIFY(bench.find(PortControlName(control::edt_RemotePort, 2))->isEnabled());
        // The other pages keep their own rule.
        QVERIFY(!bench.find(PortControlName(control::edt_RemoteIP, 0))->isEnabled());
    }

    void aReplyAppliesTheRuleWithoutTheChangeHandler() {
        MainWindowBench bench;
        auto* mode = bench.find<QComboBox>(PortControlName(control::cbb_WorkMode, 0));
        int handlerRuns = 0;
        // Counts activated, which QComboBox does not emit when code sets the index. The count
        // stays 0 as long as the reply sets the list directly and applies the enabling rule by
        // itself.
        QObject::connect(mode, &QComboBox::activated, [&] { ++handlerRuns; });
        QByteArray reply(256, '\0');
        // Byte 51 of port 0's record, which starts at 67, so byte 118 of the reply. Its value is
        // the position in the work mode list.
        reply[67 + 51] = 2; // port 0 as UDP Server
        bench.sendFromStranger(reply);
        QCOMPARE(mode->currentIndex(), 2);
        QVERIFY(!bench.find(PortControlName(control::edt_RemoteIP, 0))->isEnabled());
        QCOMPARE(handlerRuns, 0);
    }

    void outOfRangeReplyBytesShowNoSelection() {
        MainWindowBench bench;
        // With all bytes at 255 the lists checked here have no matching entry and must show index
        // -1, not a wrong one. Flow control falls back to "None", and the connection count shows
        // 15, not 255.
        bench.sendFromStranger(QByteArray(256, '\xff'));
        for (const QString& list :
             {PortControlName(control::cbb_BaudRate, 0), PortControlName(control::cbb_D, 1),
              PortControlName(control::cbb_P, 2), PortControlName(control::cbb_S, 0),
              PortControlName(control::cbb_WorkMode, 1), PortControlName(control::cbb_TCPStyle, 2)})
            QVERIFY2(bench.find<QComboBox>(list)->currentIndex() == -1, qPrintable(list));
        QCOMPARE(bench.find<QComboBox>(PortControlName(control::cbb_FlowControl, 0))->currentText(),
                 QStringLiteral("None"));
        QCOMPARE(bench.text(PortControlName(control::edt_TCPSvrCount, 0)), QStringLiteral("15"));
    }

    // The limit applies to typed keys and not to values set by code. QLineEdit's maxLength would
    // not do here, because it also cuts what setText is given and would shorten a value read from
    // a module.
    void typingLimitLeavesShownValuesWhole() {
        MainWindowBench bench;
        auto* count = bench.find<QLineEdit>(PortControlName(control::edt_TCPSvrCount, 1));
        count->clear();
        QTest::keyClicks(count, "123");
        QCOMPARE(count->text(), QStringLiteral("1"));
        auto* reconnect = bench.find<QLineEdit>(PortControlName(control::edt_TimeOut, 1));
        reconnect->setText("300000"); // as a reply shows it
        QTest::keyClick(reconnect, Qt::Key_End);
        QTest::keyClicks(reconnect, "9");
        QCOMPARE(reconnect->text(), QStringLiteral("300000"));
        // Deleting must still work on a value that leaves no room for typing; otherwise the user
        // could not correct it.
        QTest::keyClick(reconnect, Qt::Key_Backspace);
        QCOMPARE(reconnect->text(), QStringLiteral("30000"));
    }

    // With no module selected, this button gives no "no target" message as the command buttons do.
    // It empties the panels, sends nothing and leaves the outcome panel blank.
    void defaultConfigWithoutAModuleOnlyEmptiesThePanels() {
        MainWindowBench bench;
        bench.click(control::btn_Default);
        bench.settle();
        QVERIFY(bench.text(control::edt_StaticIP).isEmpty());
        QVERIFY(bench.heard.isEmpty());
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), QString());
    }

    void defaultConfigLoadsTheModuleDefaults() {
        MainWindowBench bench;
        bench.readModule("192.168.0.7");
        bench.heard.clear();
        bench.click(control::btn_Default);
        // Checked right after the click, before a reply can fill the edits again.
        QVERIFY(bench.text(PortControlName(control::edt_LocalPort, 0)).isEmpty());
        QTRY_COMPARE(bench.heard.size(), 1);
        QCOMPARE(bench.heard.first().left(3).toHex(), QByteArray("ff130b"));
    }

    // Clicking the row sends a read with the window's current login, which this module refuses.
    // The dialog must open non-modal, leaving the main window usable.
    void passwordErrorOpensTheLoginDialogWithoutBlocking() {
        MainWindowBench bench;
        bench.search(4);
        bench.clickRow("192.168.0.10"); // its login is tech / 54321
        QTRY_COMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_PswdErr"));
        QVERIFY(bench.log->isVisible());
        QCOMPARE(bench.log->windowTitle(), en("lang_Hint_PswdErr"));
        QCOMPARE(bench.log->windowModality(), Qt::NonModal);
    }

    // The dialog says why it is open, and OK sends the refused read again with the new pair.
    void passwordErrorThenOkSendsTheRefusedCommandAgain() {
        MainWindowBench bench;
        bench.search(4);
        bench.clickRow("192.168.0.10"); // its login is tech / 54321
        QTRY_VERIFY(bench.log->isVisible());
        auto* reason = bench.log->findChild<QLabel*>(control::lbl_Reason);
        QVERIFY(reason->isVisible());
        QCOMPARE(reason->text(), en("lang_Log_Retry"));
        QCOMPARE(bench.log->findChild<QLabel*>(control::lbl_UsrName)->text(),
                 en("lang_Lbl_UserName"));
        QCOMPARE(bench.log->findChild<QLabel*>(control::lbl_Paswd)->text(),
                 en("lang_Lbl_Password"));
        bench.log->findChild<QLineEdit*>(control::edt_UsrName)->setText("tech");
        bench.log->findChild<QLineEdit*>(control::edt_Paswd)->setText("54321");
        // Removes the refused read, so that the single datagram counted below is the repeated one.
        bench.heard.clear();
        QTest::mouseClick(bench.log->findChild<QWidget*>(control::btn_OK), Qt::LeftButton);
        QTRY_COMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_BeenRead"));
        QCOMPARE(bench.heard.size(), 1);
        QCOMPARE(bench.heard.first().at(2), char(0x03));
        // The login takes bytes 9 to 20: six for the name and six for the password, each filled up
        // with zeros. The four letters of the name are followed by two zeros, the five digits by
        // one.
        QCOMPARE(bench.heard.first().mid(9, 12).toHex(' '),
                 QByteArray("74 65 63 68 00 00 35 34 33 32 31 00"));
        // A later OK from the menu sends nothing by itself.
        bench.trigger(control::mniN4);
        QVERIFY(!bench.log->findChild<QLabel*>(control::lbl_Reason)->isVisible());
        bench.heard.clear();
        QTest::mouseClick(bench.log->findChild<QWidget*>(control::btn_OK), Qt::LeftButton);
        bench.settle();
        QVERIFY(bench.heard.isEmpty());
    }

    void passwordErrorOnAnOpenDialogOnlyChangesTheCaption() {
        MainWindowBench bench;
        bench.search(4);
        // The menu opens the dialog application-modal, yet the call has to return while it is
        // open. A handler that blocked until the dialog closed would hold up the wait inside
        // trigger.
        bench.trigger(control::mniN4);
        QVERIFY(bench.log->isVisible());
        QCOMPARE(bench.log->windowModality(), Qt::ApplicationModal);
        QCOMPARE(bench.log->windowTitle(), QStringLiteral("User config"));
        bench.log->findChild<QLineEdit*>(control::edt_UsrName)->setText("typed");
        // A datagram the window takes as a password refusal, sent while the dialog is already
        // open. The caption changes, but the modality and the text typed so far must stay, and no
        // second dialog may be created.
        bench.sendFromStranger(QByteArray::fromHex("ff010050"));
        QCOMPARE(bench.log->windowTitle(), en("lang_Hint_PswdErr"));
        QCOMPARE(bench.log->windowModality(), Qt::ApplicationModal);
        QCOMPARE(bench.log->findChild<QLineEdit*>(control::edt_UsrName)->text(),
                 QStringLiteral("typed"));
        QCOMPARE(bench.window->findChildren<Tfrm_Log*>().size(), 1);
    }

    void loginOkCarriesTheNewPairInTheNextCommand() {
        MainWindowBench bench;
        bench.search(4);
        bench.trigger(control::mniN4);
        bench.log->findChild<QLineEdit*>(control::edt_UsrName)->setText("tech");
        bench.log->findChild<QLineEdit*>(control::edt_Paswd)->setText("54321");
        QTest::mouseClick(bench.log->findChild<QWidget*>(control::btn_OK), Qt::LeftButton);
        QVERIFY(!bench.log->isVisible());
        // Cleared after OK and before the row click, so first() is the read that must carry the
        // new login.
        bench.heard.clear();
        bench.clickRow("192.168.0.10");
        QTRY_COMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_BeenRead"));
        QCOMPARE(bench.heard.first().mid(9, 12).toHex(' '),
                 QByteArray("74 65 63 68 00 00 35 34 33 32 31 00"));
    }

    // Cancel leaves the login used for commands alone: the next read still carries the starting
    // pair. The edits are not reset, though; opening the dialog again from the menu shows the
    // cancelled text.
    void loginCancelKeepsThePairButNotTheTyping() {
        MainWindowBench bench;
        bench.search(4);
        bench.trigger(control::mniN4);
        auto* password = bench.log->findChild<QLineEdit*>(control::edt_Paswd);
        password->setText("wrong");
        QTest::mouseClick(bench.log->findChild<QWidget*>(control::btn_Cancel), Qt::LeftButton);
        QVERIFY(!bench.log->isVisible());
        bench.heard.clear();
        bench.clickRow("192.168.0.7");
        QTRY_COMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_BeenRead"));
        QCOMPARE(bench.heard.first().mid(9, 12).toHex(' '),
                 QByteArray("61 64 6d 69 6e 00 6b 76 78 71 65 00"));
        bench.trigger(control::mniN4);
        QCOMPARE(password->text(), QStringLiteral("wrong"));
    }

    void emptyUserNameIsSentAsZeros() {
        MainWindowBench bench;
        bench.search(4);
        bench.trigger(control::mniN4);
        bench.log->findChild<QLineEdit*>(control::edt_UsrName)->clear();
        QTest::mouseClick(bench.log->findChild<QWidget*>(control::btn_OK), Qt::LeftButton);
        bench.heard.clear();
        bench.clickRow("192.168.0.7");
        // Waits for the datagram and not for an outcome, because the test is about the bytes sent,
        // whatever the module answers to an empty name.
        QTRY_COMPARE(bench.heard.size(), 1);
        QCOMPARE(bench.heard.first().mid(9, 6), QByteArray(6, '\0'));
    }

    // Port is the setting expected afterwards and errors the number of error messages. The refused
    // answers, a non-number and values outside 1 to 65535, leave 1901 in place.
    void searchPortMenu_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("errors");
        QTest::newRow("letters") << "abc" << 1901 << 1;
        QTest::newRow("above 65535") << "70000" << 1901 << 1;
        QTest::newRow("zero") << "0" << 1901 << 1;
        QTest::newRow("the current port") << "1901" << 1901 << 0;
        QTest::newRow("another port") << "1902" << 1902 << 0;
    }
    void searchPortMenu() {
        QFETCH(QString, answer);
        QFETCH(int, port);
        QFETCH(int, errors);
        MainWindowBench bench;
        // A marker text tells a panel left alone from one rewritten with the same number, as
        // happens when the current port is entered again.
        bench.find<QLabel>(StatusPanelName(StatusPanel::SearchPort))->setText("before");
        // The answer has to be queued before the entry is triggered, since the handler asks for it
        // while trigger is still running.
        bench.desktop.textAnswers.enqueue(answer);
        bench.trigger(control::mniN3);
        QCOMPARE(bench.desktop.errors.size(), errors);
        QCOMPARE(bench.window->Settings().SearchPort, port);
        QCOMPARE(bench.panel(StatusPanel::SearchPort),
                 errors ? QStringLiteral("before") : " Search Port:" + QString::number(port));
    }

    void searchPortMenuCancelledRebindsTheSamePort() {
        MainWindowBench bench;
        bench.trigger(control::mniN3);
        QVERIFY(bench.desktop.errors.isEmpty());
        QCOMPARE(bench.panel(StatusPanel::SearchPort), QStringLiteral(" Search Port:1901"));
        // Four modules answering again shows that the window can still send and receive after the
        // menu entry, which the panel text alone would not prove.
        bench.search(4);
    }

    void upgradeEntryTakesTheSelectedModule() {
        MainWindowBench bench;
        auto* ip = bench.upgrade->findChild<QLineEdit*>(control::edt_IP);
        auto* mac = bench.upgrade->findChild<QLineEdit*>(control::edt_MAC);
        // With no module selected the form keeps its earlier address; once a row is selected, that
        // row's address and MAC replace it.
        ip->setText("10.0.0.99"); // from its last use
        bench.trigger(control::mniN7);
        QVERIFY(bench.upgrade->isVisible());
        QCOMPARE(ip->text(), QStringLiteral("10.0.0.99"));
        bench.upgrade->hide();
        bench.search(4);
        bench.clickRow("192.168.0.9");
        bench.trigger(control::mniN7);
        QCOMPARE(ip->text(), QStringLiteral("192.168.0.9"));
        QCOMPARE(mac->text(), QStringLiteral("00 1A 2B 3C 00 09"));
    }

    void exitWritesTheSettings() {
        MainWindowBench bench;
        // The value is typed without any module being read, so exit must take it from the edit
        // itself when it writes program.ini in the bench's temporary folder.
        bench.find<QLineEdit>(control::edt_StaticIP)->setText("10.9.8.7");
        bench.trigger(control::mniN6);
        QVERIFY(!bench.window->isVisible());
        QFile ini(bench.programDir.filePath("program.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("StaticIP=10.9.8.7"));
    }

    void languageEntrySwitchesTheCaptions() {
        MainWindowBench bench;
        // The entry toggles: the bench starts in English, so the first use switches to Chinese and
        // the second switches back. The login dialog has to follow along with the main window.
        bench.trigger(control::mniEnglish1);
        QCOMPARE(bench.find<QPushButton>(control::btn_Search)->text(),
                 QString::fromUtf8("搜索设备"));
        QCOMPARE(bench.log->findChild<QPushButton*>(control::btn_OK)->text(),
                 QString::fromUtf8("确定"));
        bench.trigger(control::mniEnglish1);
        QCOMPARE(bench.find<QPushButton>(control::btn_Search)->text(),
                 QStringLiteral("Search Device"));
    }

    void everyEditListAndCheckBoxIsReachableByName() {
        MainWindowBench bench;
        QStringList unnamed;
        const QList<QWidget*> fields = bench.window->findChildren<QWidget*>();
        const QList<QWidget*> upgradeFields = bench.upgrade->findChildren<QWidget*>();
        // A label's buddy gives the field its accessible name, so such a field needs none of its
        // own. Labels without a buddy add a null pointer, which matches no field.
        QSet<const QWidget*> buddies;
        for (const QLabel* label : bench.window->findChildren<QLabel*>())
            buddies.insert(label->buddy());
        for (QWidget* field : fields) {
            // The upgrade form is a child of the main window, so the recursive search above also
            // finds its fields and they have to be left out here.
            const bool ownForm = !upgradeFields.contains(field); // that form has its own test
            const bool needsName = ownForm && (qobject_cast<const QLineEdit*>(field) ||
                                               qobject_cast<const QComboBox*>(field));
            // Names are collected and reported together, so one run lists all the fields that need
            // a label or a name.
            if (needsName && !buddies.contains(field) && field->accessibleName().isEmpty())
                unnamed << field->objectName();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        QVERIFY(!bench.find<QCheckBox>(PortControlName(control::chk_RFC2217, 1))->text().isEmpty());
    }

    // The pages not shown at start are laid out when first chosen, as the first one was.
    void aChosenPortPageIsLaidOutAsTheFirst_data() {
        QTest::addColumn<int>("port");
        QTest::newRow("port 1") << 1;
        QTest::newRow("port 2") << 2;
    }
    void aChosenPortPageIsLaidOutAsTheFirst() {
        QFETCH(int, port);
        MainWindowBench bench;
        // Pages are numbered from 1 and ports from 0: port 1 is on ts2 and port 2 on ts3.
        QWidget* page = bench.find(QStringLiteral("ts%1").arg(port + 1));
        bench.find<QTabWidget>(control::pgc1)->setCurrentWidget(page);
        QTRY_VERIFY(page->isVisible());
        QCOMPARE(page->geometry(), bench.find(control::ts1)->geometry());
        int compared = 0;
        for (const QWidget* first : bench.find(control::ts1)->findChildren<QWidget*>()) {
            QString name = first->objectName();
            // Controls belonging to port 0 end in "0". Swapping that digit for the port's number
            // gives the matching control, and bench.find aborts the run if there is none.
            if (!name.endsWith(QLatin1Char('0')))
                continue;
            name.chop(1);
            const QWidget* same = bench.find(name + QString::number(port));
            // An empty rectangle means the control was never laid out. This is checked separately
            // because two empty rectangles at the same place would compare equal.
            QVERIFY2(!same->geometry().isEmpty(), qPrintable(same->objectName()));
            QCOMPARE(same->geometry(), first->geometry());
            ++compared;
        }
        // Guards against a loop that compared next to nothing, for example after the naming of the
        // controls changed.
        QVERIFY(compared > 20);
    }
};

// The application object must exist before any bench creates a widget. qExec returns the number of
// failed tests, so the exit code is zero only when none failed.
int main(int argc, char* argv[]) {
    platform::GuardedApplication app(argc, argv);
    TestCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commands.moc"
