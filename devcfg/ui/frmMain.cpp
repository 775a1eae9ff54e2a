/*
 * Builds the main window and runs the exchange with the modules over one UDP socket bound to the
 * search port. Choosing a list row sets the target MAC and IP; RunCommand turns a button's tag
 * into a command, which SendCommand broadcasts while starting the timeout timer. Replies come back
 * through ParseReply, which fills the list, the panels or the status bar. configImage links
 * reading and writing: a configuration reply is stored in it, and a write encodes a panel into it
 * and sends that slice. A read ends in FinishRead, whether by reply, error, failed send or
 * timeout.
 */
#include "frmMain.h"

#include "CliLanguage.h"
#include "ControlNames.h"
#include "Desktop.h"
#include "LocalSerialPorts.h"
#include "PortInUse.h"
#include "QRVVersion.h"
#include "QtTranslations.h"
#include "ScreenPlacement.h"
#include "SearchListModel.h"
#include "TypingLimit.h"
#include "frmLog.h"
#include "frmUpgrade.h"
#include "untLang.h"
#include "untPublic.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QtMath>

#include <stdexcept>
#include <utility>

namespace devcfg {
namespace {

// Lowest version whose configuration is read when its row is chosen: 2002 is read, 2001 gets the
// upgrade message instead (see lv1Click).
constexpr int SelectableVersion = 2002;
constexpr int MinimumNameWidth = 40;
// Lower bounds in pixels for the list columns. FitColumns widens the IP and MAC columns beyond
// them but does not go below.
constexpr int ClassicIpWidth = 80, ClassicNameWidth = 120, ClassicMacWidth = 110,
              ClassicVersionWidth = 54;
// 807 by 567 pixels. The panels placed in CreateControls fit inside: the port pages end at 430 +
// 370 = 800 across, and both lower edges lie at 562 (324 + 238 and 12 + 550).
constexpr QSize ClientSize(807, 586 - 19);

QString Text(const char* key) {
    return GetLangText(QString::fromLatin1(key));
}

// A maxLength of 0 or less leaves the edit without a limit, as for edt_Id. The limit applies to
// what the user types, so values set by ShowBaseRecord or ShowPortRecord stay whole.
QLineEdit* NewEdit(QWidget* parent, const QString& name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0)
        LimitTyping(edit, maxLength);
    return edit;
}

QComboBox* NewCombo(QWidget* parent, const QString& name, const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

QLabel* NewLabel(QWidget* parent, const QString& name, QWidget* buddy = nullptr) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// The label of a disabled control is shaded in the theme's colour for disabled text (a
// fixed silver would be unreadable on a dark theme, or vanish on a light one).
void ShadeLabel(QLabel* label, bool enabled) {
    // Starts from the application's palette and not from the label's own, so enabling a label
    // again drops the shade set earlier.
    QPalette palette = QApplication::palette(label);
    if (!enabled)
        palette.setColor(QPalette::WindowText,
                         palette.color(QPalette::Disabled, QPalette::WindowText));
    label->setPalette(palette);
}

// What a list cell needs beside its text: the style's text margins and a little air.
int CellPadding(const QWidget* view) {
    constexpr int Air = 2;
    // With a focus margin of 2 pixels this gives 2 * (2 + 1) + 2 = 8.
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + Air;
}

// Copies the bytes out of the image. SendCommand keeps the payload in lastCommand for a retry, and
// a later encode into the image must not change that copy.
QByteArray ImageBytes(const ConfigImage& image, int offset, int count) {
    return QByteArray(reinterpret_cast<const char*>(image.data()) + offset, count);
}

// An error that ends a handler goes to the general error report, and the program goes on.
// It is caught here, at the handler, because Qt's event dispatch is not exception-safe.
template <typename Handler> void ReportEscapedError(Handler handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        // The messages thrown in this file are made with toStdString, which yields UTF-8, so they
        // are decoded as UTF-8 here.
        platform::desktop().reportError(QString::fromUtf8(error.what()));
    }
}

// Qt's own dialogs and the texts shared with the command line (the configuration file's
// refusals) speak the window's language too.
void UseWindowLanguage(bool chinese) {
    platform::useQtTranslations(chinese);
    platform::setLanguage(chinese ? platform::Language::Chinese : platform::Language::English);
}

// The row has no parent yet; the grid it is added to with addLayout takes ownership of it.
QHBoxLayout* Centred(QWidget* widget) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    return row;
}

} // namespace

Tfrm_Main::Tfrm_Main(platform::UdpNetwork& network, const QString& programDir, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      network(network) {
    setObjectName(QString::fromLatin1(control::frm_Main));
    // The controls come first because the rest of the constructor writes into them: the status
    // panels take messages, and LoadSettings is handed this window and callbacks that update its
    // fields.
    CreateControls();
    localSerialPorts = new LocalSerialPorts({}, this);
    connect(localSerialPorts, &LocalSerialPorts::opened, this, [this](const QString& device) {
        SetStatus(StatusPanel::CommandOutcome, Text("lang_Hint_LocalSerialOpened") + device);
    });
    connect(localSerialPorts, &LocalSerialPorts::failed, this,
            [this](const QString& reason) { SetStatus(StatusPanel::CommandOutcome, reason); });

    InitLanguage(programDir);
    // The language found by InitLanguage serves as the starting value; LoadSettings may replace
    // it, and the result is then made current before the texts are applied.
    settings.IsChinese = IsChinese();
    LoadSettings(
        settings, programDir, this,
        {[this] { UpdateAddrTypeFields(); }, [this](int port) { UpdatePortFields(port); }});
    SetIsChinese(settings.IsChinese);
    UseWindowLanguage(settings.IsChinese);
    ApplyMainTexts(this, GetVersionText(), settings.SearchPort);
    // Read from the title after ApplyMainTexts has run. The message boxes opened through the
    // desktop interface use this name as their caption.
    QGuiApplication::setApplicationDisplayName(windowTitle());
    // Placed once the menu and the status bar carry their texts and so their heights.
    platform::placeOnScreen(this, ClientSize + QSize(0, menuBar()->sizeHint().height() +
                                                            statusBar()->sizeHint().height()));
    ChooseInterface(settings.Interface);
    // Comes last because it needs the loaded search port and writes its outcome to the status bar.
    SetupUdpServer();
}

Tfrm_Main::~Tfrm_Main() = default;

const QByteArray* Tfrm_Main::SelectedRecord() const {
    return DeviceRecords().record(selectedRecordIndex);
}

const DeviceRecordList& Tfrm_Main::DeviceRecords() const {
    return m_searchList->records();
}

// Meant to be called once, since a further call with a login dialog would add a second pair of
// connections and so a second retry. The dialogs may be null: the handlers test for that before
// using them.
void Tfrm_Main::SetDialogs(QDialog* about, Tfrm_Log* log, Tfrm_Upgrade* upgrade) {
    frm_About = about;
    frm_Log = log;
    frm_Upgrade = upgrade;
    if (log) {
        connect(log, &QDialog::accepted, this, &Tfrm_Main::RetryRefusedCommand);
        // Cancelling drops the refused command, so a later OK, for instance after opening the
        // dialog from the menu, does not send it.
        connect(log, &QDialog::rejected, this, [this] { refusedCommand.reset(); });
    }
}

// OK after a password error sends the refused command again, with the new pair.
void Tfrm_Main::RetryRefusedCommand() {
    // The stored command is taken out before it is sent. If the new pair is refused too,
    // ParseReply stores the command again and the dialog comes back; if nothing was refused, OK
    // just saves the pair.
    const std::optional<SentCommand> refused = std::exchange(refusedCommand, std::nullopt);
    if (refused && SendCommand(refused->code, refused->payload))
        SetStatus(StatusPanel::CommandOutcome, "lang_Hint_Sending");
}

// ---- Layout ----

void Tfrm_Main::CreateControls() {
    // The designed client size is the preferred one; on a smaller screen it scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QString::fromLatin1(control::scr_Client));
    // The area itself takes no focus, so the window starts on the search list and Tab
    // walks the controls as it did without the area.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The client widget grows with the scroll area but keeps at least ClientSize, so scroll bars
    // appear when the window is smaller than that. The panels themselves stay at their fixed
    // places.
    scroll->setWidgetResizable(true);
    auto* client = new QWidget(scroll);
    client->setObjectName(QString::fromLatin1(control::pnl_Client));
    client->setMinimumSize(ClientSize);
    scroll->setWidget(client);
    setCentralWidget(scroll);

    grp_SearchList = CreateSearchGroup();
    grp_SearchList->setParent(client);
    grp_SearchList->setGeometry(7, 8, 416, 313);
    grp_BaseSave = CreateBaseGroup();
    grp_BaseSave->setParent(client);
    grp_BaseSave->setGeometry(7, 324, 416, 238);
    pgc1 = CreatePortPages();
    pgc1->setParent(client);
    pgc1->setGeometry(430, 12, 370, 550);

    CreateMenu();
    CreateStatusBar();

    tmr_Overtmr = new QTimer(this);
    tmr_Overtmr->setObjectName(QString::fromLatin1(control::tmr_Overtmr));
    // SendCommand restarts the timer for each request it builds, and ParseReply stops it, so it
    // fires once when no reply has come in time.
    tmr_Overtmr->setSingleShot(true);
    tmr_Overtmr->setInterval(OvertimeMs);
    connect(tmr_Overtmr, &QTimer::timeout, this, &Tfrm_Main::tmr_OvertmrTimer);
}

// The tag is stored as a dynamic property, which CommandButtonClick reads back from the clicked
// button. A button given CommandTag::None has no such property and needs a handler of its own.
QPushButton* Tfrm_Main::AddButton(QWidget* parent, const QString& name, CommandTag tag) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    if (tag != CommandTag::None)
        button->setProperty("tag", int(tag));
    return button;
}

QGroupBox* Tfrm_Main::CreateSearchGroup() {
    auto* group = new QGroupBox;
    group->setObjectName(QString::fromLatin1(control::grp_SearchList));

    lv1 = new QTreeView(group);
    lv1->setObjectName(QString::fromLatin1(control::lv1));
    m_searchList = new SearchListModel(this);
    // The model is set before the column widths, the resize mode and the selection connection
    // below: the header has no sections without it, and setModel replaces the view's selection
    // model, which would leave an earlier connection on the old one.
    lv1->setModel(m_searchList);
    // Column fitting and the device count hang on rowsShown and not on single replies, so their
    // cost follows the updates of the list.
    connect(m_searchList, &SearchListModel::rowsShown, this, [this](int rows) {
        FitColumns(rows);
        SetStatus(StatusPanel::DeviceCount, "lang_Hint_DevNum", QString::number(rows));
    });
    lv1->setRootIsDecorated(false);
    lv1->setItemsExpandable(false);
    lv1->setUniformRowHeights(true);
    lv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv1->setSelectionMode(QAbstractItemView::SingleSelection);
    lv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv1->header()->setStretchLastSection(false);
    // The original window's widths, widened where the desktop's font needs more for a
    // version; the IP and MAC columns grow with the texts listed (FitColumns) and the name
    // takes what is left, so that the names fit beside them.
    const QFontMetricsF metrics(lv1->font());
    lv1->setColumnWidth(0, ClassicIpWidth);
    lv1->setColumnWidth(1, ClassicNameWidth);
    lv1->setColumnWidth(2, ClassicMacWidth);
    // The version column is measured with five digits. If they take 40.2 pixels and the padding is
    // 8, the need is 41 + 8 = 49 and the classic 54 wins; a larger font makes the measured width
    // win.
    lv1->setColumnWidth(
        3, std::max(ClassicVersionWidth,
                    qCeil(metrics.horizontalAdvance(QStringLiteral("00000"))) + CellPadding(lv1)));
    lv1->header()->setMinimumSectionSize(MinimumNameWidth);
    lv1->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Two filters are needed: mouse events arrive at the viewport, key events at the view itself.
    // eventFilter tells them apart by the watched object.
    lv1->viewport()->installEventFilter(this);
    lv1->installEventFilter(this);
    // The highlight is the command target: moved by the keyboard, it chooses its module as
    // a click does. A mouse choice is made once, when the button is released.
    connect(lv1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Records that the current press changed the highlight. While a mouse button is down the
        // choice waits for ListMouseReleased; otherwise it is made at once.
        m_choiceMade = true;
        if (!m_mouseChoosing)
            lv1Click();
    });

    btn_Search = AddButton(group, control::btn_Search);
    btn_Open = AddButton(group, control::btn_Open);
    btn_Read = AddButton(group, control::btn_Read, CommandTag::Read);
    btn_ReadTemp = AddButton(group, control::btn_ReadTemp, CommandTag::ReadTemporary);
    btn_Reset = AddButton(group, control::btn_Reset, CommandTag::Reset);
    btn_SaveConfig = AddButton(group, control::btn_SaveConfig, CommandTag::SaveConfig);
    btn_Default = AddButton(group, control::btn_Default);

    auto* layout = new QVBoxLayout(group);
    layout->addWidget(lv1);
    layout->addWidget(btn_Search);
    auto* middle = new QHBoxLayout;
    for (QPushButton* button : {btn_Open, btn_Read, btn_ReadTemp})
        middle->addWidget(button);
    layout->addLayout(middle);
    auto* bottom = new QHBoxLayout;
    for (QPushButton* button : {btn_Reset, btn_SaveConfig, btn_Default})
        bottom->addWidget(button);
    layout->addLayout(bottom);

    connect(btn_Search, &QPushButton::clicked, this, &Tfrm_Main::btn_SearchClick);
    connect(btn_Open, &QPushButton::clicked, this, &Tfrm_Main::btn_OpenClick);
    // These four share one handler and differ by their tag. Search, Open and Default carry no tag
    // and are connected to their own handlers.
    for (QPushButton* button : {btn_Read, btn_ReadTemp, btn_Reset, btn_SaveConfig})
        connect(button, &QPushButton::clicked, this, &Tfrm_Main::CommandButtonClick);
    connect(btn_Default, &QPushButton::clicked, this, &Tfrm_Main::btn_DefaultClick);
    return group;
}

QGroupBox* Tfrm_Main::CreateBaseGroup() {
    auto* group = new QGroupBox;
    group->setObjectName(QString::fromLatin1(control::grp_BaseSave));
    auto* grid = new QGridLayout(group);

    // Puts a caption and its field side by side in columns column and column + 1, so 0 gives the
    // left half and 2 the right half. The caption is returned for callers that keep it, such as
    // the address labels that are shaded later.
    const auto addRow = [&](int row, int column, const char* label, QWidget* field) {
        QLabel* caption = NewLabel(group, QString::fromLatin1(label), field);
        grid->addWidget(caption, row, column);
        grid->addWidget(field, row, column + 1);
        return caption;
    };
    // Five characters are enough for the highest port number, 65535.
    edt_LocationURLPort = NewEdit(group, control::edt_LocationURLPort, 5);
    edt_HTTPServerPort = NewEdit(group, control::edt_HTTPServerPort, 5);
    edt_Id = NewEdit(group, control::edt_Id, 0);
    edt_IdType = NewEdit(group, control::edt_IdType, 1);
    edt_IdType->setToolTip(QStringLiteral("(0~3) 0: no use, 1: send id when connect, "
                                          "2: send id when send data, 3: both"));
    edt_username = NewEdit(group, control::edt_username, 5);
    edt_password = NewEdit(group, control::edt_password, 5);
    edt_password->setEchoMode(QLineEdit::Password);
    addRow(0, 0, control::lbl_LocationURLPort, edt_LocationURLPort);
    addRow(1, 0, control::lbl_HTTPServerPort, edt_HTTPServerPort);
    addRow(2, 0, control::lbl_Id, edt_Id);
    addRow(3, 0, control::lbl_IdType, edt_IdType);
    addRow(4, 0, control::lbl_username, edt_username);
    addRow(5, 0, control::lbl_password, edt_password);

    edt_ModName = NewEdit(group, control::edt_ModName, 16);
    edt_UserMAC = NewEdit(group, control::edt_UserMAC, 17);
    cbb_AddrType =
        NewCombo(group, control::cbb_AddrType, {Text("lang_Cbb_DHCP"), Text("lang_Cbb_StaticIP")});
    // Fifteen characters hold the longest dotted address: four groups of three digits and three
    // dots.
    edt_StaticIP = NewEdit(group, control::edt_StaticIP, 15);
    edt_GatewayIP = NewEdit(group, control::edt_GatewayIP, 15);
    edt_SubnetMask = NewEdit(group, control::edt_SubnetMask, 15);
    addRow(0, 2, control::lbl_ModName, edt_ModName);
    const QString userMacTip = QStringLiteral("全F为使用设备默认MAC");
    edt_UserMAC->setToolTip(userMacTip);
    addRow(1, 2, control::lbl_UserMAC, edt_UserMAC)->setToolTip(userMacTip);
    addRow(2, 2, control::lbl_AddrType, cbb_AddrType);
    lbl_StaticIP = addRow(3, 2, control::lbl_StaticIP, edt_StaticIP);
    lbl_GatewayIP = addRow(4, 2, control::lbl_GatewayIP, edt_GatewayIP);
    lbl_SubnetMask = addRow(5, 2, control::lbl_SubnetMask, edt_SubnetMask);

    // The right column holds the longer texts (device name, user MAC).
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);

    btn_BaseSave = AddButton(group, control::btn_BaseSave, CommandTag::WriteBase);
    grid->addLayout(Centred(btn_BaseSave), 6, 0, 1, 4);

    connect(btn_BaseSave, &QPushButton::clicked, this, &Tfrm_Main::CommandButtonClick);
    // activated is emitted for a user's choice only, not for setCurrentIndex, which is why
    // ShowBaseRecord updates the address fields itself.
    connect(cbb_AddrType, &QComboBox::activated, this, &Tfrm_Main::cbb_AddrTypeChange);
    return group;
}

QTabWidget* Tfrm_Main::CreatePortPages() {
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QString::fromLatin1(control::pgc1));
    for (int port = 0; port < PortCount; ++port)
        tabs->addTab(CreatePortPage(port), QString());
    tabs->setCurrentIndex(0);
    // The tab widget places its page stack only when it is shown. Until then the stack
    // counts as never sized, and the first show would size it to fit all pages first:
    // the layout of every port page, though only the current one is drawn. Marked as
    // sized, a page is laid out when it is first chosen.
    if (auto* stack = tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
        stack->setAttribute(Qt::WA_Resized);
    return tabs;
}

QWidget* Tfrm_Main::CreatePortPage(int port) {
    PortPage& page = ports[port];
    auto* ts = new QWidget;
    page.ts = ts;
    ts->setObjectName(QString::fromLatin1(PortPageNames[port]));
    auto* grid = new QGridLayout(ts);
    int row = 0;
    // Adds a captioned field in the next free grid row and advances row. With a unit the field
    // takes column 1 and the unit label column 2; without one the field spans both, so the right
    // edges line up.
    const auto addRow = [&](const char* label, QWidget* field, const char* unit = nullptr) {
        QLabel* caption = NewLabel(ts, PortControlName(label, port), field);
        grid->addWidget(caption, row, 0);
        if (unit) {
            grid->addWidget(field, row, 1);
            grid->addWidget(NewLabel(ts, PortControlName(unit, port)), row, 2);
        } else {
            grid->addWidget(field, row, 1, 1, 2);
        }
        ++row;
        return caption;
    };

    page.cbb_BaudRate =
        NewCombo(ts, PortControlName(control::cbb_BaudRate, port), BaudRateItems(port));
    addRow(control::lbl_BaudRate, page.cbb_BaudRate);

    page.cbb_P = NewCombo(ts, PortControlName(control::cbb_P, port), ParityItems());
    page.cbb_D = NewCombo(ts, PortControlName(control::cbb_D, port), DataBitsItems());
    page.cbb_S = NewCombo(ts, PortControlName(control::cbb_S, port), StopBitsItems());
    // These two lists have no caption of their own, as the shared one belongs to the parity list,
    // so they are named here for screen readers.
    page.cbb_D->setAccessibleName(QStringLiteral("Data bits"));
    page.cbb_S->setAccessibleName(QStringLiteral("Stop bits"));
    auto* lineSettings = new QWidget(ts);
    auto* pds = new QHBoxLayout(lineSettings);
    pds->setContentsMargins(0, 0, 0, 0);
    for (QComboBox* combo : {page.cbb_P, page.cbb_D, page.cbb_S}) {
        combo->setParent(lineSettings);
        pds->addWidget(combo);
    }
    // addRow makes the container the caption's buddy. A plain widget takes no keyboard focus, so
    // the buddy is moved to the first list inside it.
    addRow(control::lbl_PDS, lineSettings)->setBuddy(page.cbb_P);

    page.cbb_FlowControl =
        NewCombo(ts, PortControlName(control::cbb_FlowControl, port), FlowControlItems());
    addRow(control::lbl_FlowControl, page.cbb_FlowControl);
    page.edt_LocalPort = NewEdit(ts, PortControlName(control::edt_LocalPort, port), 5);
    addRow(control::lbl_LocalPort, page.edt_LocalPort);
    page.edt_RemotePort = NewEdit(ts, PortControlName(control::edt_RemotePort, port), 5);
    addRow(control::lbl_RemotePort, page.edt_RemotePort);
    page.cbb_WorkMode = NewCombo(ts, PortControlName(control::cbb_WorkMode, port), WorkModeItems());
    // The tag names the port this list belongs to; cbb_WorkModeChange turns it back into a port
    // index through PortOfWorkModeList.
    page.cbb_WorkMode->setProperty("tag", WorkModeListTag(port));
    addRow(control::lbl_WorkMode, page.cbb_WorkMode);
    page.edt_TCPSvrCount = NewEdit(ts, PortControlName(control::edt_TCPSvrCount, port), 1);
    page.lbl_TCPSvrCount =
        addRow(control::lbl_TCPSvrCount, page.edt_TCPSvrCount, control::lbl_TCPSvrCount_Info);
    // addRow returns the caption alone, so the unit label is looked up by its object name. It must
    // already be a child of the page, which addRow has just made it.
    page.lbl_TCPSvrCount_Info =
        ts->findChild<QLabel*>(PortControlName(control::lbl_TCPSvrCount_Info, port));
    // Empty entries give the list its full count, so an index can be set before the items have
    // texts.
    QStringList styles;
    for (int i = 0; i < TcpStyleCount; ++i)
        styles << QString();
    page.cbb_TCPStyle = NewCombo(ts, PortControlName(control::cbb_TCPStyle, port), styles);
    page.lbl_TCPStyle = addRow(control::lbl_TCPStyle, page.cbb_TCPStyle);
    page.cbb_ModbusTCP = NewCombo(ts, PortControlName(control::cbb_ModbusTCP, port), ModbusItems());
    page.lbl_ModbusTCP = addRow(control::lbl_ModbusTCP, page.cbb_ModbusTCP);
    page.edt_RemoteIP = NewEdit(ts, PortControlName(control::edt_RemoteIP, port), 30);
    page.lbl_RemoteIP = addRow(control::lbl_RemoteIP, page.edt_RemoteIP);
    page.edt_TimeOut = NewEdit(ts, PortControlName(control::edt_TimeOut, port), 3);
    addRow(control::lbl_TimeOut, page.edt_TimeOut, control::lbl_TimeOut_Info);
    page.edt_UARTTime = NewEdit(ts, PortControlName(control::edt_UARTTime, port), 3);
    addRow(control::lbl_UARTTime, page.edt_UARTTime, control::lbl_UARTTime_Info);
    page.edt_UARTLength = NewEdit(ts, PortControlName(control::edt_UARTLength, port), 4);
    addRow(control::lbl_UARTLength, page.edt_UARTLength, control::lbl_UARTLength_Info);
    for (QLineEdit* edit :
         {page.edt_TCPSvrCount, page.edt_TimeOut, page.edt_UARTTime, page.edt_UARTLength})
        edit->setMaximumWidth(60);

    page.chk_RFC2217 = new QCheckBox(ts);
    page.chk_RFC2217->setObjectName(PortControlName(control::chk_RFC2217, port));
    grid->addWidget(page.chk_RFC2217, row++, 0, 1, 3);
    // This empty row takes the spare height and keeps the two buttons at the bottom of the page.
    grid->setRowStretch(row++, 1);
    page.btn_SaveCOM =
        AddButton(ts, PortControlName(control::btn_SaveCOM, port), WritePortTag(port));
    grid->addLayout(Centred(page.btn_SaveCOM), row++, 0, 1, 3);
    page.btn_LocalSerial = new QPushButton(ts);
    page.btn_LocalSerial->setObjectName(PortControlName(control::btn_LocalSerial, port));
    grid->addLayout(Centred(page.btn_LocalSerial), row, 0, 1, 3);
    connect(page.btn_LocalSerial, &QPushButton::clicked, this,
            [this, port] { OpenLocalSerialPort(port); });

    // As activated reports user choices only, code that sets the work mode must call
    // UpdatePortFields afterwards, as ShowPanels does.
    connect(page.cbb_WorkMode, &QComboBox::activated, this, &Tfrm_Main::cbb_WorkModeChange);
    connect(page.btn_SaveCOM, &QPushButton::clicked, this, &Tfrm_Main::CommandButtonClick);
    return ts;
}

void Tfrm_Main::CreateMenu() {
    auto* mniN1 = menuBar()->addMenu(QString()); // "Device"
    mniN1->setObjectName(QString::fromLatin1(control::mniN1));
    // Each entry carries its MenuTag as data, and DeviceMenuClick gets the entry from sender() and
    // switches on that tag. A new entry therefore needs a tag and a case there.
    const auto addEntry = [&](const char* name, MenuTag tag) {
        QAction* entry = mniN1->addAction(QString());
        entry->setObjectName(QString::fromLatin1(name));
        entry->setData(int(tag));
        connect(entry, &QAction::triggered, this, &Tfrm_Main::DeviceMenuClick);
    };
    addEntry(control::mniN3, MenuTag::ChangeSearchPort);    // "Search port..."
    addEntry(control::mniN4, MenuTag::UserNameAndPassword); // "User name and password..."
    addEntry(control::mniN7, MenuTag::Upgrade);             // "Upgrade firmware..."
    CreateFileAndInterfaceEntries(mniN1);
    mniN1->addSeparator()->setObjectName(QString::fromLatin1(control::mniN5)); // before "Exit"
    addEntry(control::mniN6, MenuTag::Exit);                                   // "Exit"

    QAction* mniEnglish1 = menuBar()->addAction(QString()); // the other language
    mniEnglish1->setObjectName(QString::fromLatin1(control::mniEnglish1));
    connect(mniEnglish1, &QAction::triggered, this, &Tfrm_Main::mniEnglish1Click);
    QAction* mniN2 = menuBar()->addAction(QString()); // "About"
    mniN2->setObjectName(QString::fromLatin1(control::mniN2));
    connect(mniN2, &QAction::triggered, this, &Tfrm_Main::mniN2Click);
}

void Tfrm_Main::CreateStatusBar() {
    // Indexed by the panel's numeric value, so the widths must stay in the order of the
    // StatusPanel values.
    constexpr std::array<int, StatusPanels.size()> Widths{300, 200, 100};
    // Chinese texts come in a CJK font whose lines are taller than Latin ones. Every panel
    // keeps room for such a line from the start, empty or English, so the window placed
    // at its preferred size keeps its content whole (without scroll bars) whatever text
    // arrives later.
    const QString tallLine = QStringLiteral("Ag\u5728");
    for (StatusPanel panel : StatusPanels) {
        auto* label = new QLabel(statusBar());
        label->setObjectName(StatusPanelName(panel));
        label->setMinimumHeight(
            label->fontMetrics().boundingRect(QRect(), Qt::TextSingleLine, tallLine).height());
        // The last panel reaches to the end of the bar, so a longer text still shows.
        const bool last = panel == StatusPanels.back();
        // The last panel gets a minimum width and a stretch of 1. The others have a fixed width,
        // so a changing text does not push their neighbours about.
        if (last)
            label->setMinimumWidth(Widths[int(panel)]);
        else
            label->setFixedWidth(Widths[int(panel)]);
        statusBar()->addWidget(label, last ? 1 : 0);
        statusPanels[int(panel)] = label;
    }
    statusBar()->setSizeGripEnabled(false);
}

// ---- Socket and sending ----

void Tfrm_Main::SetupUdpServer() {
    // The old socket is destroyed before the new one is created and bound. Kept alive, it could
    // still hold the port when the same number is bound again, as happens when the port dialog is
    // cancelled.
    socket.reset();
    socket = network.createSocket();
    connect(
        socket.get(), &platform::UdpSocket::received, this,
        [this](const platform::Datagram& datagram) { ParseReply(datagram.data, datagram.sender); });
    // Removes the tooltip of an earlier failure; ReportPortInUse sets a new one if this bind fails
    // as well.
    statusLabel(StatusPanel::SearchPort)->setToolTip(QString());
    if (socket->bind(quint16(settings.SearchPort))) {
        SetStatus(StatusPanel::SearchPort, SearchPortText());
        return;
    }
    SetStatus(StatusPanel::SearchPort, QLatin1Char(' ') + QString::number(settings.SearchPort) +
                                           Text("lang_Hint_UDPPortInUse"));
    ReportPortInUse();
}

// Who holds the port and what to do, said once the window is up (also at start-up).
void Tfrm_Main::ReportPortInUse() {
    const int port = settings.SearchPort;
    const QString text = SearchPortInUseText(port, network.holdersOf(quint16(port)));
    statusLabel(StatusPanel::SearchPort)->setToolTip(text);
    // The zero timer delays the message until the event loop runs, since this may be called from
    // the constructor. The text is captured by value because the function has returned by then.
    QTimer::singleShot(0, this, [this, text] {
        platform::desktop().showMessage(this, QGuiApplication::applicationDisplayName(), text);
    });
}

// Tries the bind again before a send, so a port that was taken at start-up can be used once it is
// free, without choosing it anew.
bool Tfrm_Main::EnsureBound(QString* error) {
    return socket->isBound() || socket->bind(quint16(settings.SearchPort), error);
}

// Reports failure by throwing, unlike SendCommand, so it must run inside ReportEscapedError as
// btn_SearchClick does.
void Tfrm_Main::SendSearch() {
    QString error;
    if (!EnsureBound(&error) ||
        !socket->send(BuildSearchRequest(), platform::Ipv4Address(QString::fromLatin1(BroadcastIP)),
                      quint16(settings.SearchPort), &error))
        throw std::runtime_error(error.toStdString());
}

// Broadcasts a command built with the chosen module's MAC and the login pair. Returns false when
// no request could be built or when binding or sending fails; true means it was sent, not that a
// module took it.
bool Tfrm_Main::SendCommand(quint8 code, const QByteArray& payload) {
    // Kept for a retry after a password error. The code and payload are stored rather than the
    // finished request, so that the retry is built with the new login pair.
    lastCommand = SentCommand{code, payload};
    const QByteArray request =
        BuildCommand(selectedMAC, code, settings.UserName, settings.Password, payload);
    if (request.isEmpty())
        return false;
    // Started before the send: if binding or sending fails, the timeout text still appears in the
    // status bar. An empty request has returned above without touching the timer.
    tmr_Overtmr->start(OvertimeMs);
    return EnsureBound(nullptr) &&
           socket->send(request, platform::Ipv4Address(QString::fromLatin1(BroadcastIP)),
                        quint16(settings.SearchPort));
}

// ---- Replies ----

void Tfrm_Main::ParseReply(const QByteArray& datagram, const platform::Ipv4Address& sender) {
    // The socket is bound to the same port its broadcasts go to, so the program can receive its
    // own requests back; they must not stop the timer or be read as replies.
    if (network.isOwnAddress(sender))
        return;
    tmr_Overtmr->stop();
    if (IsSearchReply(datagram)) {
        // A burst of search replies changes the list and the status bar once.
        if (!m_deferredStatus[int(StatusPanel::SearchPort)])
            DeferStatus(StatusPanel::SearchPort, SearchPortText());
        // An empty text is queued too: it replaces the outcome shown before. Having a value, even
        // an empty one, is what marks a panel as due in ShowBatch.
        DeferStatus(StatusPanel::CommandOutcome, QString());
        m_searchList->add(datagram);
        return;
    }
    // Other replies write the status directly. SetStatus also drops a text still queued for the
    // panel, so a pending batch cannot overwrite this newer result.
    SetStatus(StatusPanel::SearchPort, SearchPortText());
    SetStatus(StatusPanel::CommandOutcome, QString());
    const Reply reply = ClassifyReply(datagram);
    switch (reply.kind) {
    case ReplyKind::Ignored:
    case ReplyKind::Search: // taken above
        break;
    case ReplyKind::CheckError:
        SetStatus(StatusPanel::CommandOutcome, "lang_Hint_CheckErr",
                  CheckCodeText(reply.checkCode));
        FinishRead(false);
        break;
    case ReplyKind::Ack:
        SetStatus(StatusPanel::CommandOutcome, "lang_Hint_ACK");
        break;
    case ReplyKind::OtherError:
        SetStatus(StatusPanel::CommandOutcome, "lang_Hint_OtherErr");
        FinishRead(false);
        break;
    case ReplyKind::PasswordError:
        SetStatus(StatusPanel::CommandOutcome, "lang_Hint_PswdErr");
        FinishRead(false);
        // Stored before the dialog is shown, so it is in place when OK triggers
        // RetryRefusedCommand. The dialog is opened non-modal.
        refusedCommand = lastCommand;
        if (frm_Log)
            frm_Log->ShowWithCaption(Text("lang_Hint_PswdErr"), false, Text("lang_Log_Retry"));
        break;
    case ReplyKind::Config:
        ShowConfigReply(datagram);
        break;
    case ReplyKind::Unknown:
        SetStatus(StatusPanel::CommandOutcome, "lang_Hint_ReceiveOther",
                  QStringLiteral(" Length:") + QString::number(reply.length));
        break;
    }
}

// Keeps the latest text per panel and queues a single ShowBatch for them. With 50 search replies
// handled before the event loop reaches that call, the labels are set once instead of 50 times.
void Tfrm_Main::DeferStatus(StatusPanel panel, const QString& text) {
    m_deferredStatus[int(panel)] = text;
    if (m_batchDue)
        return;
    m_batchDue = true;
    QMetaObject::invokeMethod(this, &Tfrm_Main::ShowBatch, Qt::QueuedConnection);
}

void Tfrm_Main::ShowBatch() {
    // Cleared first, so that a text deferred from here on queues a new batch instead of waiting
    // for one that has already run.
    m_batchDue = false;
    m_searchList->burstHandled();
    for (StatusPanel panel : StatusPanels) {
        if (const std::optional<QString>& text = m_deferredStatus[int(panel)])
            SetStatus(panel, *text);
    }
}

// Addresses and MACs are digits, letters A to F, dots and spaces: their advances are
// measured once and added up per row, instead of laying out each row's text, so that a
// flood of replies stays cheap.
void Tfrm_Main::FitColumns(int rows) {
    // Filled on the first call. Entries for characters outside the measured set stay 0, and
    // characters from 128 up count as 0 as well, so such characters add no width.
    if (m_advances.empty()) {
        const QFontMetricsF metrics(lv1->font());
        m_advances.resize(128);
        for (char c : QByteArrayView("0123456789ABCDEF. "))
            m_advances[uchar(c)] = metrics.horizontalAdvance(QLatin1Char(c));
    }
    const auto advance = [this](const QString& text) {
        qreal width = 0;
        for (const QChar c : text)
            width += c.unicode() < m_advances.size() ? m_advances[c.unicode()] : 0;
        return width;
    };
    // Rows fitted earlier are skipped: going from 100 to 103 rows measures three rows. The widest
    // need so far is kept in m_columnNeeds, where index 0 stands for list column 0 and index 1 for
    // list column 2.
    for (int row = m_fittedRows; row < rows; ++row) {
        m_columnNeeds[0] = std::max(m_columnNeeds[0], advance(m_searchList->text(row, 0)));
        m_columnNeeds[1] = std::max(m_columnNeeds[1], advance(m_searchList->text(row, 2)));
    }
    m_fittedRows = rows;
    // For example, twelve digits of 7.2 pixels and five spaces of 3.6 need 104.4, rounded up to
    // 105; with a padding of 8 that is 113, so the MAC column grows from its classic 110.
    const int padding = CellPadding(lv1);
    lv1->setColumnWidth(0, std::max(ClassicIpWidth, qCeil(m_columnNeeds[0]) + padding));
    lv1->setColumnWidth(2, std::max(ClassicMacWidth, qCeil(m_columnNeeds[1]) + padding));
}

void Tfrm_Main::ShowConfigReply(const QByteArray& reply) {
    // The image is stored before anything else, because later writes encode the panels into it and
    // send parts of it.
    StoreConfigReply(configImage, reply);
    configReplySize = int(reply.size());
    ShowPanels(reply);
    SetStatus(StatusPanel::CommandOutcome, "lang_Hint_BeenRead");
    // Comes last, so that whoever listens to readFinished finds the image stored and the panels
    // filled.
    FinishRead(true);
}

// Emits readFinished once per pending read. The exchange clears the flag before the signal goes
// out, so a slot may start another read, and calls with no read pending, such as an error reply to
// a write, do nothing.
void Tfrm_Main::FinishRead(bool ok) {
    if (std::exchange(m_readPending, false))
        emit readFinished(ok);
}

void Tfrm_Main::ShowPanels(const QByteArray& image) {
    const auto* bytes = reinterpret_cast<const quint8*>(image.constData());
    // An image of exactly ConfigImageSize bytes holds three port records; any other size is taken
    // as two. The caller must pass at least the base record and two port records, since the
    // decoders get bare pointers without a length.
    const int portsInImage = image.size() == ConfigImageSize ? 3 : 2;
    // The third page is hidden for a two-port image and shown again for a three-port one. Its
    // controls keep their old values meanwhile.
    pgc1->setTabVisible(pgc1->indexOf(ports[2].ts), portsInImage == 3);
    ShowBaseRecord(DecodeBaseRecord(bytes));
    for (int port = 0; port < portsInImage; ++port) {
        ShowPortRecord(port, DecodePortRecord(bytes + PortRecordOffset(port)));
        // Follows ShowPortRecord because which fields are enabled depends on the work mode just
        // set, and setting it from code triggers no handler.
        UpdatePortFields(port);
    }
}

void Tfrm_Main::ShowBaseRecord(const BaseSettings& base) {
    cbb_AddrType->setCurrentIndex(base.addrTypeIndex);
    // Needed here because setCurrentIndex does not emit activated, the signal that
    // cbb_AddrTypeChange listens to.
    UpdateAddrTypeFields();
    edt_LocationURLPort->setText(base.locationUrlPort);
    edt_HTTPServerPort->setText(base.httpServerPort);
    edt_StaticIP->setText(base.staticIP);
    edt_GatewayIP->setText(base.gatewayIP);
    edt_SubnetMask->setText(base.subnetMask);
    edt_ModName->setText(base.modName);
    edt_username->setText(base.userName);
    edt_password->setText(base.password);
    edt_Id->setText(base.id);
    edt_IdType->setText(base.idType);
    edt_UserMAC->setText(base.userMac);
}

void Tfrm_Main::ShowPortRecord(int port, const PortSettings& values) {
    PortPage& page = ports[port];
    // A rate missing from the list makes findText return -1, which leaves the list without a
    // choice; PortPageValues then reports it as an empty text.
    page.cbb_BaudRate->setCurrentIndex(page.cbb_BaudRate->findText(values.baudRate));
    page.cbb_D->setCurrentIndex(values.dataBitsIndex);
    page.cbb_P->setCurrentIndex(values.parityIndex);
    page.cbb_S->setCurrentIndex(values.stopBitsIndex);
    // Without a value the list keeps its present choice, unlike the other fields, which are
    // overwritten.
    if (values.flowControlIndex)
        page.cbb_FlowControl->setCurrentIndex(*values.flowControlIndex);
    page.edt_TimeOut->setText(values.timeOut);
    page.edt_LocalPort->setText(values.localPort);
    page.edt_RemotePort->setText(values.remotePort);
    page.edt_RemoteIP->setText(values.remoteAddress);
    page.cbb_ModbusTCP->setCurrentIndex(values.modbusIndex);
    page.chk_RFC2217->setChecked(values.rfc2217);
    page.cbb_WorkMode->setCurrentIndex(values.workModeIndex);
    page.edt_UARTLength->setText(values.packLength);
    page.edt_UARTTime->setText(values.packTime);
    page.edt_TCPSvrCount->setText(values.tcpSvrCount);
    page.cbb_TCPStyle->setCurrentIndex(values.tcpStyleIndex);
}

// ---- Panel rules ----

void Tfrm_Main::UpdateAddrTypeFields() {
    // Index 0 is DHCP, where the three address fields are disabled. Any other index enables them,
    // including -1 for no choice.
    const bool staticAddress = cbb_AddrType->currentIndex() != 0;
    for (QLineEdit* edit : {edt_StaticIP, edt_GatewayIP, edt_SubnetMask})
        edit->setEnabled(staticAddress);
    for (QLabel* label : {lbl_StaticIP, lbl_GatewayIP, lbl_SubnetMask})
        ShadeLabel(label, staticAddress);
}

void Tfrm_Main::UpdatePortFields(int port) {
    // The index may come from a list's tag or from the callback given to LoadSettings, so it is
    // checked before it is used on the array.
    if (port < 0 || port >= PortCount)
        return;
    PortPage& page = ports[port];
    const std::optional<PortEnabling> enabling = PortEnablingFor(page.cbb_WorkMode->currentIndex());
    // A work mode without a rule leaves the fields as they are.
    if (!enabling)
        return;
    page.cbb_ModbusTCP->setEnabled(enabling->modbus);
    ShadeLabel(page.lbl_ModbusTCP, enabling->modbus);
    page.edt_TCPSvrCount->setEnabled(enabling->tcpServer);
    page.cbb_TCPStyle->setEnabled(enabling->tcpServer);
    for (QLabel* label : {page.lbl_TCPSvrCount, page.lbl_TCPSvrCount_Info, page.lbl_TCPStyle})
        ShadeLabel(label, enabling->tcpServer);
    page.edt_RemoteIP->setEnabled(enabling->remoteAddress);
    ShadeLabel(page.lbl_RemoteIP, enabling->remoteAddress);
    // The local serial button follows the server rule, as the bridge connects to the module's own
    // local port.
    page.btn_LocalSerial->setEnabled(enabling->tcpServer);
}

// A bridge to the chosen module's port; it runs on after devcfg closes.
void Tfrm_Main::OpenLocalSerialPort(int port) {
    // Tests the IP and not the MAC, because the bridge is opened to that address directly and not
    // through a broadcast command.
    if (selectedIP.isEmpty()) {
        SetStatus(StatusPanel::CommandOutcome, Text("lang_Hint_NoTarget"));
        return;
    }
    localSerialPorts->open(selectedIP, ports[port].edt_LocalPort->text().toUShort());
}

// Empties the line edits of the base group and of the port pages, a hidden one included. Lists and
// check boxes keep their state.
void Tfrm_Main::ClearAllEdits() {
    QList<QWidget*> panels{grp_BaseSave};
    for (const PortPage& page : ports)
        panels.append(page.ts);
    for (QWidget* panel : panels) {
        for (QLineEdit* edit : panel->findChildren<QLineEdit*>())
            edit->clear();
    }
}

// The counterpart of ShowBaseRecord: a field added to one belongs in the other. Disabled address
// fields are read as well, so their texts are passed on under DHCP too.
BaseSettings Tfrm_Main::BasePanelValues() const {
    BaseSettings base;
    base.addrTypeIndex = cbb_AddrType->currentIndex();
    base.locationUrlPort = edt_LocationURLPort->text();
    base.httpServerPort = edt_HTTPServerPort->text();
    base.staticIP = edt_StaticIP->text();
    base.gatewayIP = edt_GatewayIP->text();
    base.subnetMask = edt_SubnetMask->text();
    base.modName = edt_ModName->text();
    base.userName = edt_username->text();
    base.password = edt_password->text();
    base.id = edt_Id->text();
    base.idType = edt_IdType->text();
    base.userMac = edt_UserMAC->text();
    return base;
}

// Collects the page as texts and list indexes without checking them. ConvertPortSettings does the
// checking, and RunCommand sends nothing if that yields no values.
PortSettings Tfrm_Main::PortPageValues(int port) const {
    const PortPage& page = ports[port];
    PortSettings values;
    values.baudRate =
        page.cbb_BaudRate->currentIndex() >= 0 ? page.cbb_BaudRate->currentText() : QString();
    values.dataBitsIndex = page.cbb_D->currentIndex();
    values.parityIndex = page.cbb_P->currentIndex();
    values.stopBitsIndex = page.cbb_S->currentIndex();
    values.flowControlIndex = page.cbb_FlowControl->currentIndex();
    values.timeOut = page.edt_TimeOut->text();
    values.localPort = page.edt_LocalPort->text();
    values.remotePort = page.edt_RemotePort->text();
    values.remoteAddress = page.edt_RemoteIP->text();
    values.modbusIndex = page.cbb_ModbusTCP->currentIndex();
    values.rfc2217 = page.chk_RFC2217->isChecked();
    values.workModeIndex = page.cbb_WorkMode->currentIndex();
    values.packLength = page.edt_UARTLength->text();
    values.packTime = page.edt_UARTTime->text();
    values.tcpSvrCount = page.edt_TCPSvrCount->text();
    values.tcpStyleIndex = page.cbb_TCPStyle->currentIndex();
    return values;
}

// ---- Handlers ----

void Tfrm_Main::btn_SearchClick() {
    SetStatus(StatusPanel::DeviceCount, Text("lang_Hint_Searching"));
    m_searchList->clear();
    // The new list starts at row 0 again, so fitting must too. m_columnNeeds is not reset, hence
    // the columns stay as wide as earlier results made them.
    m_fittedRows = 0;
    // The rows behind the old target are gone. With no MAC chosen, RunCommand answers with the
    // no-target text until a row is chosen again.
    selectedMAC.clear();
    selectedIP.clear();
    selectedRecordIndex = -1;
    ReportEscapedError([this] { SendSearch(); });
}

void Tfrm_Main::btn_OpenClick() {
    const QString httpPort = edt_HTTPServerPort->text();
    if (httpPort.isEmpty())
        return;
    platform::desktop().flushArpCache();
    if (!lv1->selectionModel()->hasSelection()) {
        SetStatus(StatusPanel::CommandOutcome, "lang_Hint_NoTarget");
        return;
    }
    bool numeric = false;
    const int port = httpPort.toInt(&numeric);
    QUrl address;
    address.setScheme(QStringLiteral("http"));
    // Strict mode refuses a text that is not a valid host and leaves the host empty, which the
    // test below catches before a browser is opened.
    address.setHost(selectedIP, QUrl::StrictMode);
    if (!numeric || port < 0 || port > 65535 || address.host().isEmpty())
        return;
    address.setPort(port);
    if (address.isValid())
        platform::desktop().openUrl(address);
}

void Tfrm_Main::CommandButtonClick() {
    if (const QObject* button = sender())
        RunCommand(CommandTag(button->property("tag").toInt()));
}

void Tfrm_Main::RunCommand(CommandTag tag) {
    // Checked before the switch, so that without a target the edits are not cleared and the image
    // is not changed.
    if (selectedMAC.isEmpty()) {
        SetStatus(StatusPanel::CommandOutcome, "lang_Hint_NoTarget");
        return;
    }
    bool sent = false;
    switch (tag) {
    case CommandTag::WriteBase:
        // Encodes over the image from the last read and sends the base part, which starts at
        // offset 0. Bytes the encoder does not set go out as they were stored.
        EncodeBaseRecord(BasePanelValues(), configImage.data());
        sent = SendCommand(cmdWriteBase, ImageBytes(configImage, 0, BaseRecordSize));
        break;
    case CommandTag::WritePort0:
    case CommandTag::WritePort1:
    case CommandTag::WritePort2: {
        // The subtraction, and the addition of port to cmdWritePort0 below, need the tags and the
        // command codes of the three ports to be consecutive. WritePort2 gives port 2 and sends
        // cmdWritePort0 + 2.
        const int port = int(tag) - int(CommandTag::WritePort0);
        const std::optional<PortValues> values = ConvertPortSettings(PortPageValues(port));
        // Returns before the encode, so refused values leave the image unchanged.
        if (!values)
            return;
        const int offset = PortRecordOffset(port);
        EncodePortRecord(*values, configImage.data() + offset);
        sent = SendCommand(quint8(cmdWritePort0 + port),
                           ImageBytes(configImage, offset, PortRecordSize));
        break;
    }
    case CommandTag::Reset:
        sent = SendCommand(cmdReset);
        break;
    case CommandTag::Read:
    case CommandTag::ReadTemporary:
        ClearAllEdits();
        // Set before sending, so that a failed send can end the read at once with
        // FinishRead(false). After a send that worked, a reply or the timeout ends it.
        m_readPending = true;
        sent = SendCommand(tag == CommandTag::Read ? cmdReadConfig : cmdReadTempConfig);
        if (!sent)
            FinishRead(false);
        break;
    case CommandTag::SaveConfig:
        sent = SendCommand(cmdSaveConfig);
        break;
    case CommandTag::None:
    default:
        return;
    }
    if (sent)
        SetStatus(StatusPanel::CommandOutcome, "lang_Hint_Sending");
}

void Tfrm_Main::btn_DefaultClick() {
    // No read follows, so the edits remain empty until a configuration is read or the user types
    // into them.
    ClearAllEdits();
    SendCommand(cmdLoadDefault);
}

void Tfrm_Main::cbb_AddrTypeChange() {
    UpdateAddrTypeFields();
}

void Tfrm_Main::cbb_WorkModeChange() {
    if (const QObject* list = sender())
        UpdatePortFields(PortOfWorkModeList(list->property("tag").toInt()));
}

void Tfrm_Main::lv1Click() {
    // The target is cleared first, so a choice that hits no row leaves none behind and commands
    // are refused.
    selectedIP.clear();
    selectedMAC.clear();
    const QModelIndex current = lv1->currentIndex();
    // The current row and the selected row can differ in Qt: after a selection is cleared a
    // current index may remain. A row that is not highlighted must not become the target.
    if (!current.isValid() || !lv1->selectionModel()->isRowSelected(current.row()))
        return;
    const int row = current.row();
    // Set before the version test: RunCommand needs the MAC, and a module with an older version
    // stays chosen so that it can be upgraded. A version text that is not a number converts to 0
    // and counts as old.
    selectedIP = m_searchList->text(row, 0);
    selectedMAC = m_searchList->text(row, 2);
    selectedRecordIndex = row;
    if (m_searchList->text(row, 3).toInt() >= SelectableVersion)
        RunCommand(CommandTag::Read);
    else
        platform::desktop().showMessage(this, QGuiApplication::applicationDisplayName(),
                                        Text("lang_Hint_UpPleaseUpgrade"));
}

void Tfrm_Main::tmr_OvertmrTimer() {
    SetStatus(StatusPanel::CommandOutcome, "lang_Hint_OverTime");
    tmr_Overtmr->stop();
    // Ends a read that got no answer; after a write or reset no read is pending and this does
    // nothing.
    FinishRead(false);
}

void Tfrm_Main::ChangeSearchPort() {
    const QString caption = Text("lang_Menu_UDPPort");
    const QString current = QString::number(settings.SearchPort);
    // Cancelling yields the current port, which passes the checks below and sets the socket up
    // again on the same number.
    const QString answer =
        platform::desktop().inputText(this, caption, caption, current).value_or(current);
    bool numeric = false;
    const int port = answer.toInt(&numeric);
    // Both 0 and 70000 are refused, as is a text that is no number. The exception leaves the
    // setting and the socket unchanged; DeviceMenuClick passes it to ReportEscapedError.
    if (!numeric || port < 1 || port > 65535)
        throw std::invalid_argument(
            QStringLiteral("'%1' is not a valid search port: enter a whole number from 1 to 65535.")
                .arg(answer)
                .toStdString());
    settings.SearchPort = port;
    SetupUdpServer();
}

void Tfrm_Main::DeviceMenuClick() {
    const auto* entry = qobject_cast<const QAction*>(sender());
    if (!entry)
        return;
    switch (MenuTag(entry->data().toInt())) {
    case MenuTag::ChangeSearchPort:
        ReportEscapedError([this] { ChangeSearchPort(); });
        break;
    case MenuTag::UserNameAndPassword:
        if (frm_Log)
            frm_Log->ShowWithCaption(Text("lang_Log_Title"), true);
        break;
    case MenuTag::Upgrade:
        if (!frm_Upgrade)
            break;
        // The dialog takes over the chosen module before it is shown.
        frm_Upgrade->TakeSelection();
        ShowModal(frm_Upgrade);
        break;
    case MenuTag::Exit:
        close();
        break;
    default:
        break;
    }
}

void Tfrm_Main::mniEnglish1Click() {
    SwitchLanguage({this, frm_Log, frm_About, frm_Upgrade, GetVersionText(), settings.SearchPort});
    // Runs after the switch, because it looks up the stored keys in the language that is now
    // current. The same holds for IsChinese() below.
    RetranslateStatus();
    if (frm_Upgrade)
        frm_Upgrade->RetranslateInfo();
    UseWindowLanguage(IsChinese());
}

void Tfrm_Main::mniN2Click() {
    if (frm_About)
        ShowModal(frm_About);
}

void Tfrm_Main::ShowModal(QDialog* dialog) {
    if (!dialog->isVisible()) {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
    dialog->raise();
    dialog->activateWindow();
}

void Tfrm_Main::closeEvent(QCloseEvent* event) {
    // Shown before the block below frees the language texts, which this message still needs. It
    // lists the bridges that run on after the window closes.
    if (!closed && !localSerialPorts->running().isEmpty())
        QMessageBox::information(this, windowTitle(),
                                 Text("lang_Hint_BridgesKeepRunning") + QLatin1Char('\n') +
                                     localSerialPorts->running().join(QLatin1Char('\n')));
    // A second close event finds the flag set and skips the work, so the settings are saved once
    // and the freed language is not used again.
    if (!closed) {
        closed = true;
        m_searchList->clear();
        selectedRecordIndex = -1;
        // The language may have been switched since the start, so the current one is put into the
        // settings before they are saved.
        settings.IsChinese = IsChinese();
        SaveAndCloseSettings(settings, this, frm_Upgrade);
        FreeLanguage();
        // The program ends with this window, so no dialog is left behind on its own.
        for (QDialog* dialog :
             {frm_About, static_cast<QDialog*>(frm_Log), static_cast<QDialog*>(frm_Upgrade)}) {
            if (dialog)
                dialog->hide();
        }
    }
    event->accept();
}

bool Tfrm_Main::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The filter sees an event before the list does. A press clears m_choiceMade, then the list
    // moves the highlight and selectionChanged sets it, and the release makes the choice once.
    if (watched == lv1->viewport() && type == QEvent::MouseButtonPress) {
        m_mouseChoosing = true;
        m_choiceMade = false;
    } else if (watched == lv1->viewport() && type == QEvent::MouseButtonRelease) {
        ListMouseReleased(*static_cast<QMouseEvent*>(event));
    } else if (watched == lv1 && type == QEvent::KeyPress) {
        // With an arrow key the highlight moves after this, so selectionChanged chooses the row at
        // once. With Return on an unmoved highlight the flag stays false, and the key's release
        // chooses the row again.
        m_choiceMade = false;
    } else if (watched == lv1 && type == QEvent::KeyRelease) {
        // Return or Space chooses the highlighted row again, unless the key just chose it.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool chooseKey =
            key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        if (chooseKey && !m_choiceMade)
            lv1Click();
    }
    // The events are passed on and not consumed, because the list's own handling is what moves the
    // highlight.
    return QMainWindow::eventFilter(watched, event);
}

// A left click chooses what it hit (nothing outside the rows); any other button chooses
// only when it moved the highlight, so the target never differs from the highlighted row.
void Tfrm_Main::ListMouseReleased(const QMouseEvent& release) {
    const bool leftClick = release.button() == Qt::LeftButton;
    if (leftClick && !lv1->indexAt(release.position().toPoint()).isValid()) {
        // Done while m_mouseChoosing is still set, so the selection change does not call lv1Click;
        // the call at the end then runs once and clears the target. The current index is reset
        // too, or the old row would stay current.
        lv1->clearSelection();
        lv1->setCurrentIndex(QModelIndex());
    }
    m_mouseChoosing = false;
    if (leftClick || m_choiceMade)
        lv1Click();
}

// The returned functions hold a reference to the window and read it when called, so they give the
// selection of that moment and must not be used after the window is destroyed. The record is
// handed out as a copy, with nullopt when there is none.
UpgradeSelection UpgradeSelectionOf(const Tfrm_Main& mainForm) {
    return {[&mainForm] { return mainForm.SelectedIP(); },
            [&mainForm] { return mainForm.SelectedMAC(); },
            [&mainForm]() -> std::optional<QByteArray> {
                if (const QByteArray* record = mainForm.SelectedRecord())
                    return *record;
                return std::nullopt;
            },
            [&mainForm] { return mainForm.DeviceRecords().all(); }};
}

// ---- Status bar ----

QLabel* Tfrm_Main::statusLabel(StatusPanel panel) const {
    return statusPanels[int(panel)];
}

void Tfrm_Main::SetStatus(StatusPanel panel, const QString& text) {
    // The text is used before the queued one is reset, because ShowBatch passes the queued string
    // itself by reference and the reset destroys it.
    statusLabel(panel)->setText(text);
    m_deferredStatus[int(panel)].reset();
    // A plain text has no key, so RetranslateStatus leaves it as it stands.
    statusTexts[int(panel)] = {nullptr, QString()};
}

void Tfrm_Main::SetStatus(StatusPanel panel, const char* key, const QString& suffix) {
    // The other overload clears the stored key, so the key is recorded after it. The pointer
    // itself is kept, not the characters, so the key must outlive the window, as a string literal
    // does.
    SetStatus(panel, Text(key) + suffix);
    statusTexts[int(panel)] = {key, suffix};
}

// A text built from a key and a count or code follows the language as a whole.
void Tfrm_Main::RetranslateStatus() {
    for (StatusPanel panel : {StatusPanel::CommandOutcome, StatusPanel::DeviceCount}) {
        // Copies, not references: SetStatus overwrites this very entry while it runs, and a
        // reference to the suffix would be empty by the time it is stored again.
        const auto [key, suffix] = statusTexts[int(panel)];
        if (key)
            SetStatus(panel, key, suffix);
    }
}

QString Tfrm_Main::SearchPortText() const {
    return Text("lang_Hint_UDPPortChange") + QString::number(settings.SearchPort);
}

} // namespace devcfg
