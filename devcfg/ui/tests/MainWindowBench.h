// The main window on the demo LAN, in English, with a recording desktop, the login dialog
// and a listener on a host of its own that hears every broadcast the window sends. The
// listener also plays a stranger on the LAN that sends the window hand-made datagrams.
#pragma once

#include "ControlNames.h"
#include "FakeDesktop.h"
#include "ModuleSimulator.h"
#include "TestFiles.h"
#include "frmLog.h"
#include "frmMain.h"
#include "frmUpgrade.h"
#include "untLang.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace devcfg {

class MainWindowBench {
public:
    static inline const platform::Ipv4Address StrangerAddress{QStringLiteral("192.168.0.50")};

    // programIni: the settings the window starts from (English by default).
    explicit MainWindowBench(const QByteArray& programIni = "[System]\r\nLanguage=0\r\n") {
        testfiles::writeAll(programDir.filePath(QStringLiteral("program.ini")), programIni);
        stranger = lan.addHost(StrangerAddress).createSocket();
        stranger->bind(DefaultSearchPort);
        QObject::connect(
            stranger.get(), &platform::UdpSocket::received,
            [this](const platform::Datagram& datagram) { heard.append(datagram.data); });
        window = std::make_unique<Tfrm_Main>(lan.pcNetwork(), programDir.path());
        log = new Tfrm_Log(window->Settings(), window.get());
        upgrade = new Tfrm_Upgrade(lan.pcNetwork(), UpgradeSelectionOf(*window), window.get());
        window->SetDialogs(nullptr, log, upgrade);
        window->show();
    }

    template <typename T = QWidget> T* find(const QString& name) const {
        T* found = window->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    QString panel(devcfg::StatusPanel which) const {
        return find<QLabel>(devcfg::StatusPanelName(which))->text();
    }
    QString text(const QString& edit) const { return find<QLineEdit>(edit)->text(); }
    QTreeView* list() const { return find<QTreeView>(QString::fromLatin1(control::lv1)); }
    int rows() const { return list()->model()->rowCount(); }
    QString cell(int row, int column) const {
        return list()->model()->index(row, column).data().toString();
    }
    // The row whose IP column reads ip; invalid when there is none.
    QModelIndex rowOf(const QString& ip) const {
        const QModelIndexList found = list()->model()->match(
            list()->model()->index(0, 0), Qt::DisplayRole, ip, 2, Qt::MatchExactly);
        return found.size() == 1 ? found.first() : QModelIndex();
    }
    QTimer* overtime() const { return find<QTimer>(QString::fromLatin1(control::tmr_Overtmr)); }

    // Through the application's event dispatch, as a user's click would go.
    void click(const QString& button) { QTest::mouseClick(find(button), Qt::LeftButton); }
    // Queued, so an error escaping the handler reaches the general report as in the program.
    void trigger(const QString& entry) {
        QMetaObject::invokeMethod(find<QAction>(entry), &QAction::trigger, Qt::QueuedConnection);
        settle();
    }
    // Lets every datagram in flight arrive and be answered.
    static void settle() { QTest::qWait(30); }

    void search(int expectedRows) {
        click(QString::fromLatin1(control::btn_Search));
        QTRY_COMPARE_WITH_TIMEOUT(rows(), expectedRows, 2000);
        settle();
    }
    void clickRow(const QString& ip) {
        const QModelIndex row = rowOf(ip);
        if (!row.isValid())
            qFatal("no row %s", qPrintable(ip));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(row).center());
    }
    // Searches, clicks the module's row and waits for its configuration.
    void readModule(const QString& ip) {
        search(4);
        heard.clear();
        clickRow(ip);
        QTRY_COMPARE_WITH_TIMEOUT(panel(devcfg::StatusPanel::CommandOutcome),
                                  GetLangText(QStringLiteral("lang_Hint_BeenRead")), 2000);
    }
    void sendFromStranger(const QByteArray& datagram) {
        stranger->send(datagram, sim::DemoLan::PcAddress, DefaultSearchPort);
        settle();
    }

    QTemporaryDir programDir;
    platform::FakeDesktop desktop;
    sim::DemoLan lan;
    std::unique_ptr<platform::UdpSocket> stranger;
    QList<QByteArray> heard; // what the window broadcast, in order
    std::unique_ptr<Tfrm_Main> window;
    Tfrm_Log* log = nullptr;
    Tfrm_Upgrade* upgrade = nullptr;
};

} // namespace devcfg
