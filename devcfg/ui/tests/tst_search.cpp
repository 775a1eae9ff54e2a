// The main window finding modules: search, list, replies, selection, web page, socket.
#include "ControlNames.h"
#include "GuardedApplication.h"
#include "MainWindowBench.h"
#include "untPublic.h"

#include <QAccessible>
#include <QApplication>
#include <QLibraryInfo>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>

using namespace devcfg;

namespace {

// Builds a 36-byte search reply from a module that the bench does not have. The address is at byte
// 5, the MAC at 9, the version at 15 with the low byte first and the name at 19. The version 2002
// is 0x07D2, so D2 goes to byte 15 and 07 to byte 16. A name may have at most 17 bytes: a longer
// one would make the array grow past 36 and no longer count as a search reply.
QByteArray searchReply(quint8 lastMacByte, const QByteArray& name, int version = 2002) {
    QByteArray reply(36, '\0');
    reply.replace(0, 3, QByteArray::fromHex("ff2401"));
    reply.replace(5, 4, QByteArray::fromHex("c0a800") + char(lastMacByte));
    reply.replace(9, 6, QByteArray::fromHex("00aa00bb00") + char(lastMacByte));
    reply[15] = char(version & 0xFF);
    reply[16] = char(version >> 8);
    reply.replace(19, name.size(), name);
    return reply;
}

QString en(const char* key) {
    return GetLangText(QString::fromLatin1(key));
}

} // namespace

class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheSearchPortOnPanelTwo() {
        MainWindowBench bench;
        QCOMPARE(bench.panel(StatusPanel::SearchPort), QStringLiteral(" Search Port:1901"));
        QCOMPARE(bench.window->objectName(), QString::fromLatin1(control::frm_Main));
        QCOMPARE(bench.find<QWidget>(control::pnl_Client)->size(), QSize(807, 567));
        // The columns are the address, the name, the MAC and the version, in that order; the other
        // tests address them by these numbers.
        QCOMPARE(bench.list()->model()->columnCount(), 4);
    }

    void searchBroadcastsAndListsEveryModule() {
        MainWindowBench bench;
        bench.search(4);
        // The search is four bytes long, and it must be the first thing the network hears.
        QCOMPARE(bench.heard.first().toHex(' '), QByteArray("ff 01 01 02"));
        QCOMPARE(bench.panel(StatusPanel::DeviceCount), QStringLiteral(" On-line Device NUM:4"));
        QCOMPARE(bench.window->DeviceRecords().count(), 4);
        const int row = bench.rowOf("192.168.0.7").row();
        // A module that is not listed gives an invalid index, whose row is -1.
        QVERIFY(row >= 0);
        QCOMPARE(bench.cell(row, 1), QStringLiteral("QRV-NETSER-K3X"));
        QCOMPARE(bench.cell(row, 2), QStringLiteral("00 1A 2B 3C 00 07"));
        QCOMPARE(bench.cell(row, 3), QStringLiteral("2002"));
    }

    void rowsInArrivalOrderAndDuplicatesDropped() {
        MainWindowBench bench;
        bench.search(4);
        // The module ending in 0x33 comes before the one ending in 0x11, so sorting by address
        // would swap rows 4 and 5. The third reply repeats the first one's address and MAC under
        // another name, and must neither add a row nor rename the old one: 4 + 3 - 1 = 6.
        bench.sendFromStranger(searchReply(0x33, "third"));
        bench.sendFromStranger(searchReply(0x11, "first"));
        bench.sendFromStranger(searchReply(0x33, "again, other name"));
        QCOMPARE(bench.rows(), 6);
        QCOMPARE(bench.cell(4, 1), QStringLiteral("third"));
        QCOMPARE(bench.cell(5, 1), QStringLiteral("first"));
        QCOMPARE(bench.panel(StatusPanel::DeviceCount), QStringLiteral(" On-line Device NUM:6"));
        QCOMPARE(bench.window->DeviceRecords().count(), 6);
        // Records share their index with the rows and keep the reply byte for byte.
        QCOMPARE(*bench.window->DeviceRecords().record(4), searchReply(0x33, "third"));
    }

    // Module names fit beside the MAC and an address of a private network; no text is cut.
    void noCellOfTheListIsCut() {
        MainWindowBench bench;
        bench.search(4);
        QByteArray longAddress = searchReply(0xDF, "QRV-NETSER-K3X");
        longAddress.replace(5, 4, QByteArray::fromHex("c0a80ac8")); // 192.168.10.200
        bench.sendFromStranger(longAddress);
        QTRY_COMPARE(bench.rows(), 5);
        QTreeView* list = bench.list();
        const QFontMetrics metrics(list->font());
        // Item views keep the focus frame margin plus one pixel free on both sides of a text. A
        // frame margin of 2 gives 2 * (2 + 1) = 6 pixels, and a column that is only as wide as the
        // text itself would already cut it.
        const int margins =
            2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        for (int row = 0; row < bench.rows(); ++row) {
            for (int column = 0; column < 4; ++column) {
                const QModelIndex cell = list->model()->index(row, column);
                const QString text = cell.data().toString();
                // The text is passed as the failure message, to tell which cell is too narrow.
                QVERIFY2(list->visualRect(cell).width() >=
                             metrics.horizontalAdvance(text) + margins,
                         qPrintable(text));
            }
        }
    }

    // The accessible names of the cells are their texts, as a screen reader reads them.
    void cellsAreNamedByTheirTexts() {
        MainWindowBench bench;
        bench.search(4);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bench.list());
        // Both pointers are checked first, as the loop calls through them.
        QVERIFY(list && list->tableInterface());
        const int row = bench.rowOf("192.168.0.7").row();
        for (int column = 0; column < 4; ++column) {
            QAccessibleInterface* cell = list->tableInterface()->cellAt(row, column);
            QVERIFY(cell);
            QCOMPARE(cell->text(QAccessible::Name), bench.cell(row, column));
        }
        QCOMPARE(bench.cell(row, 1), QStringLiteral("QRV-NETSER-K3X"));
    }

    // The filter drops the 36-byte search replies and lets the four-byte search through, so the
    // echo is the only thing the window receives. The hint on panel 0 serves as a witness: a
    // datagram that is handled would replace or clear it.
    void ownEchoChangesNothing() {
        MainWindowBench bench;
        // Only the PC's own echo comes back: the modules' answers are lost.
        bench.lan.lan().setDropFilter([](const platform::Datagram& datagram,
                                         const platform::Ipv4Address&,
                                         quint16) { return datagram.data.size() == 36; });
        bench.click(control::btn_Read); // no module selected: a text on panel 0 to watch
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_NoTarget"));
        bench.click(control::btn_Search);
        bench.settle();
        QCOMPARE(bench.heard.size(), 1); // the search left, and came back to the PC too
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_NoTarget"));
        // The same four bytes from another address are a status reply to ignore.
        bench.sendFromStranger(QByteArray::fromHex("ff010102"));
        // The cleared panel shows that the echo was recognised by its sender and not by its bytes.
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), QString());
    }

    // A four-byte status is judged by its second byte first: with 02 there it only clears the
    // panel, although it ends in 4b as the ACK does. Two bytes are a check error only if the first
    // is 0x45, the letter E, and the second is then shown as two upper-case hex digits.
    void replyTexts_data() {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("panel0");
        QTest::newRow("ACK") << QByteArray::fromHex("ff01774b") << " ACK.";
        QTest::newRow("other error") << QByteArray::fromHex("ff010045") << " Other Error.";
        QTest::newRow("password error")
            << QByteArray::fromHex("ff010050") << " UsrName or Password Error!";
        QTest::newRow("status with byte 1 = 2 clears") << QByteArray::fromHex("ff02004b") << "";
        QTest::newRow("check error") << QByteArray::fromHex("4507") << " Check Error:07";
        QTest::newRow("check error code 5A") << QByteArray::fromHex("455a") << " Check Error:5A";
        QTest::newRow("two bytes not E clear") << QByteArray::fromHex("4607") << "";
        QTest::newRow("unknown data") << QByteArray(22, '\x13') << " Receive unknown: Length:22";
        // A datagram without data is still a datagram, and must be reported and not skipped.
        QTest::newRow("empty datagram") << QByteArray() << " Receive unknown: Length:0";
        QTest::newRow("36 bytes, not a search reply") << QByteArray(36, '\0') << "";
    }
    void replyTexts() {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, panel0);
        MainWindowBench bench;
        // With nothing selected this puts a hint on panel 0, so the rows that expect an empty text
        // prove that the panel was cleared and not merely never written.
        bench.click(control::btn_Read);
        bench.sendFromStranger(datagram);
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), panel0);
        QCOMPARE(bench.panel(StatusPanel::SearchPort), QStringLiteral(" Search Port:1901"));
        // Even the 36 zero bytes, which have the right length for a search reply, must not add a
        // row.
        QCOMPARE(bench.rows(), 0);
    }

    void anyLengthAndContentIsHandled() {
        MainWindowBench bench;
        // These lengths lie beside or between the ones the window knows: 36, 193 and 256 are left
        // out here, as are 2 and 4. Each must end as unknown data whatever the bytes are.
        for (int length : {1, 3, 5, 35, 37, 192, 194, 255, 257, 1400}) {
            bench.sendFromStranger(QByteArray(length, '\xff'));
            QCOMPARE(bench.panel(StatusPanel::CommandOutcome),
                     " Receive unknown: Length:" + QString::number(length));
        }
        // The lengths 193 and 256 are taken as answers to a read by their size alone. Filling them
        // with ff and 00 checks that extreme values in the fields do no harm to the panels.
        bench.sendFromStranger(QByteArray(193, '\xff'));
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_BeenRead"));
        bench.sendFromStranger(QByteArray(256, '\0'));
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_BeenRead"));
        QCOMPARE(bench.find<QComboBox>(PortControlName(control::cbb_WorkMode, 0))->currentIndex(),
                 0);
    }

    void selectingA2002ModuleReadsIt() {
        MainWindowBench bench;
        bench.search(4);
        // Drops the search traffic, so that the single datagram counted below is the read.
        bench.heard.clear();
        bench.clickRow("192.168.0.7");
        QCOMPARE(bench.window->SelectedIP(), QStringLiteral("192.168.0.7"));
        QCOMPARE(bench.window->SelectedMAC(), QStringLiteral("00 1A 2B 3C 00 07"));
        // The raw record holds the MAC at bytes 9 to 14, the place where searchReply() writes it
        // too.
        QCOMPARE(bench.window->SelectedRecord()->mid(9, 6).toHex(), QByteArray("001a2b3c0007"));
        // The reply is handled only when the event loop runs again, so directly after the click
        // the panel still shows the sending text and the timer is running.
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_Sending"));
        QVERIFY(bench.overtime()->isActive());
        QCOMPARE(bench.overtime()->interval(), 3000);
        QTRY_COMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_BeenRead"));
        // The reply must stop the timer, or a time-out text would later replace the success.
        QVERIFY(!bench.overtime()->isActive());
        QCOMPARE(bench.heard.size(), 1);
        // The read command is ff 13 03 followed by the MAC of the chosen module, which picks it
        // out on the network.
        QCOMPARE(bench.heard.first().left(9).toHex(' '), QByteArray("ff 13 03 00 1a 2b 3c 00 07"));
        QCOMPARE(bench.text(control::edt_StaticIP), QStringLiteral("192.168.0.7"));
    }

    void selectingA2001ModuleOnlyWarns() {
        MainWindowBench bench;
        bench.search(4);
        bench.heard.clear();
        // This module reports version 2001. It is selected like the others, but nothing is sent to
        // it and the user is told to upgrade.
        bench.clickRow("192.168.0.9");
        bench.settle();
        QVERIFY(bench.heard.isEmpty());
        QCOMPARE(bench.desktop.messages.size(), 1);
        QCOMPARE(bench.desktop.messages.first().text, en("lang_Hint_UpPleaseUpgrade"));
        QCOMPARE(bench.window->SelectedIP(), QStringLiteral("192.168.0.9"));
    }

    // The highlighted row is the command target, however the highlight got there: each key
    // chooses once, as a click does (the read, or the notice for firmware below 2002).
    // A keyboard user starts on the list, and Tab leads to "Search Device".
    void startsOnTheListAndTabLeadsToTheSearch() {
        MainWindowBench bench;
        QApplication::setActiveWindow(bench.window.get());
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // check has to wait for the activation.
        QVERIFY(QTest::qWaitForWindowActive(bench.window.get()));
        QCOMPARE(QApplication::focusWidget(), bench.list());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), bench.find(QString::fromLatin1(control::btn_Search)));
    }

    void keysChooseTheHighlightedRow_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Up") << int(Qt::Key_Up);
        QTest::newRow("Home") << int(Qt::Key_Home);
        QTest::newRow("End") << int(Qt::Key_End);
        QTest::newRow("PageDown") << int(Qt::Key_PageDown);
        QTest::newRow("PageUp") << int(Qt::Key_PageUp);
        QTest::newRow("Return on the same row") << int(Qt::Key_Return);
    }
    void keysChooseTheHighlightedRow() {
        QFETCH(int, key);
        MainWindowBench bench;
        bench.search(4);
        QTreeView* list = bench.list();
        // Row 1 of four has neighbours on both sides, so every key except Return moves the
        // highlight: Up and Home to row 0, Down to row 2, End to row 3.
        const int start = 1;
        bench.clickRow(bench.cell(start, 0));
        bench.settle();
        // The click that sets the start row has caused a read or a notice of its own. Both lists
        // are emptied so that the counts below belong to the key alone.
        bench.heard.clear();
        bench.desktop.messages.clear();
        QTest::keyClick(list, Qt::Key(key));
        const int highlighted = list->currentIndex().row();
        QVERIFY(list->selectionModel()->isRowSelected(highlighted));
        // Return has to choose the row again without moving; every other key must have left it.
        QCOMPARE(highlighted == start, key == Qt::Key_Return);
        const QByteArray mac = bench.cell(highlighted, 2).toLatin1();
        QCOMPARE(bench.window->SelectedMAC(), QString::fromLatin1(mac));
        QCOMPARE(bench.window->SelectedIP(), bench.cell(highlighted, 0));
        bench.settle();
        // Which module stands in the row depends on the key and on the order of arrival, so the
        // expected effect is taken from the version shown there: a read from 2002 on, otherwise
        // one notice and no datagram.
        if (bench.cell(highlighted, 3).toInt() >= 2002) {
            QCOMPARE(bench.heard.size(), 1);
            // Seven bytes from byte 2 are the command 03 and the MAC. The list shows hex digits in
            // upper case and toHex() gives lower case, hence the conversion.
            QCOMPARE(bench.heard.first().mid(2, 7).toHex(' ').toUpper(), "03 " + mac);
        } else {
            QVERIFY(bench.heard.isEmpty());
            QCOMPARE(bench.desktop.messages.size(), 1);
        }
        bench.heard.clear();
        // The reset proves that the highlighted row is the real target: its MAC stands in bytes 3
        // to 8 of the command, also for a module that was not read.
        bench.click(control::btn_Reset);
        QTRY_COMPARE(bench.heard.size(), 1);
        QCOMPARE(bench.heard.first().mid(3, 6).toHex(' ').toUpper(), mac);
    }

    void clickOutsideTheRowsClearsTheSelectionTexts() {
        MainWindowBench bench;
        bench.readModule("192.168.0.7");
        // Three pixels above the lower edge of the list there is no row, as four rows do not fill
        // it.
        QTest::mouseClick(bench.list()->viewport(), Qt::LeftButton, {},
                          QPoint(5, bench.list()->viewport()->height() - 3));
        QVERIFY(bench.window->SelectedMAC().isEmpty());
        QVERIFY(bench.window->SelectedRecord()); // kept for the upgrade
        // Commands go by the selected MAC, so with that text empty the reset is refused even
        // though the record is still there.
        bench.click(control::btn_Reset);
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), en("lang_Hint_NoTarget"));
    }

    void newSearchForgetsTheSelection() {
        MainWindowBench bench;
        bench.readModule("192.168.0.7");
        bench.click(control::btn_Search);
        QVERIFY(bench.window->SelectedMAC().isEmpty());
        // A new search drops the record as well, unlike a click beside the rows. This is checked
        // before the event loop runs, so no reply has come in yet.
        QVERIFY(!bench.window->SelectedRecord());
        // Four rows and not eight: the old list is emptied and filled again.
        QTRY_COMPARE(bench.rows(), 4);
    }

    void twoPortReplyHidesThePortTwoPage() {
        MainWindowBench bench;
        auto* pages = bench.find<QTabWidget>(control::pgc1);
        // The page keeps its index while its tab is hidden, so the index can be taken once, before
        // the first read.
        const int ts3 = pages->indexOf(bench.find(control::ts3));
        bench.readModule("192.168.0.8");
        QVERIFY(!pages->isTabVisible(ts3));
        bench.clickRow("192.168.0.7");
        // Hiding must be undone by the next reply with three ports. clickRow() returns before that
        // reply is handled, so the check waits for it.
        QTRY_VERIFY(pages->isTabVisible(ts3));
    }

    void noAnswerShowsTheTimeOut() {
        MainWindowBench bench;
        bench.search(4);
        // Set only after the search, and aimed at 256 bytes, the size of this module's read reply:
        // the read leaves but its answer is lost.
        bench.lan.lan().setDropFilter([](const platform::Datagram& datagram,
                                         const platform::Ipv4Address&,
                                         quint16) { return datagram.data.size() == 256; });
        bench.clickRow("192.168.0.7");
        QVERIFY(bench.overtime()->isActive());
        // start(0) replaces the interval of the running timer, so the window's own time-out path
        // runs without a wait of three seconds.
        bench.overtime()->start(0); // the 3000 ms elapse at once
        QTRY_COMPARE(bench.panel(StatusPanel::CommandOutcome),
                     QStringLiteral(" Receive over time."));
        QVERIFY(!bench.overtime()->isActive());
    }

    // What the unattended search-and-read waits for: one signal per read, true only when
    // the panels show the reply.
    void readFinishedTellsHowTheReadEnded_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("ok");
        QTest::newRow("read") << "192.168.0.7" << true << true;
        QTest::newRow("no answer") << "192.168.0.7" << false << false;
        // The module answers, but with a refusal: an answer alone does not make a read successful.
        QTest::newRow("password refused") << "192.168.0.10" << true << false;
    }
    void readFinishedTellsHowTheReadEnded() {
        QFETCH(QString, module);
        QFETCH(bool, answered);
        QFETCH(bool, ok);
        MainWindowBench bench;
        bench.search(4);
        if (!answered)
            bench.lan.lan().setDropFilter([](const platform::Datagram& datagram,
                                             const platform::Ipv4Address&,
                                             quint16) { return datagram.data.size() == 256; });
        // Connected after the search and before the click, so that it catches the signal of this
        // one read.
        QSignalSpy finished(bench.window.get(), &Tfrm_Main::readFinished);
        bench.clickRow(module);
        if (!answered)
            bench.overtime()->start(0); // the 3000 ms elapse at once
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), ok);
        // Time for a second signal to show up: a reply and a time-out must not both report the end
        // of the same read.
        bench.settle();
        QCOMPARE(finished.size(), 1);
    }

    void webPageOfTheSelectedModule() {
        MainWindowBench bench;
        bench.readModule("192.168.0.7");
        bench.find<QLineEdit>(control::edt_HTTPServerPort)->setText("80");
        bench.click(control::btn_Open);
        QCOMPARE(bench.desktop.arpFlushes, 1);
        QCOMPARE(bench.desktop.openedUrls, QList<QUrl>{QUrl("http://192.168.0.7:80")});
    }

    // The flush counts show the order of the checks. An empty port stops everything before the
    // flush; a missing selection or a bad port is found only after it. Just the missing selection
    // is told to the user, while a bad port leaves panel 0 empty.
    void webPageButtonRefusals_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("httpPort");
        QTest::addColumn<int>("flushes");
        QTest::addColumn<QString>("panel0");
        QTest::newRow("empty HTTP port does nothing at all") << true << "" << 0 << "";
        QTest::newRow("no row selected") << false << "80" << 1 << en("lang_Hint_NoTarget");
        QTest::newRow("port not a number") << true << "8a" << 1 << "";
        QTest::newRow("port above 65535") << true << "70000" << 1 << "";
    }
    void webPageButtonRefusals() {
        QFETCH(bool, selected);
        QFETCH(QString, httpPort);
        QFETCH(int, flushes);
        QFETCH(QString, panel0);
        MainWindowBench bench;
        bench.search(4);
        if (selected)
            bench.clickRow("192.168.0.9"); // 2001: selected without a read
        // Written into the field directly, so that values such as "8a" and "70000" reach the
        // button's own check.
        bench.find<QLineEdit>(control::edt_HTTPServerPort)->setText(httpPort);
        bench.click(control::btn_Open);
        QCOMPARE(bench.desktop.arpFlushes, flushes);
        QVERIFY(bench.desktop.openedUrls.isEmpty());
        QCOMPARE(bench.panel(StatusPanel::CommandOutcome), panel0);
    }

    // Texts made of a key and a count follow the language too, and so do Qt's own.
    void deviceCountAndQtTextsFollowLanguage() {
        MainWindowBench bench;
        bench.search(4);
        QCOMPARE(bench.panel(StatusPanel::DeviceCount), QStringLiteral(" On-line Device NUM:4"));
        // The count is kept apart from its words: the same 4 has to appear again in the other
        // language without a new search.
        bench.trigger(control::mniEnglish1);
        QCOMPARE(bench.panel(StatusPanel::DeviceCount), QStringLiteral(" 在线设备数：4"));
        // Qt's Chinese texts are a separate file that may not be installed. Without it this one
        // check is left out and the others still run.
        if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm"))
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                     QStringLiteral("取消"));
        bench.trigger(control::mniEnglish1);
        QCOMPARE(bench.panel(StatusPanel::DeviceCount), QStringLiteral(" On-line Device NUM:4"));
        // Back in English no translation may remain installed, and translate() then returns the
        // source text itself.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    void portInUseThenFreed() {
        // The first window holds the search port from its start. Its bench also owns the network
        // and the desktop that the second window uses, so it must outlive that window.
        MainWindowBench first;
        // A second window on the same PC finds the port taken.
        Tfrm_Main second(first.lan.pcNetwork(), first.programDir.path());
        auto* panel2 = second.findChild<QLabel*>(StatusPanelName(StatusPanel::SearchPort));
        QCOMPARE(panel2->text(), QStringLiteral(" 1901 Port In Use!"));
        // Said in the window once it is up: the port, the remedy and where to change it.
        QTRY_COMPARE(first.desktop.messages.size(), 1);
        // The message appears only once the event loop runs, after the constructor has returned,
        // which is why its arrival is waited for above.
        const QString said = first.desktop.messages.first().text;
        QVERIFY2(said.startsWith("Search port 1901 is held by another program."), qPrintable(said));
        QVERIFY2(said.contains("Another copy of devcfg may be running"), qPrintable(said));
        QVERIFY2(said.endsWith("Device -> Search Port config"), qPrintable(said));
        // The tool tip keeps the full text at hand after the message has been dismissed.
        QCOMPARE(panel2->toolTip(), said);
        QTest::mouseClick(second.findChild<QWidget*>(control::btn_Search), Qt::LeftButton);
        // A search while the port is still taken tries again to bind it and reports one error that
        // names the port.
        QCOMPARE(first.desktop.errors.size(), 1);
        QVERIFY(first.desktop.errors.first().contains("1901"));
        // Once the port is free, the next search binds it and replies come in.
        first.window.reset();
        // The first window is gone and its socket with it. The same button must now succeed
        // without a restart of the second window.
        QTest::mouseClick(second.findChild<QWidget*>(control::btn_Search), Qt::LeftButton);
        const QAbstractItemModel* rows = second.findChild<QTreeView*>(control::lv1)->model();
        QTRY_COMPARE(rows->rowCount(), 4);
        // Still the one error from before: the search that succeeded added none.
        QCOMPARE(first.desktop.errors.size(), 1);
    }
};

int main(int argc, char* argv[]) {
    // The application object has to exist before the first window is built and outlive the last,
    // so it is made first in main and not inside the test class.
    platform::GuardedApplication app(argc, argv);
    TestSearch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_search.moc"
