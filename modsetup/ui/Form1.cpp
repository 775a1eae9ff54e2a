#include "Form1.h"

#include "Caption.h"
#include "ClickLabel.h"
#include "ConfigRecord.h"
#include "Desktop.h"
#include "FormControls.h"
#include "Hex_Bin.h"
#include "LanExchange.h"
#include "QtTranslations.h"
#include "QuitSignals.h"
#include "SerialExchange.h"
#include "frmAbout.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace modsetup {
namespace {

// The window's geometry is given in twips, 15 to a pixel.
constexpr int twips(int value) {
    // Integer division drops any remainder; the client area of 8520 by 8040 twips becomes 568 by
    // 536 pixels.
    return value / 15;
}
QRect twipsRect(int x, int y, int width, int height) {
    return QRect(twips(x), twips(y), twips(width), twips(height));
}

constexpr int ClientWidthTwips = 8520;
constexpr int ClientHeightTwips = 8040;
constexpr int ExtendedColumnWidthTwips = 3495;
constexpr int PortLimit = 65535;
constexpr int AddressSize = 256; // longest maker's address read from setting.ini, plus one
// A window manager's frame, not known before the window is shown: two sides, and the title
// bar with the lower side.
constexpr QSize FrameAllowance(16, 40);

const QString DesignCaption = QStringLiteral("TCPIP转RS232模块设置程序 (QRV-NETSER-Setup) V3.8");
const QString DesignListHeader = QStringLiteral("  模块设备IP : MAC地址");

// Actions are not widgets, so they need the second branch.
void setTip(QObject* object, const QString& text) {
    if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setToolTip(text);
    else if (auto* action = qobject_cast<QAction*>(object))
        action->setToolTip(text);
}

// Stricter than leadingValue: the whole trimmed text must convert. "3x" fails here but counts as 3
// there, and an empty text fails too.
bool isNumeric(const QString& text) {
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// Password boxes show one "*" per character, whatever the desktop's style would draw.
class StarPasswordStyle final : public QProxyStyle {
public:
    // Answers the one hint for the password character and hands the others to the underlying
    // style, so the boxes otherwise look like the rest of the desktop.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Stores each item's number beside its text, so that selectData and selectedData work with the
// number and do not depend on the position in the list.
void fillList(QComboBox* combo, std::span<const ListItem> items) {
    for (const ListItem& item : items)
        combo->addItem(QString::fromLatin1(item.text), item.data);
}

// No data, or a number that is not in the list, leaves the present choice standing. A partly known
// serial format therefore changes only the lists it has a value for.
void selectData(QComboBox* combo, const std::optional<int>& data) {
    if (!data)
        return;
    const int index = combo->findData(*data);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

// Without this test an empty choice would convert to 0 and could pass for a real item.
std::optional<int> selectedData(const QComboBox* combo) {
    if (combo->currentIndex() < 0)
        return std::nullopt;
    return combo->currentData().toInt();
}

// Folds only CR LF pairs; a lone CR or LF stays. The parameter is a copy, so the replacement in
// place does not touch the caller's text.
QString toDisplayText(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// Form1 takes its language table from Services, so this runs ahead of the window and the box has
// no parent. After the message the nullopt is still returned, and the caller has to handle it.
std::optional<LangTable> loadlangAtStart(const QString& langDir) {
    std::optional<LangTable> lang = loadlang(langDir);
    if (!lang)
        platform::desktop().showMessage(nullptr, QString(),
                                        QString::fromLatin1(LangMissingMessage));
    return lang;
}

Form1::Form1(Services services, QWidget* parent)
    : QMainWindow(parent), m_lang(std::move(services.lang)),
      m_programDir(std::move(services.programDir)),
      m_logoFile(services.logoFile.isEmpty() ? m_programDir + QStringLiteral("/logo.jpg")
                                             : std::move(services.logoFile)),
      m_settingFile(SettingFile::inDirectory(m_programDir)),
      m_noticeIcon(services.noticeIcon ? std::move(services.noticeIcon)
                                       : std::make_unique<SystemNoticeIcon>()),
      m_clock(services.clock ? std::move(services.clock)
                             : [] { return QDateTime::currentDateTime(); }) {
    setObjectName(QString::fromLatin1(control::Form1));
    const LoadedSettings settings = loadini(m_settingFile);
    m_makerAddress = m_settingFile.readini(QString::fromLatin1(settingkey::Website), AddressSize);
    if (m_makerAddress.isEmpty())
        m_makerAddress = QString::fromLatin1(DefaultWebsite);
    m_lan = std::make_unique<LanExchange>(services.network, m_lang,
                                          m_programDir + QStringLiteral("/log.txt"));
    m_serial = std::make_unique<SerialExchange>(services.serialPort, m_lang,
                                                services.comDevice.isEmpty() ? settings.comDevice
                                                                             : services.comDevice);
    buildWindow();
    connectControls();
    connectLan();
    connectSerial();
    startUp(settings);
    for (const platform::FileFailure& failure : services.notCopied)
        addlog(m_lang.getlang(QStringLiteral("lang_fileNotCopied"),
                              {QDir::toNativeSeparators(failure.path),
                               QDir::toNativeSeparators(m_programDir), failure.reason}),
               LogMode::Append);
}

// Defined where LanExchange and SerialExchange are complete types, as the owning pointers need
// them to delete what they hold.
Form1::~Form1() = default;

QString Form1::getlang(const char* key) const {
    return m_lang.getlang(QString::fromLatin1(key));
}

// ---- layout ----

void Form1::buildWindow() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(DesignCaption);
    // The controls keep their design places in the client area; on a screen too small for
    // it the window is smaller and the area scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QString::fromLatin1(control::ClientScroll));
    // The area itself takes no focus: the first control has it at start, as before.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_client = new QWidget;
    m_client->setObjectName(QString::fromLatin1(control::Client));
    scroll->setWidget(m_client);
    setCentralWidget(scroll);
    buildMenus();
    buildHelpStrip();
    buildParameterArea();
    buildLog();
    buildBasicOperations();
    buildSerialOperations();
    buildLanOperations();
    buildExtendedFunctions();
    // The extended column lies beyond the initial width: the user widens the window to
    // see it.
    m_client->setMinimumSize(twips(ClientWidthTwips), twips(ClientHeightTwips));
    fitToScreen();
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QString::fromLatin1(control::Timer3));
    Timer3->setInterval(1000);
    Timer3->start();
}

// The design size is the preferred size: on a smaller screen the window takes the available
// geometry instead. Either way it opens centred on the screen.
void Form1::fitToScreen() {
    const QSize design(twips(ClientWidthTwips),
                       twips(ClientHeightTwips) + menuBar()->sizeHint().height());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(design);
        return;
    }
    const QRect available = screen->availableGeometry();
    resize(design.boundedTo(available.size() - FrameAllowance));
    move(available.center() - QPoint(width() / 2, height() / 2));
}

void Form1::buildMenus() {
    auto addAction = [this](QWidget* owner, const char* name, const QString& text) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        owner->addAction(action);
        return action;
    };
    auto* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QString::fromLatin1(control::MenuFile));
    addAction(file, control::MenuLoadIni, QStringLiteral("载入默认配置(&D)"));
    addAction(file, control::MenuSaveIni, QStringLiteral("保存配置文件(&V)"));
    addAction(file, control::MenuExit, QStringLiteral("退出(&E)"));
    auto* search = menuBar()->addMenu(QStringLiteral("搜索(&S)"));
    search->setObjectName(QString::fromLatin1(control::MenuSearch));
    addAction(search, control::MenuLanSearch, QStringLiteral("网络搜索(&L)"));
    addAction(search, control::MenuComSearch, QStringLiteral("串口读取(&C)"));
    addAction(menuBar(), control::MenuLang, QStringLiteral("English(&L)"));
    addAction(menuBar(), control::MenuAbout, QStringLiteral("关于(&A)"));
}

QGroupBox* Form1::addGroup(const char* name, const QString& title, const QRect& rect) {
    auto* group = new QGroupBox(title, m_client);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(rect);
    return group;
}

QLineEdit* Form1::addTextset(int index, const QString& designText) {
    auto* edit = new QLineEdit(designText);
    edit->setObjectName(elementName(control::Textsets, index));
    Textsets[index] = edit;
    return edit;
}

ClickLabel* Form1::addHelpLabel(int index, QWidget* parent) {
    auto* label = new ClickLabel(QStringLiteral("(?)"), parent);
    label->setObjectName(elementName(control::Label2, index));
    label->setCursor(Qt::WhatsThisCursor);
    Label2[index] = label;
    return label;
}

// Moved by hand to the top right corner over the title, 6 pixels from the edge, outside the
// group's layout. The label is sized first because its width enters the sum, and the group must
// already have its final width, which addGroup gives it.
void Form1::addGroupHelpLabel(int index, QGroupBox* group) {
    ClickLabel* label = addHelpLabel(index, group);
    label->adjustSize();
    label->move(group->width() - label->width() - 6, 0);
}

QLabel* Form1::addCaptionLabel(int index, const QString& designText, QWidget* buddy,
                               QWidget* parent) {
    auto* label = new QLabel(designText, parent);
    label->setObjectName(elementName(control::Label1, index));
    label->setBuddy(buddy);
    Label1[index] = label;
    return label;
}

QPushButton* Form1::addButton(const char* name, const QString& designText, QWidget* parent) {
    auto* button = new QPushButton(designText, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QCheckBox* Form1::addFlag(int index, const QString& designText, const QString& tip,
                          QWidget* parent) {
    auto* box = new QCheckBox(designText, parent);
    box->setObjectName(elementName(control::Check_flag, index));
    box->setToolTip(tip);
    Check_flag[index] = box;
    return box;
}

void Form1::buildHelpStrip() {
    auto* strip = new QWidget(m_client);
    strip->setGeometry(twipsRect(0, 30, ClientWidthTwips - 60, 330));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    Label3 =
        new ClickLabel(QStringLiteral("  鼠标悬停有提示；点问号有说明；还不明白再打电话。"), strip);
    Label3->setObjectName(QString::fromLatin1(control::Label3));
    // Colours from the palette's roles, so that a dark theme keeps them readable: the hint
    // in the theme's hint colour, the address as a link.
    Label3->setForegroundRole(QPalette::PlaceholderText);

    gourl = new ClickLabel(QStringLiteral("检查更新"), strip);
    gourl->setObjectName(QString::fromLatin1(control::gourl));
    gourl->setCursor(Qt::PointingHandCursor);
    gourl->setForegroundRole(QPalette::Link);
    row->addWidget(Label3, 1);
    row->addWidget(gourl);
}

void Form1::buildParameterArea() {
    Textsets.resize(TextsetsCount);
    Label1.resize(CaptionLabelCount);
    Label2.resize(HelpLabelCount);
    QGroupBox* group = addGroup(control::Frame_parameter, QStringLiteral("参数区"),
                                twipsRect(90, 360, 4560, 4980));
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    addGroupHelpLabel(ParameterGroupHelp, group);

    Combo_workmod = new QComboBox(group);
    Combo_workmod->setObjectName(QString::fromLatin1(control::Combo_workmod));
    for (const char* item : WorkModeItems)
        Combo_workmod->addItem(QString::fromLatin1(item));
    // Only the four modes exist: the list takes no typed items, and shows its design
    // text while nothing is chosen.
    Combo_workmod->setPlaceholderText(QStringLiteral("工作模式"));
    Combo_workmod->setCurrentIndex(-1);

    struct Row {
        int label;
        const char* caption;
        QWidget* control;
        int help;
    };
    auto* serialLists = new QWidget(group);
    auto* serialRow = new QHBoxLayout(serialLists);
    serialRow->setContentsMargins(0, 0, 0, 0);
    serialRow->setSpacing(2);
    serialLists->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Combo1 = new QComboBox(serialLists);
    Combo2 = new QComboBox(serialLists);
    Combo3 = new QComboBox(serialLists);
    Combo1->setObjectName(QString::fromLatin1(control::Combo1));
    Combo2->setObjectName(QString::fromLatin1(control::Combo2));
    Combo3->setObjectName(QString::fromLatin1(control::Combo3));
    fillList(Combo1, ParityItems);
    fillList(Combo2, DataBitsItems);
    fillList(Combo3, StopBitsItems);
    for (QComboBox* combo : {Combo1, Combo2, Combo3})
        serialRow->addWidget(combo);

    const Row rows[] = {
        {WorkModeCaption, "模块工作方式：", Combo_workmod, WorkModeHelp},
        {ModuleIpCaption, "本模块IP地址：", addTextset(ModuleIpBox, QStringLiteral("192.168.0.7")),
         ModuleIpHelp},
        {SubnetMaskCaption, "子网掩码：",
         addTextset(SubnetMaskBox, QStringLiteral("255.255.255.0")), SubnetMaskHelp},
        {GatewayCaption, "默认网关：", addTextset(GatewayBox, QStringLiteral("192.168.0.201")),
         GatewayHelp},
        {BaudRateCaption, "串口波特率：", addTextset(BaudRateBox, QStringLiteral("115200")),
         BaudRateHelp},
        {SerialFormatCaption, "校验/数据/停止：", serialLists, SerialFormatHelp},
        {OwnPortCaption, "模块自身端口：", addTextset(OwnPortBox, QStringLiteral("20108")),
         OwnPortHelp},
        {TargetIpCaption, "连接目标IP：", addTextset(TargetIpBox, QStringLiteral("192.168.0.201")),
         TargetIpHelp},
        {TargetPortCaption, "连接目标端口：", addTextset(TargetPortBox, QStringLiteral("8234")),
         TargetPortHelp},
    };
    int line = 0;
    for (const Row& row : rows) {
        QWidget* buddy = row.control == serialLists ? Combo1 : row.control;
        row.control->setParent(group);
        grid->addWidget(addCaptionLabel(row.label, QString::fromUtf8(row.caption), buddy, group),
                        line, 0);
        grid->addWidget(row.control, line, 1);
        grid->addWidget(addHelpLabel(row.help, group), line, 2);
        ++line;
    }

    auto* starStyle = new StarPasswordStyle;
    starStyle->setParent(this);
    auto addPassword = [&](int index, QLabel* caption) {
        QLineEdit* edit = addTextset(index, QString());
        edit->setParent(group);
        edit->setMaxLength(PasswordFieldSize);
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyle(starStyle);
        caption->setBuddy(edit);
        grid->addWidget(caption, line, 0);
        grid->addWidget(edit, line, 1);
        ++line;
    };
    auto* label4 = new QLabel(QStringLiteral("旧密码"), group);
    label4->setObjectName(QString::fromLatin1(control::Label4));
    addPassword(OldPasswordBox, label4);
    ClickLabel* newPasswordLabel = addHelpLabel(NewPasswordHelp, group);
    newPasswordLabel->setText(QStringLiteral("(?)新密码"));
    addPassword(NewPasswordBox, newPasswordLabel);

    // Kept only to be saved and restored with the settings.
    QLineEdit* mac = addTextset(MacBox, QStringLiteral("mac"));
    mac->setParent(group);
    mac->setVisible(false);
}

void Form1::buildLog() {
    QGroupBox* group =
        addGroup(control::Frame_log, QStringLiteral("操作日志"), twipsRect(90, 5400, 4560, 2580));
    auto* layout = new QVBoxLayout(group);
    Text_log = new QPlainTextEdit(group);
    Text_log->setObjectName(QString::fromLatin1(control::Text_log));
    Text_log->setReadOnly(true);
    Text_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text_log->installEventFilter(this);
    layout->addWidget(Text_log);
}

void Form1::buildBasicOperations() {
    QGroupBox* group =
        addGroup(control::Frame_base, QStringLiteral("基础操作"), twipsRect(4740, 360, 3690, 870));
    auto* layout = new QHBoxLayout(group);
    Command_default = addButton(control::Command_default, QStringLiteral("载入默认"), group);
    Command_saveset = addButton(control::Command_saveset, QStringLiteral("暂存参数"), group);
    layout->addWidget(Command_default);
    layout->addWidget(Command_saveset);
    addGroupHelpLabel(BasicGroupHelp, group);
}

void Form1::buildSerialOperations() {
    QGroupBox* group = addGroup(control::Frame_com, QStringLiteral("通过串口操作"),
                                twipsRect(4740, 1290, 3690, 1500));
    auto* grid = new QGridLayout(group);
    QLineEdit* port = addTextset(ComPortBox, QStringLiteral("1"));
    port->setParent(group);
    grid->addWidget(
        addCaptionLabel(ComPortCaption, QStringLiteral("设置时使用COM口(数字)："), port, group), 0,
        0);
    port->setMaximumWidth(twips(900));
    grid->addWidget(port, 0, 1);
    grid->addWidget(addHelpLabel(ComPortHelp, group), 0, 2);
    addGroupHelpLabel(SerialGroupHelp, group);
    Command_read = addButton(control::Command_read, QStringLiteral("串口读取配置"), group);
    Command_set = addButton(control::Command_set, QStringLiteral("通过串口设置"), group);
    grid->addWidget(Command_read, 1, 0);
    grid->addWidget(Command_set, 1, 1, 1, 2);
}

void Form1::buildLanOperations() {
    QGroupBox* group = addGroup(control::Frame_lan, QStringLiteral("通过网络操作"),
                                twipsRect(4740, 2850, 3690, 5130));
    auto* grid = new QGridLayout(group);
    Command_search = addButton(control::Command_search, QStringLiteral("通过网络搜索"), group);
    Command_netset = addButton(control::Command_netset, QStringLiteral("通过网络设置"), group);
    grid->addWidget(Command_search, 0, 0);
    grid->addWidget(Command_netset, 0, 1);
    addGroupHelpLabel(LanGroupHelp, group);
    List1 = new QListWidget(group);
    List1->setObjectName(QString::fromLatin1(control::List1));
    List1->addItem(DesignListHeader);
    grid->addWidget(List1, 1, 0, 1, 2);
    auto* label5 = new QLabel(QStringLiteral("双击搜索到的设备可以读取配置"), group);
    label5->setObjectName(QString::fromLatin1(control::Label5));
    label5->setBuddy(List1);
    label5->setWordWrap(true);
    grid->addWidget(label5, 2, 0, 1, 2);
    Check_autoread = new QCheckBox(QStringLiteral("搜索到设备后自动读取配置"), group);
    Check_autoread->setObjectName(QString::fromLatin1(control::Check_autoread));
    Check_autoread->setChecked(true);
    grid->addWidget(Check_autoread, 3, 0, 1, 2);
}

void Form1::buildExtendedFunctions() {
    const int x = ClientWidthTwips;
    const int width = ExtendedColumnWidthTwips;
    auto* heading = new QLabel(QStringLiteral("扩展功能区"), m_client);
    heading->setObjectName(QString::fromLatin1(control::Label6));
    heading->setGeometry(twipsRect(x, 60, width, 300));

    QGroupBox* reset =
        addGroup(control::Frame_reset, QStringLiteral("Reset"), twipsRect(x, 360, width, 1260));
    auto* resetLayout = new QVBoxLayout(reset);
    Command_reset = addButton(control::Command_reset, QStringLiteral("复位网内所有模块"), reset);
    Text_resettime = new QLineEdit(QStringLiteral("23:59:59"), reset);
    Text_resettime->setObjectName(QString::fromLatin1(control::Text_resettime));
    Text_resettime->installEventFilter(this);
    resetLayout->addWidget(Command_reset);
    resetLayout->addWidget(Text_resettime);

    QGroupBox* version =
        addGroup(control::Frame_version, QStringLiteral("Version"), twipsRect(x, 1680, width, 900));
    auto* versionLayout = new QHBoxLayout(version);
    Command_rv = addButton(control::Command_rv, QStringLiteral("通过串口读取版本"), version);
    Label_ver = new QLabel(QStringLiteral("Ver"), version);
    Label_ver->setObjectName(QString::fromLatin1(control::Label_ver));
    versionLayout->addWidget(Command_rv);
    versionLayout->addWidget(Label_ver);

    Check_flag.resize(8);
    QGroupBox* id =
        addGroup(control::Frame_id, QStringLiteral("ID"), twipsRect(x, 2640, width, 1140));
    auto* idGrid = new QGridLayout(id);
    idGrid->addWidget(addFlag(0, QStringLiteral("连接"), QStringLiteral("建立连接后发送ID号"), id),
                      0, 0);
    idGrid->addWidget(addFlag(1, QStringLiteral("数据"), QStringLiteral("发送数据时带ID号"), id), 0,
                      1);
    idGrid->addWidget(addHelpLabel(DeviceIdHelp, id), 0, 2);
    Text_id = new QLineEdit(QStringLiteral("0"), id);
    Text_id->setObjectName(QString::fromLatin1(control::Text_id));
    Text_id->setMaxLength(5);
    Text_id->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), Text_id));
    idGrid->addWidget(Text_id, 1, 0, 1, 3);

    QGroupBox* special = addGroup(control::Frame_special, QStringLiteral("特殊功能"),
                                  twipsRect(x, 3840, width, 1620));
    auto* specialGrid = new QGridLayout(special);
    const struct {
        const char* caption;
        const char* tip;
    } specialFlags[] = {
        {"RS485", "RS485 enable"},
        {"RS422", "RS422 enable"},
        {"Reset", "When tcp client did not connect to server 30 times, restart module."},
        {"Link", "Pin link to show if TCP has connected or not."},
        {"Index", "TCP Server Index,4.12 or above support this function."},
        {"rfc2217", "RFC2217 change bandrate in Socket,4.13 support this function."},
    };
    for (int i = 0; i < 6; ++i)
        specialGrid->addWidget(addFlag(i + 2, QString::fromLatin1(specialFlags[i].caption),
                                       QString::fromLatin1(specialFlags[i].tip), special),
                               i / 2, i % 2);

    QGroupBox* macs =
        addGroup(control::Frame_mac, QStringLiteral("MAC"), twipsRect(x, 5520, width, 2460));
    auto* macLayout = new QVBoxLayout(macs);
    Textmac = new QPlainTextEdit(macs);
    Textmac->setObjectName(QString::fromLatin1(control::Textmac));
    Textmac->setReadOnly(true);
    macLayout->addWidget(Textmac);
}

// ---- wiring ----

void Form1::connectControls() {
    connect(Command_default, &QPushButton::clicked, this, &Form1::loadDefaults);
    connect(Command_saveset, &QPushButton::clicked, this, &Form1::saveParameters);
    connect(Command_search, &QPushButton::clicked, m_lan.get(), &LanExchange::search);
    connect(Command_netset, &QPushButton::clicked, this, [this] {
        m_lan->netSet(List1->currentRow(), parameterArea(), Textsets[OldPasswordBox]->text());
    });
    connect(Command_reset, &QPushButton::clicked, this, &Form1::startResetAll);
    connect(Command_read, &QPushButton::clicked, this,
            [this] { m_serial->readConfig(Textsets[ComPortBox]->text()); });
    connect(Command_set, &QPushButton::clicked, this,
            [this] { m_serial->writeConfig(Textsets[ComPortBox]->text(), parameterArea()); });
    connect(Command_rv, &QPushButton::clicked, this,
            [this] { m_serial->readVersion(Textsets[ComPortBox]->text()); });

    auto action = [this](const char* name) {
        return findChild<QAction*>(QString::fromLatin1(name));
    };
    connect(action(control::MenuLoadIni), &QAction::triggered, this, &Form1::loadDefaults);
    connect(action(control::MenuSaveIni), &QAction::triggered, this, &Form1::saveParameters);
    // Exit saves like closing the window, so a user who picks it loses nothing.
    connect(action(control::MenuExit), &QAction::triggered, this, &QWidget::close);
    connect(action(control::MenuLanSearch), &QAction::triggered, m_lan.get(), &LanExchange::search);
    connect(action(control::MenuComSearch), &QAction::triggered, Command_read, &QPushButton::click);
    connect(action(control::MenuLang), &QAction::triggered, this, &Form1::switchLanguage);
    connect(action(control::MenuAbout), &QAction::triggered, this, &Form1::showAbout);

    connect(List1, &QListWidget::currentRowChanged, this, &Form1::onListClicked);
    connect(List1, &QListWidget::itemDoubleClicked, this, &Form1::onListDoubleClicked);
    connect(Check_autoread, &QCheckBox::toggled, this, [this](bool on) { m_lan->setAutoRead(on); });
    connect(Combo_workmod, &QComboBox::currentIndexChanged, this, &Form1::onWorkModeChanged);
    connect(Text_id, &QLineEdit::textChanged, this, &Form1::onTextIdChanged);
    for (int i : {OwnPortBox, TargetPortBox, ComPortBox})
        connect(Textsets[i], &QLineEdit::textChanged, this,
                [this, i](const QString& text) { onTextsetChanged(i, text); });
    for (int i = 0; i < HelpLabelCount; ++i)
        connect(Label2[i], &ClickLabel::clicked, this, [this, i] { showHelpLabelTip(i); });
    connect(Label3, &ClickLabel::clicked, this, [this] {
        platform::desktop().showMessage(this, QString(), getlang("lang_help_click"));
    });
    connect(gourl, &ClickLabel::clicked, this, &Form1::openWebsite);
    connect(Timer3, &QTimer::timeout, this, &Form1::Timer3_Timer);
    connect(m_noticeIcon.get(), &NoticeIcon::leftPressed, this, &Form1::restoreFromTray);
}

void Form1::connectLan() {
    LanExchange* lan = m_lan.get();
    connect(lan, &LanExchange::logged, this, &Form1::addlog);
    // clear() removes the header too, so it is added again in the current language before any row
    // is listed.
    connect(lan, &LanExchange::listCleared, this, [this] {
        List1->clear();
        List1->addItem(getlang("lang_List1_AddItem"));
    });
    // Each new row sets the choice back to row 1, the first module found, so Command_netset has a
    // row to work on without a click by the user.
    connect(lan, &LanExchange::rowListed, this, [this](const QString& row) {
        List1->addItem(row);
        List1->setCurrentRow(1);
    });
    connect(lan, &LanExchange::macsCleared, Textmac, &QPlainTextEdit::clear);
    // insertPlainText writes at the cursor, which the user may have moved by clicking in the box,
    // so it goes to the end first.
    connect(lan, &LanExchange::macListed, this, [this](const QString& line) {
        Textmac->moveCursor(QTextCursor::End);
        Textmac->insertPlainText(line + QStringLiteral("\n"));
    });
    connect(lan, &LanExchange::versionShown, Label_ver, &QLabel::setText);
    connect(lan, &LanExchange::recordToShow, this,
            [this](const QByteArray& frame) { showRecord(frame, false); });
    connect(lan, &LanExchange::searchEnabled, Command_search, &QPushButton::setEnabled);
    connect(lan, &LanExchange::resetEnabled, Command_reset, &QPushButton::setEnabled);
    connect(lan, &LanExchange::messageBoxRequested, this, &Form1::showPortInUse);
}

void Form1::connectSerial() {
    SerialExchange* serial = m_serial.get();
    connect(serial, &SerialExchange::logged, this, &Form1::addlog);
    connect(serial, &SerialExchange::recordReceived, this,
            [this](const QByteArray& frame) { showRecord(frame, true); });
    connect(serial, &SerialExchange::versionReceived, Label_ver, &QLabel::setText);
}

// ---- start-up, texts and settings ----

void Form1::startUp(const LoadedSettings& settings) {
    // Settings come first because they may choose the language in which applylang then writes the
    // texts.
    applySettings(settings);
    applylang();
    m_inTray = false;
}

void Form1::applylang() {
    platform::useQtTranslations(m_lang.langIndex() == ChineseIndex);
    setWindowTitle(getlang("lang_appname") + QStringLiteral("V") +
                   QString::fromLatin1(ProgramVersion));
    for (const ControlText& entry : ControlTexts) {
        QObject* object = findChild<QObject*>(controlName(entry));
        if (!object)
            continue;
        if (entry.captionKey)
            platform::setCaption(object, getlang(entry.captionKey));
        if (entry.tipKey)
            setTip(object, getlang(entry.tipKey));
    }
    if (QListWidgetItem* header = List1->item(0))
        header->setText(getlang("lang_List1_AddItem"));
    addlog(getlang("lang_help"), LogMode::Replace);
}

void Form1::applySettings(const LoadedSettings& settings) {
    // Without a saved language the table keeps the index it has.
    if (settings.langIndex)
        m_lang.setLangIndex(*settings.langIndex);
    // The default goes into both password boxes first; a password found in the file overwrites it
    // in the loop below.
    Textsets[OldPasswordBox]->setText(settings.defaultPassword);
    Textsets[NewPasswordBox]->setText(settings.defaultPassword);
    for (int i = 0; i < TextsetsCount; ++i)
        if (settings.texts[i])
            Textsets[i]->setText(*settings.texts[i]);
    Text_resettime->setText(settings.resetTime);
    Combo_workmod->setCurrentIndex(settings.workMode);
    // Read back after the texts and the mode are set, so showParameterArea writes those again
    // unchanged and only the serial lists, the ID and the flags get new values.
    ParameterArea area = parameterArea();
    area.serialFormat = setcomset(settings.comset);
    area.deviceId = settings.deviceId;
    area.workFlags = setWorkFlag(settings.workFlag);
    showParameterArea(area);
}

SavedSettings Form1::currentSettings() const {
    const ParameterArea area = parameterArea();
    SavedSettings settings;
    for (int i = 0; i < TextsetsCount; ++i)
        settings.texts[i] = Textsets[i]->text();
    settings.workMode = area.workMode;
    // When getcomset gives no value, the default of SavedSettings, 131, is saved.
    settings.comset = getcomset(area.serialFormat).value_or(settings.comset);
    settings.langIndex = m_lang.langIndex();
    settings.workFlag = getWorkFlag(area.workFlags);
    settings.deviceId = area.deviceId;
    return settings;
}

void Form1::saveSettings() {
    const auto failure = saveini(m_settingFile, currentSettings());
    if (!failure)
        return;
    const QString text = m_lang.getlang(QStringLiteral("lang_settingNotSaved"),
                                        {QDir::toNativeSeparators(failure->path), failure->reason});
    std::fprintf(stderr, "modsetup: %s\n", qPrintable(text));
    if (!platform::quitRequested())
        platform::desktop().showMessage(this, getlang("lang_notice"), text);
}

ParameterArea Form1::parameterArea() const {
    ParameterArea area;
    area.moduleIp = Textsets[ModuleIpBox]->text();
    area.subnetMask = Textsets[SubnetMaskBox]->text();
    area.gateway = Textsets[GatewayBox]->text();
    area.baudRate = Textsets[BaudRateBox]->text();
    area.ownPort = Textsets[OwnPortBox]->text();
    area.targetIp = Textsets[TargetIpBox]->text();
    area.targetPort = Textsets[TargetPortBox]->text();
    area.workMode = Combo_workmod->currentIndex();
    area.serialFormat = {selectedData(Combo1), selectedData(Combo2), selectedData(Combo3)};
    area.deviceId = Text_id->text();
    for (int i = 0; i < 8; ++i)
        area.workFlags[i] = Check_flag[i]->isChecked();
    return area;
}

void Form1::showParameterArea(const ParameterArea& area) {
    Textsets[ModuleIpBox]->setText(area.moduleIp);
    Textsets[SubnetMaskBox]->setText(area.subnetMask);
    Textsets[GatewayBox]->setText(area.gateway);
    Textsets[BaudRateBox]->setText(area.baudRate);
    Textsets[OwnPortBox]->setText(area.ownPort);
    Textsets[TargetIpBox]->setText(area.targetIp);
    Textsets[TargetPortBox]->setText(area.targetPort);
    if (area.workMode >= 0 && area.workMode < Combo_workmod->count())
        Combo_workmod->setCurrentIndex(area.workMode);
    selectData(Combo1, area.serialFormat.parity);
    selectData(Combo2, area.serialFormat.dataBits);
    selectData(Combo3, area.serialFormat.stopBits);
    Text_id->setText(area.deviceId);
    for (int i = 0; i < 8; ++i)
        Check_flag[i]->setChecked(area.workFlags[i]);
}

// The area starts as a copy of the boxes, so whatever showcfg does not fill in keeps its value.
// When showcfg returns false, neither boxes nor log change. Serial frames come with verify true,
// network frames and list records with false.
void Form1::showRecord(const QByteArray& frame, bool verify) {
    ParameterArea area = parameterArea();
    if (!showcfg(frame, verify, area))
        return;
    showParameterArea(area);
    addlog(recordLogText(frame, m_lang), LogMode::Replace);
}

void Form1::addlog(const QString& text, LogMode mode) {
    if (mode == LogMode::Replace) {
        Text_log->setPlainText(toDisplayText(text));
        return;
    }
    // A new line shows at the end, where the user follows the operation.
    Text_log->moveCursor(QTextCursor::End);
    // The line break goes before the text and not after it, so the newest line is the bottom one.
    Text_log->insertPlainText(QStringLiteral("\n") + toDisplayText(text));
    Text_log->ensureCursorVisible();
}

// ---- events ----

void Form1::loadDefaults() {
    platform::desktop().showMessage(this, getlang("lang_notice"),
                                    getlang("lang_Command_default_t"));
    // The COM port number and the two passwords stay as they are.
    showParameterArea(ParameterArea{});
    Textsets[MacBox]->setText(QStringLiteral("00-01-02-03-04-05"));
}

void Form1::saveParameters() {
    platform::desktop().showMessage(this, getlang("lang_notice"),
                                    getlang("lang_Command_saveset_t"));
    // Writes all saved keys, the passwords included, just as closing the window does.
    saveSettings();
}

// Setting the row to -1 fires the signal again; that second call finds -1 and does nothing, so
// there is no loop.
void Form1::onListClicked() {
    // Row 0 is the header: it cannot be selected.
    if (List1->currentRow() == 0)
        List1->setCurrentRow(-1);
}

void Form1::onListDoubleClicked() {
    // When no record belongs to the row, the boxes stay as they are and no notice appears.
    const std::optional<ConfigRecord> record = m_lan->recordOfListRow(List1->currentRow());
    if (!record)
        return;
    // The record is turned back into a frame so that list and network results reach the boxes by
    // the same path.
    showRecord(frameOfRecord(*record), false);
    platform::desktop().showMessage(this, getlang("lang_notice"), getlang("lang_infor_updated"));
}

void Form1::onWorkModeChanged(int index) {
    // A TCP server waits for its peers: it has no target to connect to.
    const bool hasTarget = index != TcpServerMode;
    Textsets[TargetIpBox]->setEnabled(hasTarget);
    Textsets[TargetPortBox]->setEnabled(hasTarget);
}

void Form1::onTextIdChanged(const QString& text) {
    if (leadingNumber(text) > PortLimit)
        Text_id->setText(QString::number(PortLimit));
}

void Form1::onTextsetChanged(int index, const QString& text) {
    if (index == ComPortBox) {
        // An empty box is left while the user types; the serial command reports it.
        if (!text.isEmpty() && !isNumeric(text))
            Textsets[ComPortBox]->setText(QStringLiteral("1"));
        return;
    }
    if (leadingNumber(text) > PortLimit)
        Textsets[index]->setText(QString::number(PortLimit));
}

void Form1::showHelpLabelTip(int index) {
    platform::desktop().showMessage(this, QString(), Label2[index]->toolTip());
}

void Form1::openWebsite() {
    // The address comes from the language table, so it can differ between languages, whereas
    // openMakerAddress uses the one read at start-up. fromUserInput supplies a scheme when the
    // text has none.
    platform::desktop().openUrl(QUrl::fromUserInput(getlang("lang_website")));
}

void Form1::openMakerAddress() {
    platform::desktop().openUrl(QUrl::fromUserInput(m_makerAddress));
}

void Form1::switchLanguage() {
    // The index must change before applylang looks the texts up. It reaches setting.ini with the
    // next save.
    m_lang.switchLanguage();
    applylang();
}

void Form1::showAbout() {
    // Made at the first request; while m_about is set, the same window is shown again.
    if (!m_about)
        m_about = new frmAbout(m_lang, m_logoFile, this);
    m_about->showCentred();
}

// Serves both the button and the daily check. The passwords are read from the boxes at that
// moment, so a daily reset uses what stands there, saved or not.
void Form1::startResetAll() {
    m_lan->resetAll(Textsets[OldPasswordBox]->text(), Textsets[NewPasswordBox]->text());
}

void Form1::showPortInUse(const QString& text) {
    // Shown after the handler that asked for it has returned, and one box at a time: an
    // unattended daily reset must not stack boxes or hold up the reply window and the
    // reset check behind them.
    if (m_portInUseShown)
        return;
    m_portInUseShown = true;
    // The flag stays set until showMessage returns, and requests in between are dropped, not
    // queued. With the window as context, the call is cancelled if the window is destroyed first.
    QTimer::singleShot(0, this, [this, text] {
        platform::desktop().showMessage(this, QString(), text);
        m_portInUseShown = false;
    });
}

// Parses the text again at each tick, so an edited time counts at once, without being saved. A
// text that does not parse gives no reset, yet the check is still called and keeps its previous
// moment current.
void Form1::Timer3_Timer() {
    // Runs while the window is hidden in the tray too.
    if (m_dailyReset.due(parseResetTime(Text_resettime->text()), m_clock()))
        startResetAll();
}

void Form1::hideToTray() {
    // Set before hide(), so a state change arriving meanwhile does not hide the window and add the
    // icon a second time.
    m_inTray = true;
    hide();
    m_noticeIcon->add(windowIcon(), windowTitle());
}

// A press on the icon counts only while the window is in the tray.
void Form1::restoreFromTray() {
    if (!m_inTray)
        return;
    m_noticeIcon->remove();
    // m_inTray is cleared after this call: a state change that still finds the window minimised
    // would otherwise send it straight back to the tray.
    showNormal();
    m_inTray = false;
}

// Minimising and restoring both arrive here as a change of window state; isMinimized tells them
// apart.
void Form1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Without a notification area the window minimises as usual.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !m_inTray &&
        m_noticeIcon->available())
        hideToTray();
}

// Serves the title bar button and the Exit item alike, also when the parameters were never saved
// by hand. The event is accepted in any case, since saveini reports no result.
void Form1::closeEvent(QCloseEvent* event) {
    m_serial->closePort();
    saveSettings();
    m_noticeIcon->remove();
    if (m_about)
        m_about->close();
    event->accept();
}

// Sees the events of the log and the reset time box before they do. Returning true ends the F1 key
// press here; a loss of focus goes on to the box, which still has to handle it.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text_log && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        openMakerAddress();
        return true;
    }
    // The reset time is not among the SavedSettings, so closing does not write it with the rest;
    // leaving the box does, whether or not the text parses.
    if (watched == Text_resettime && event->type() == QEvent::FocusOut)
        saveResetTime(m_settingFile, Text_resettime->text());
    return QMainWindow::eventFilter(watched, event);
}

} // namespace modsetup
