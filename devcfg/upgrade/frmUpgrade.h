// The firmware upgrade dialog: the target module and the image file, the Program and Exit
// buttons, the status line and the progress bar. The exchange itself is UpgradeExchange.
//
// The 17 controls by objectName: grp1, lbl_IP, edt_IP, lbl_MAC, edt_MAC, grp2,
// edt_BinFileName, btn_Browse, btn_Program, btn_Exit, lbl_Info, pb1, bvl1 (widgets);
// tmr_TmrOut (the exchange's time-out QTimer) and idpsrvr1 (the UpgradeExchange, which
// holds the four sockets) as children; dlgOpen1 is platform::desktop().openFileName with
// the filter "*.bin", and idpwtch1 is UdpNetwork::interfaceFacing (the PC's address on the
// interface that faces the target).
#pragma once

#include "PC1_128.h"
#include "UpgradeExchange.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QFrame;

namespace devcfg {

// What the dialog reads of the main window's search list, each time it needs it. Any of
// them may be left empty: it then reads as nothing chosen and an empty list.
struct UpgradeSelection {
    std::function<QString()> SelectedIP;
    std::function<QString()> SelectedMAC;
    // The chosen row's 36-byte search reply; nullopt when none is chosen since the last
    // search.
    std::function<std::optional<QByteArray>()> SelectedRecord;
    // Every listed 36-byte search reply, in the order of the rows.
    std::function<QList<QByteArray>()> DeviceRecords;
};

class Tfrm_Upgrade : public QDialog {
    Q_OBJECT
public:
    Tfrm_Upgrade(platform::UdpNetwork& network, UpgradeSelection selection,
                 QWidget* parent = nullptr);

    // The ImageKey setting; DefaultImageKey until set.
    void setImageKey(const PC1Key& key);
    void setTimings(const UpgradeTimings& timings);

    // The "Firmware upgrade" menu command calls this before showing the dialog: with a
    // module chosen in the list, its IP and MAC texts go into the target fields.
    void TakeSelection();

    // Esc: as Exit, refused while an upgrade runs.
    void reject() override;

    // The status line's last message again, in the language now in use.
    void RetranslateInfo();

protected:
    // The window manager's close box: as Exit, refused while an upgrade runs.
    void closeEvent(QCloseEvent* event) override;
    // Each showing starts with an empty status line and bar.
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void btn_BrowseClick();
    void btn_ProgramClick();
    void btn_ExitClick();
    void report(UpgradeMessage message, const QString& detail);
    void showBlockedPort(const UpgradeExchange::BlockedPort& blocked);
    void setRunning(bool running);

    UpgradeSelection selection;
    UpgradeExchange* exchange;

    QGroupBox* grp1;
    QLabel* lbl_IP;
    QLineEdit* edt_IP;
    QLabel* lbl_MAC;
    QLineEdit* edt_MAC;
    QGroupBox* grp2;
    QLineEdit* edt_BinFileName;
    QPushButton* btn_Browse;
    QPushButton* btn_Program;
    QPushButton* btn_Exit;
    QFrame* bvl1;
    QLabel* lbl_Info;
    QProgressBar* pb1;
    // What the status line shows, to say it again after a language switch: a message of
    // the exchange, or a blocked port.
    std::optional<std::pair<UpgradeMessage, QString>> shownInfo;
    std::optional<UpgradeExchange::BlockedPort> shownBlocked;
};

} // namespace devcfg
