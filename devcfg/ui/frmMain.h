// devcfg's main window: the search list of found modules, the base panel and the three
// port pages, the command buttons, the menus and the status bar. It owns the one UDP
// socket on the search port; every reply goes through ParseReply.
#pragma once

#include "MainFormTags.h"
#include "UdpSocket.h"
#include "untConfigRecord.h"
#include "untIni.h"
#include "untUDPRead.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeView;

namespace devcfg {

class SearchListModel;
class Tfrm_Log;
class Tfrm_Upgrade;
class LocalSerialPorts;
struct UpgradeSelection;

class Tfrm_Main : public QMainWindow {
    Q_OBJECT
public:
    // programDir holds program.ini and lang.txt.
    Tfrm_Main(platform::UdpNetwork& network, const QString& programDir, QWidget* parent = nullptr);
    ~Tfrm_Main() override;

    // The dialogs the menus and replies open, created after this window; any may be null.
    void SetDialogs(QDialog* about, Tfrm_Log* log, Tfrm_Upgrade* upgrade);

    ToolSettings& Settings() { return settings; }
    const QString& SelectedIP() const { return selectedIP; }
    const QString& SelectedMAC() const { return selectedMAC; }
    // The chosen module's 36-byte search reply; nullptr before the first choice.
    const QByteArray* SelectedRecord() const;
    const DeviceRecordList& DeviceRecords() const;
    const ConfigImage& CurrentConfigImage() const { return configImage; }

    // (Re)binds the socket on the search port and reports the outcome on panel 2.
    void SetupUdpServer();
    // Handles one received datagram as a module reply.
    void ParseReply(const QByteArray& datagram, const platform::Ipv4Address& sender);

    void UpdateAddrTypeFields();
    void UpdatePortFields(int port);
    void ClearAllEdits();

    // Handlers.
    void btn_SearchClick();
    void btn_OpenClick();
    void CommandButtonClick(); // the eight buttons with a CommandTag
    void btn_DefaultClick();
    void cbb_AddrTypeChange();
    void cbb_WorkModeChange(); // the three work-mode lists (WorkModeListTag)
    void lv1Click();
    void tmr_OvertmrTimer();
    void DeviceMenuClick(); // the "Device" entries with a MenuTag
    void mniEnglish1Click();
    void mniN2Click(); // "About"
    // The configuration file of the module read last, and one read into the panels.
    void mniExportClick();
    void mniImportClick();
    // The interface the broadcasts leave by; empty or unknown: all interfaces.
    void ChooseInterface(const QString& name);

signals:
    // A read of the chosen module's configuration (RunCommand with Read or ReadTemporary)
    // ended: ok when the reply is shown in the panels, false when it was refused, not sent
    // or timed out.
    void readFinished(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PortPage {
        QWidget* ts;
        QComboBox *cbb_BaudRate, *cbb_P, *cbb_D, *cbb_S, *cbb_FlowControl, *cbb_WorkMode,
            *cbb_TCPStyle, *cbb_ModbusTCP;
        QLineEdit *edt_LocalPort, *edt_RemotePort, *edt_TCPSvrCount, *edt_RemoteIP, *edt_TimeOut,
            *edt_UARTTime, *edt_UARTLength;
        QLabel *lbl_TCPSvrCount, *lbl_TCPSvrCount_Info, *lbl_TCPStyle, *lbl_ModbusTCP,
            *lbl_RemoteIP;
        QCheckBox* chk_RFC2217;
        QPushButton *btn_SaveCOM, *btn_LocalSerial;
    };

    void CreateControls();
    void CreateMenu();
    QGroupBox* CreateSearchGroup();
    QGroupBox* CreateBaseGroup();
    QTabWidget* CreatePortPages();
    QWidget* CreatePortPage(int port);
    void CreateStatusBar();
    void ListMouseReleased(const QMouseEvent& release);
    QPushButton* AddButton(QWidget* parent, const QString& name, CommandTag tag = CommandTag::None);

    void RunCommand(CommandTag tag);
    void RetryRefusedCommand();
    // Both throw when they fail; the handlers hand the error to the general report.
    void SendSearch();
    void ChangeSearchPort();
    // False when nothing left the socket.
    bool SendCommand(quint8 code, const QByteArray& payload = {});
    bool EnsureBound(QString* error);
    void ReportPortInUse();
    void ShowModal(QDialog* dialog);

    void ShowBatch();
    void FitColumns(int rows);
    void DeferStatus(StatusPanel panel, const QString& text);
    void ShowConfigReply(const QByteArray& reply);
    void FinishRead(bool ok); // emits readFinished when a read is waiting for its reply
    void ShowPanels(const QByteArray& image); // 193 or 256 bytes
    void CreateFileAndInterfaceEntries(QMenu* device);
    void FillInterfaceMenu();
    void ShowBaseRecord(const BaseSettings& base);
    void ShowPortRecord(int port, const PortSettings& values);
    BaseSettings BasePanelValues() const;
    PortSettings PortPageValues(int port) const;
    QLabel* statusLabel(StatusPanel panel) const;
    void SetStatus(StatusPanel panel, const QString& text);
    void OpenLocalSerialPort(int port);
    // The key's text followed by suffix, said again in the new language after a switch.
    void SetStatus(StatusPanel panel, const char* key, const QString& suffix = QString());
    void RetranslateStatus();
    QString SearchPortText() const;

    platform::UdpNetwork& network;
    std::unique_ptr<platform::UdpSocket> socket;
    ToolSettings settings;
    QString selectedIP, selectedMAC;
    int selectedRecordIndex = -1; // into DeviceRecords, which only a new search empties
    ConfigImage configImage{};
    int configReplySize = 0;       // of the last configuration reply; 0 before the first
    QMenu* mniInterface = nullptr; // "Device" → the interface the broadcasts leave by
    bool closed = false;
    struct SentCommand {
        quint8 code;
        QByteArray payload;
    };
    std::optional<SentCommand> lastCommand, refusedCommand;
    bool m_mouseChoosing = false; // a button is down on the search list
    bool m_choiceMade = false;    // the highlight moved since the last press
    bool m_readPending = false;   // a read was sent and neither answered nor timed out

    QDialog* frm_About = nullptr;
    Tfrm_Log* frm_Log = nullptr;
    Tfrm_Upgrade* frm_Upgrade = nullptr;

    QTreeView* lv1; // the search list: a row per module that answered
    // DeviceRecords and the rows of lv1. Replies that came in one burst become rows and
    // status texts together once the burst is handled: one by one, a search of thousands
    // of modules spends most of its time in the list and the status bar.
    SearchListModel* m_searchList;
    std::array<std::optional<QString>, StatusPanels.size()> m_deferredStatus;
    bool m_batchDue = false;
    int m_fittedRows = 0;                 // rows FitColumns has seen
    std::array<qreal, 2> m_columnNeeds{}; // widest address and MAC listed since start
    std::vector<qreal> m_advances;        // of the list font's ASCII characters
    QPushButton *btn_Search, *btn_Open, *btn_Read, *btn_ReadTemp, *btn_Reset, *btn_SaveConfig,
        *btn_Default, *btn_BaseSave;
    QGroupBox *grp_SearchList, *grp_BaseSave;
    QLineEdit *edt_LocationURLPort, *edt_HTTPServerPort, *edt_Id, *edt_IdType, *edt_username,
        *edt_password, *edt_ModName, *edt_UserMAC, *edt_StaticIP, *edt_GatewayIP, *edt_SubnetMask;
    QComboBox* cbb_AddrType;
    QLabel *lbl_StaticIP, *lbl_GatewayIP, *lbl_SubnetMask;
    QTabWidget* pgc1;                   // the port pages ts1..ts3
    LocalSerialPorts* localSerialPorts; // bridges started from the port pages
    std::array<PortPage, PortCount> ports{};
    std::array<QLabel*, StatusPanels.size()> statusPanels{}; // by StatusPanel
    std::array<std::pair<const char*, QString>, StatusPanels.size()> statusTexts{};
    QTimer* tmr_Overtmr;
};

// What the upgrade dialog reads of the window's search list, whenever it needs it.
UpgradeSelection UpgradeSelectionOf(const Tfrm_Main& mainForm);

} // namespace devcfg
